#include "platform/gui/X11WindowCoverage.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdlib>
#include <utility>

namespace lanternmoss {

namespace {

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

QWindow* windowWithId(xcb_window_t id) {
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->handle() != nullptr && window->winId() == id) return window;
  return nullptr;
}

}  // namespace

X11WindowCoverage::X11WindowCoverage(Covered covered) : covered_(std::move(covered)), active_(connection() != nullptr) {
  if (active_) QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowCoverage::~X11WindowCoverage() {
  if (active_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11WindowCoverage::follow(QWindow& window) {
  if (!active_) return;
  window.installEventFilter(this);
  askForNotices(window);
}

bool X11WindowCoverage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
    auto* window = static_cast<QWindow*>(watched);
    // What the last X window was told does not hold for this one, which is not even shown yet.
    covered_(window, false);
    askForNotices(*window);
  }
  return false;
}

void X11WindowCoverage::askForNotices(QWindow& window) {
  xcb_connection_t* x = connection();
  if (x == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // The events Qt asked for stay; the visibility notices come on top.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr);
  if (attributes == nullptr) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  std::free(attributes);
  xcb_change_window_attributes(x, id, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);
}

bool X11WindowCoverage::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
  const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
  if (QWindow* window = windowWithId(visibility->window))
    covered_(window, visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
  return false;
}

}  // namespace lanternmoss
