#pragma once

// In-window sheets: one at a time, centred over a dimmed backdrop that covers the window's
// content. Escape and Return do what the presenting code says; a sheet that gives no Escape
// action cannot be dismissed with it or by a click on the backdrop. A sheet has the keyboard
// first (the sheet itself where Tab stops on nothing before its controls), and the keys it
// leaves come to the host. While a sheet shows,
// Tab and Shift+Tab go round its own controls only, and when the last sheet closes the control
// that had the focus before it gets it back. Assistive technologies see the sheet as a modal
// dialog and nothing of what it covers.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace lanternmoss {

class SheetHost : public QWidget {
  Q_OBJECT

 public:
  struct Behaviour {
    // Escape and a click on the backdrop; none keeps the sheet until its own buttons close it.
    std::function<void()> onEscape;
    std::function<void()> onReturn;
  };

  // Covers `parent` and follows its size; hidden while no sheet shows.
  explicit SheetHost(QWidget* parent);

  // Shows `content` (taking ownership), replacing a sheet that shows.
  void present(QWidget* content, Behaviour behaviour);
  // The control inside `sheet` that gets the keyboard when the sheet shows (the field to type
  // in), in place of the sheet itself; only the control then reports the focus.
  static void setFirstFocus(QWidget& sheet, QWidget& control);
  // Removes and deletes the sheet that shows, if any; the focus goes back where it was before.
  void dismiss();
  QWidget* current() const { return content_; }
  // What had the focus when the sheets shown since came up; none once it is gone.
  QWidget* opener() const { return opener_; }
  // Rounds the backdrop's corners, for a host over a rounded sheet (a sheet over a sheet).
  void setBackdropCornerRadius(double radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void place();
  void removeSheet();

  QPointer<QWidget> content_;
  // What had the focus when the first of the sheets shown since came up.
  QPointer<QWidget> opener_;
  Behaviour behaviour_;
  double backdropCornerRadius_ = 0;
};

}  // namespace lanternmoss
