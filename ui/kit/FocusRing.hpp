#pragma once

// The ring around the control that has the keyboard focus, shown while the keyboard is what
// moves around (a Tab, an arrow, a shortcut) and hidden again by a mouse press: a click gives
// no ring, as on the desktop's own controls. It is drawn in the accent colour two points
// outside the control's own shape, so a gap of the surroundings separates it from a control
// filled with the same colour; against the light and the dark window its line has the
// contrast the desktop asks of a focus indicator (at least 3:1).
//
// One ring serves the whole application: it follows the focus from control to control and the
// control as it moves or scrolls. Text fields and pickers draw their own focus and get none.

#include <QColor>
#include <QFocusFrame>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class FocusRing : public QFocusFrame {
  Q_OBJECT

 public:
  // The corner radius of a capsule or a circle: half the control's height.
  static constexpr double kCapsule = -1;
  static constexpr double kDefaultCornerRadius = 6;
  static constexpr double kLineWidth = 2;
  // Between the control's edge and the ring.
  static constexpr double kGap = 2;

  // Starts following the focus; later calls change nothing. Needs the QApplication.
  static void install();
  // The control the ring is drawn around now; none while no ring shows.
  static QWidget* ringedControl();
  // Tells the ring how the focus moves, as a key press (true) or a mouse press (false) does.
  static void setKeyboardNavigating(bool keyboard);

  // The control's own outline, which the ring follows: its corner radius (kCapsule for a
  // capsule or a circle). Marks the control as one that gets a ring.
  static void setShape(QWidget& control, double cornerRadius);
  // Whether `control` gets a ring when it has the focus by keyboard: the kit's buttons and the
  // controls given a shape, not text fields or pickers.
  static bool isRingedControl(const QWidget& control);
  // The ring's colour over the given scheme.
  static QColor color(Appearance appearance);

  // The corner radius the control's outline has.
  static double cornerRadiusOf(const QWidget& control);

  // A ring drawn in `parent` (a window or a scrolled viewport around the control).
  explicit FocusRing(QWidget* parent);
  void setCornerRadius(double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double cornerRadius_ = kDefaultCornerRadius;
};

}  // namespace lanternmoss
