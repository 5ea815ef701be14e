#include "ui/kit/PaintThreads.hpp"

#include <QThreadPool>
#include <QtGlobal>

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

}  // namespace lanternmoss
