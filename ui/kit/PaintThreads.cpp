#include "ui/kit/PaintThreads.hpp"

#include <QPainter>
#include <QRegion>
#include <QThreadPool>
#include <QTransform>
#include <QtGlobal>
#include <algorithm>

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
  // Rows of the device, whatever its pixel ratio.
  constexpr int kBandRows = 12;
  const double scale = std::max(1.0, painter.deviceTransform().m22());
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
