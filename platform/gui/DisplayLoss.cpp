#include "platform/gui/DisplayLoss.hpp"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>

namespace lanternmoss {
namespace {

struct Watch {
  std::function<void()> lost;
  QtMessageHandler previous = nullptr;
  bool called = false;
};

Watch& watch() {
  static Watch value;
  return value;
}

// Whether the display this process's windows are on has gone. On xcb the connection's own
// state says so; Qt's wayland platform keeps its display to itself, and says it only in its
// warning.
bool displayGone(const QString& message) {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) return false;
  if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>())
    return x11->connection() != nullptr && xcb_connection_has_error(x11->connection()) != 0;
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
         message.startsWith(QLatin1String("The Wayland connection"));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Watch& w = watch();
  // Qt says it on the main thread, in its event loop, before it exits.
  if (!w.called && type != QtDebugMsg && type != QtInfoMsg && QCoreApplication::instance() != nullptr &&
      QThread::currentThread() == QCoreApplication::instance()->thread() && displayGone(message)) {
    w.called = true;
    if (w.lost) w.lost();
  }
  if (w.previous != nullptr) w.previous(type, context, message);
}

}  // namespace

void onDisplayLost(std::function<void()> lost) {
  Watch& w = watch();
  w.lost = std::move(lost);
  w.previous = qInstallMessageHandler(&handleMessage);
}

}  // namespace lanternmoss
