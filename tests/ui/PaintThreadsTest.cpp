// Qt's raster engine hands large blends to a thread pool. With one pooled thread kept (up to
// Qt 6.5) a frame's many translucent fills, strokes and blended images run on that thread alone;
// with Qt's own pool turned off (Qt 6.6 on) on the painting thread, with no pooled thread at all.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QString>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <set>
#include <vector>

#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/PulseGlow.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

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

// How many times the process's pooled threads went to sleep: once after each piece of a blend
// handed to them.
long pooledSleeps() {
  long sleeps = 0;
  for (const QString& thread : pooledThreads()) {
    QFile status("/proc/self/task/" + thread + "/status");
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:")) sleeps += line.mid(24).trimmed().toLong();
  }
  return sleeps;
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

// What the window paints at every second of a session, drawn in bands: the same pixels as one
// call, and not one piece handed to the pool.
TEST_F(PaintThreads, PaintingInBandsPaintsTheSamePixelsWithoutThePool) {
  keepOnePaintThread();
  QImage warm(400, 600, QImage::Format_ARGB32_Premultiplied);
  paintAFrame(warm);
  pool->waitForDone();
  QImage glass(300, 400, QImage::Format_ARGB32_Premultiplied);
  glass.fill(QColor(255, 255, 255, 60));
  QLinearGradient gradient(QPointF(0, 0), QPointF(400, 600));
  gradient.setColorAt(0, QColor(250, 250, 252));
  gradient.setColorAt(1, QColor(30, 30, 40, 240));
  struct Case {
    const char* name;
    QRegion region;
    std::function<void(QPainter&)> paint;
  };
  const QRegion twoAreas = QRegion(20, 30, 360, 150) + QRegion(40, 300, 120, 260);
  for (const Case& c :
       std::vector<Case>{{"a tall translucent rounded surface and its outline", QRegion(0, 0, 400, 600),
                          [](QPainter& painter) {
                            QPainterPath card;
                            card.addRoundedRect(QRectF(10.5, 10.5, 380, 560), 18, 18);
                            painter.fillPath(card, QColor(40, 90, 200, 40));
                            painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
                            painter.drawPath(card);
                          }},
                         {"a window-wide gradient where two areas changed", twoAreas,
                          [&](QPainter& painter) { painter.fillRect(QRect(0, 0, 400, 600), gradient); }},
                         {"a translucent picture where two areas changed", twoAreas,
                          [&](QPainter& painter) { painter.drawImage(QPointF(40, 60), glass); }},
                         {"a label over a translucent capsule", QRegion(0, 0, 400, 600), [](QPainter& painter) {
                            QPainterPath pill;
                            pill.addRoundedRect(QRectF(20.5, 20.5, 360, 200), 100, 100);
                            painter.fillPath(pill, QColor(200, 120, 0, 50));
                            QFont font = painter.font();
                            font.setPixelSize(13);
                            painter.setFont(font);
                            painter.setPen(QColor(200, 120, 0));
                            painter.drawText(QRectF(20, 20, 360, 200), Qt::AlignCenter, "Focused");
                          }}}) {
    SCOPED_TRACE(c.name);
    const auto drawn = [&](bool banded) {
      QImage target(400, 600, QImage::Format_ARGB32_Premultiplied);
      target.fill(Qt::white);
      QPainter painter(&target);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setClipRegion(c.region);
      if (banded)
        paintInPoolFreeBands(painter, c.region, [&] { c.paint(painter); });
      else
        c.paint(painter);
      return target;
    };
    const QImage once = drawn(false);
    pool->waitForDone();
    const long sleepsBefore = pooledSleeps();
    const QImage banded = drawn(true);
    EXPECT_LE(pooledSleeps() - sleepsBefore, 1) << "a band handed blends to the pool";
    EXPECT_EQ(banded, once);
  }
}

// A band's edge falls between two rows of the device at any pixel ratio and position: no row is
// painted twice or left out, so a translucent surface and its outline show no seam.
TEST(PaintingInBands, PaintsTheSamePixelsAsOneCallAtAnyScaleAndPosition) {
  struct Case {
    const char* name;
    qreal ratio;
    QPointF translation;
  };
  for (const Case& c : std::vector<Case>{{"whole pixels", 1, {3, 3}},
                                         {"twice the pixels", 2, {3, 3}},
                                         {"one and a half", 1.5, {0, 0}},
                                         {"one and a half, moved", 1.5, {3, 3}},
                                         {"one and a quarter", 1.25, {1, 1}},
                                         {"between pixels", 1, {0.5, 0.5}}}) {
    SCOPED_TRACE(c.name);
    const auto drawn = [&](bool banded) {
      QImage target((QSizeF(200, 160) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      target.setDevicePixelRatio(c.ratio);
      target.fill(Qt::white);
      QPainter painter(&target);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(c.translation);
      QPainterPath card;
      card.addRoundedRect(QRectF(10.5, 20.5, 149, 59), 16, 16);
      painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
      const auto paint = [&] {
        painter.fillPath(card, QColor(40, 90, 200, 90));
        painter.drawPath(card);
      };
      if (banded)
        paintInPoolFreeBands(painter, QRegion(10, 20, 150, 60), paint);
      else
        paint();
      return target;
    };
    EXPECT_EQ(drawn(true), drawn(false));
  }
}

// The window's two animations that run for as long as a session does, the breakdown bar's pulse
// (breathing, scaled, its glow's edge fading) and a clock's rolling digits (fading as they move),
// draw their frames on the painting thread alone, with the pool kept or turned off alike.
TEST_F(PaintThreads, ThePulseAndARollingClockDrawTheirFramesWithoutThePool) {
  test::MotionAllowed motion;
  keepOnePaintThread();
  // The kept thread is there, as in the program once anything large was painted.
  QImage warm(400, 600, QImage::Format_ARGB32_Premultiplied);
  paintAFrame(warm);
  QWidget window;
  window.resize(700, 320);
  auto* layout = new QVBoxLayout(&window);
  auto* clock = new NumericText(&window);
  QFont large = clock->font();
  large.setPixelSize(56);
  clock->setFont(large);
  clock->setText("00:12:34");
  layout->addWidget(clock);
  auto* section = new SessionBreakdownSection(&window);
  section->setContent({{"focused", SessionState::focused, "Focused", NamedColor::green, 600, 700},
                       {"away", SessionState::away, "Away", NamedColor::yellow, 100, 700}},
                      PresentedColor(NamedColor::yellow));
  section->setPulseActive(true);
  layout->addWidget(section);
  window.show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return window.windowHandle()->isExposed(); }));
  SessionBreakdownBar& bar = section->bar();
  // Each level's glow is drawn once, on its first frame: the frames after that are the ones the
  // window keeps drawing.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return bar.glow().picturesDrawn() > PulseGlow::kSteps; }, 10));
  pool->waitForDone();
  const long sleepsBefore = pooledSleeps();
  const std::set<QString> threadsBefore = pooledThreads();
  const int contentDrawn = bar.contentPicturesDrawn();

  // Three rolls of the clock while the bar breathes through more than ten steps.
  std::set<double> levels;
  for (const char* next : {"00:12:35", "00:12:36", "00:12:37"}) {
    clock->setText(next);
    ASSERT_TRUE(test::processQtEventsUntil([&] { return clock->isRolling(); }, 5));
    ASSERT_TRUE(test::processQtEventsUntil(
        [&] {
          levels.insert(bar.pulseLevel());
          return !clock->isRolling();
        },
        5));
  }
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] {
        levels.insert(bar.pulseLevel());
        return levels.size() > 10;
      },
      5));
  EXPECT_EQ(startedSince(threadsBefore), 0u);
  // The kept thread may still go to sleep once after the last piece drawn before (a blend handed
  // over costs a sleep per piece, dozens a frame).
  EXPECT_LE(pooledSleeps() - sleepsBefore, 1) << "frames handed blends to the pool";
  EXPECT_EQ(bar.contentPicturesDrawn(), contentDrawn) << "a frame draws the bar's content again";

  // A session's every second: new durations, the bar's content drawn again, without the pool.
  const long refreshSleepsBefore = pooledSleeps();
  for (const double seconds : {101.0, 102.0, 103.0}) {
    section->setContent({{"focused", SessionState::focused, "Focused", NamedColor::green, 600, 600 + seconds},
                         {"away", SessionState::away, "Away", NamedColor::yellow, seconds, 600 + seconds}},
                        PresentedColor(NamedColor::yellow));
    const int drawnBefore = bar.contentPicturesDrawn();
    ASSERT_TRUE(test::processQtEventsUntil([&] { return bar.contentPicturesDrawn() > drawnBefore; }, 5));
  }
  EXPECT_LE(pooledSleeps() - refreshSleepsBefore, 1) << "the bar's new content handed blends to the pool";
}

}  // namespace
}  // namespace lanternmoss
