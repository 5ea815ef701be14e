#pragma once

// Tells the function it is given when the X server says a window of the program is covered
// wholly by other windows, and when it is not any more. Qt does not ask the server for these
// notices (an X window's VisibilityNotify), so each window to follow is asked for them here,
// beside the events Qt asks for. A compositing window manager draws windows off screen and the
// server then calls every window unobscured, so there nothing is ever reported covered. For the
// xcb platform only.
//
// Qt makes a new X window each time a closed window is shown again; each one is asked for the
// notices as it is made, and starts uncovered until the server says otherwise.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QWindow;

namespace lanternmoss {

class X11WindowCoverage : public QObject, public QAbstractNativeEventFilter {
 public:
  // Whether a window of the program is covered wholly by others.
  using Covered = std::function<void(QWindow* window, bool covered)>;

  // Installs itself on the application; nothing happens on another platform than xcb.
  explicit X11WindowCoverage(Covered covered);
  ~X11WindowCoverage() override;
  X11WindowCoverage(const X11WindowCoverage&) = delete;
  X11WindowCoverage& operator=(const X11WindowCoverage&) = delete;

  // Follows the window from now on, each native window Qt makes for it; one is made now if it has
  // none yet.
  void follow(QWindow& window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void askForNotices(QWindow& window);

  Covered covered_;
  bool active_ = false;
};

}  // namespace lanternmoss
