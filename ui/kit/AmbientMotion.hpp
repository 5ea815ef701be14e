#pragma once

// Whether an ambient animation, one that plays by itself while nothing else changes (the
// breakdown bar's pulse, a clock's roll), is worth its frames in a widget: the widget shown in a
// window that is not minimised, that the display has exposed and that no other window covers
// wholly, on a screen that is on and unlocked, and motion not reduced. A frame nobody can see
// costs the same as one somebody sees. One per program; the animated widgets ask it before they
// start and follow changed().

#include <QObject>
#include <QPointer>
#include <set>
#include <vector>

#include "platform/SystemEventSource.hpp"

class QWidget;
class QWindow;

namespace lanternmoss {

class AmbientMotion : public QObject {
  Q_OBJECT

 public:
  static AmbientMotion& instance();

  // Whether the widget can be seen now. Starts following its window's state.
  bool canBeSeen(const QWidget& widget);
  // Whether an ambient animation plays in the widget: it can be seen and motion is not reduced.
  bool plays(const QWidget& widget);

  // The session's own events: a blanked, locked or asleep screen, a screen saver, another
  // session on the seat; each holds the screen off until its own end comes.
  void handle(SystemEvent event);
  bool isScreenActive() const { return screenOff_.empty(); }
  // The display's word that a window is covered wholly by others, and uncovered.
  void setWindowCovered(QWindow* window, bool covered);
  bool isWindowCovered(const QWindow* window) const;
  // The desktop's own wish for less motion, as it changes while the program runs.
  void setDesktopReducesMotion(bool reduces);

 Q_SIGNALS:
  // Something that decides whether an animation plays changed.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AmbientMotion() = default;
  void follow(QWindow* window);

  enum class ScreenOff { blanked, locked, screenSaver, otherSession, asleep };
  std::set<ScreenOff> screenOff_;
  std::vector<QPointer<QWindow>> followed_;
  std::vector<QPointer<QWindow>> exposedOnce_;
  std::vector<QPointer<QWindow>> covered_;
  bool changePosted_ = false;
};

}  // namespace lanternmoss
