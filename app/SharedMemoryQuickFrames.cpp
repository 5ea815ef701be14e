#include "app/SharedMemoryQuickFrames.hpp"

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
}

SharedMemoryQuickFrames::~SharedMemoryQuickFrames() {
  if (frames_) QuickFrames::setSender({});
}

}  // namespace lanternmoss
