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
#include <QtGlobal>

#include "ui/kit/PaintThreads.hpp"

namespace lanternmoss {
namespace {

// The process's threads that Qt's pool started: Qt names each of them so.
int pooledThreads() {
  int count = 0;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name("/proc/self/task/" + task + "/comm");
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)") ++count;
  }
  return count;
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

TEST(PaintThreads, AFramesLargeBlendsWakeNoMoreThanOneKeptPooledThread) {
  keepOnePaintThread();
  QImage target(400, 600, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  for (int frame = 0; frame < 5; ++frame) paintAFrame(target);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // None: without the call the frame starts several of Qt's pooled threads and wakes them per fill.
  EXPECT_EQ(pooledThreads(), 0);
#else
  // Exactly one: none would mean the fills no longer reach this pool (the call would be
  // useless), more would mean the frame wakes several threads again.
  EXPECT_EQ(pooledThreads(), 1);
#endif
  // The fills were drawn: the card's middle holds its twelve layers over white.
  EXPECT_NE(target.pixelColor(200, 300), QColor(Qt::white));
}

}  // namespace
}  // namespace lanternmoss
