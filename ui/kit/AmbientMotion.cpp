#include "ui/kit/AmbientMotion.hpp"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss {

namespace {

bool holds(const std::vector<QPointer<QWindow>>& windows, const QWindow* window) {
  return std::any_of(windows.begin(), windows.end(), [window](const QPointer<QWindow>& w) { return w == window; });
}

void forgetGone(std::vector<QPointer<QWindow>>& windows) {
  windows.erase(std::remove_if(windows.begin(), windows.end(), [](const QPointer<QWindow>& w) { return w.isNull(); }),
                windows.end());
}

}  // namespace

AmbientMotion& AmbientMotion::instance() {
  static auto* motion = new AmbientMotion;  // lives as long as the program, like Qt's own
  return *motion;
}

bool AmbientMotion::canBeSeen(const QWidget& widget) {
  if (!isScreenActive() || !widget.isVisible()) return false;
  const QWidget* top = widget.window();
  if (top->isMinimized()) return false;
  QWindow* window = top->windowHandle();
  if (window == nullptr) return false;
  follow(window);
  // A window just shown counts as seen until the display has exposed it once; one it has
  // exposed and then hidden (another workspace, unmapped) does not.
  if (!window->isExposed() && holds(exposedOnce_, window)) return false;
  return !isWindowCovered(window);
}

bool AmbientMotion::plays(const QWidget& widget) { return !SpringAnimation::isMotionReduced() && canBeSeen(widget); }

void AmbientMotion::handle(SystemEvent event) {
  const auto set = [this](ScreenOff reason, bool off) {
    const bool was = isScreenActive();
    if (off)
      screenOff_.insert(reason);
    else
      screenOff_.erase(reason);
    if (was != isScreenActive()) Q_EMIT changed();
  };
  switch (event) {
    case SystemEvent::screensDidSleep:
      return set(ScreenOff::blanked, true);
    case SystemEvent::screensDidWake:
      return set(ScreenOff::blanked, false);
    case SystemEvent::screenLocked:
      return set(ScreenOff::locked, true);
    case SystemEvent::screenUnlocked:
      return set(ScreenOff::locked, false);
    case SystemEvent::screensaverDidStart:
      return set(ScreenOff::screenSaver, true);
    case SystemEvent::screensaverDidStop:
      return set(ScreenOff::screenSaver, false);
    case SystemEvent::sessionDidResignActive:
      return set(ScreenOff::otherSession, true);
    case SystemEvent::sessionDidBecomeActive:
      return set(ScreenOff::otherSession, false);
    case SystemEvent::willSleep:
      return set(ScreenOff::asleep, true);
    case SystemEvent::didWake:
      return set(ScreenOff::asleep, false);
  }
}

void AmbientMotion::setWindowCovered(QWindow* window, bool covered) {
  forgetGone(covered_);
  if (window == nullptr || covered == isWindowCovered(window)) return;
  if (covered)
    covered_.emplace_back(window);
  else
    covered_.erase(std::remove(covered_.begin(), covered_.end(), QPointer<QWindow>(window)), covered_.end());
  Q_EMIT changed();
}

bool AmbientMotion::isWindowCovered(const QWindow* window) const { return holds(covered_, window); }

void AmbientMotion::setDesktopReducesMotion(bool reduces) {
  if (reduces == SpringAnimation::isDesktopMotionReduced()) return;
  SpringAnimation::setDesktopMotionReduced(reduces);
  Q_EMIT changed();
}

void AmbientMotion::follow(QWindow* window) {
  if (holds(followed_, window)) return;
  forgetGone(followed_);
  followed_.emplace_back(window);
  if (window->isExposed()) exposedOnce_.emplace_back(window);
  window->installEventFilter(this);
}

bool AmbientMotion::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (window != nullptr && window->isExposed() && !holds(exposedOnce_, window)) {
      forgetGone(exposedOnce_);
      exposedOnce_.emplace_back(window);
    }
  }
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      // After the window has taken the event in, so its state is the new one; once for a
      // window's events of one turn of the loop.
      if (!changePosted_) {
        changePosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              changePosted_ = false;
              Q_EMIT changed();
            },
            Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lanternmoss
