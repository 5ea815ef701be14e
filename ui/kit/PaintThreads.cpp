#include "ui/kit/PaintThreads.hpp"

#include <QThreadPool>

namespace lanternmoss {

void keepOnePaintThread() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  // A thread that expired would be started again for the next frame's first fill.
  pool->setExpiryTimeout(-1);
}

}  // namespace lanternmoss
