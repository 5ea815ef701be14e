#include "ui/kit/PaintThreads.hpp"

#include <QPainter>
#include <QRegion>
#include <QThreadPool>
#include <QTransform>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace lanternmoss {

void keepOnePaintThread() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  qputenv("QT_NO_GUI_THREADPOOL", "1");
#else
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  // A thread that expired would be started again for the next frame's first fill.
  pool->setExpiryTimeout(-1);
#endif
}

void paintInPoolFreeBands(QPainter& painter, const QRegion& region, const std::function<void()>& paint) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  (void)painter;
  (void)region;
  paint();
#else
  // Rows of the device, whatever its pixel ratio. A band's edge must fall between two rows of
  // the device, or the row it cuts is painted by both bands or by neither: at a fractional scale,
  // or a whole one from a position between pixels, the paint is one call.
  constexpr int kBandRows = 12;
  const QTransform device = painter.deviceTransform();
  const double scale = device.m22();
  const auto whole = [](double value) { return value == std::round(value); };
  if (device.type() > QTransform::TxScale || scale < 1 || !whole(scale) || !whole(device.dy())) {
    paint();
    return;
  }
  const int rows = std::max(1, static_cast<int>(kBandRows / scale));
  for (const QRect& rect : region)
    for (int top = rect.top(); top <= rect.bottom(); top += rows) {
      painter.save();
      painter.setClipRect(QRect(rect.left(), top, rect.width(), std::min(rows, rect.bottom() - top + 1)),
                          painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
      paint();
      painter.restore();
    }
#endif
}

}  // namespace lanternmoss
