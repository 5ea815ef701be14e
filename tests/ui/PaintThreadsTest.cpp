// Qt's raster engine hands large blends to a thread pool. With one pooled thread kept (up to
// Qt 6.5) a frame's many translucent fills, strokes and blended images run on that thread alone;
// with Qt's own pool turned off (Qt 6.6 on) on the painting thread, with no pooled thread at all.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <cstddef>
#include <set>

#include "ui/kit/PaintThreads.hpp"

namespace lanternmoss {
namespace {

// The process's threads that a Qt pool started (Qt names each of them so), by their ids: other
// pools than the one painting uses (the host name lookups', say) may keep threads of their own.
std::set<QString> pooledThreads() {
  std::set<QString> threads;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name("/proc/self/task/" + task + "/comm");
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)") threads.insert(task);
  }
  return threads;
}

// The pooled threads started since `before`.
std::size_t startedSince(const std::set<QString>& before) {
  std::size_t started = 0;
  for (const QString& thread : pooledThreads()) started += before.contains(thread) ? 0 : 1;
  return started;
}

// What a frame of the window draws that reaches the pool: translucent rounded fills and strokes
// hundreds of rows tall, and a translucent image drawn over them.
void paintAFrame(QImage& target) {
  QPainter painter(&target);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(10.5, 10.5, 380, 560), 18, 18);
  for (int layer = 0; layer < 12; ++layer) {
    painter.fillPath(card, QColor(40, 90, 200, 30 + layer));
    painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
    painter.drawPath(card);
  }
  QImage glass(300, 400, QImage::Format_ARGB32_Premultiplied);
  glass.fill(QColor(255, 255, 255, 60));
  painter.setOpacity(0.5);
  painter.drawImage(QPointF(40.5, 60.25), glass);
}

// The global pool as the test found it, given back afterwards: the threads other tests' painting
// started are ended first (a pool keeps idle threads a while), and the one kept is ended after.
class GlobalThreadPool : public ::testing::Test {
 protected:
  GlobalThreadPool() { pool->waitForDone(); }
  ~GlobalThreadPool() override {
    pool->waitForDone();
    pool->setMaxThreadCount(maximumThreads);
    pool->setExpiryTimeout(expiry);
  }

  QThreadPool* pool = QThreadPool::globalInstance();
  const int maximumThreads = pool->maxThreadCount();
  const int expiry = pool->expiryTimeout();
};

using PaintThreads = GlobalThreadPool;

TEST_F(PaintThreads, AFramesLargeBlendsWakeNoMoreThanOneKeptPooledThread) {
  const std::set<QString> before = pooledThreads();
  keepOnePaintThread();
  QImage target(400, 600, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  for (int frame = 0; frame < 5; ++frame) paintAFrame(target);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // None: without the call the frame starts several of Qt's pooled threads and wakes them per fill.
  EXPECT_EQ(startedSince(before), 0u);
#else
  // Exactly one: none would mean the fills no longer reach this pool (the call would be
  // useless), more would mean the frame wakes several threads again.
  EXPECT_EQ(startedSince(before), 1u);
#endif
  // The fills were drawn: the card's middle holds its twelve layers over white.
  EXPECT_NE(target.pixelColor(200, 300), QColor(Qt::white));
}

}  // namespace
}  // namespace lanternmoss
