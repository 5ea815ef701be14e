#include "app/SharedMemoryQuickFrames.hpp"

#include <QAbstractEventDispatcher>
#include <QImage>
#include <QRect>
#include <QWindow>

#include "platform/gui/X11SharedFrames.hpp"
#include "ui/kit/QuickFrames.hpp"

namespace lanternmoss {

SharedMemoryQuickFrames::SharedMemoryQuickFrames() : frames_(X11SharedFrames::onQtConnection()) {
  if (!frames_) return;
  X11SharedFrames* frames = frames_.get();
  QuickFrames::setSender([frames](QWindow& window, const QImage& buffer, const QRect& pixels) {
    return frames->put(static_cast<xcb_window_t>(window.winId()), buffer, pixels);
  });
  // The frames of one pass of the loop go to the server together, before it waits again.
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    flushing_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [frames] { frames->flush(); });
}

SharedMemoryQuickFrames::~SharedMemoryQuickFrames() {
  if (!frames_) return;
  QObject::disconnect(flushing_);
  QuickFrames::setSender({});
  frames_->flush();
}

}  // namespace lanternmoss
