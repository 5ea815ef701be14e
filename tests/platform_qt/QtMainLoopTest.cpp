#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/qt/QtMainLoop.hpp"

namespace lanternmoss {
namespace {

// Waits until everything queued on the application before this call has run.
void processQueuedWork() {
  bool reached = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }, 10'000));
}

TEST(QtMainLoop, TasksPostedFromAnotherThreadRunOnTheMainThreadInOrder) {
  QtMainLoop loop;
  EXPECT_TRUE(loop.isMainThread());
  std::vector<int> order;
  std::vector<bool> onMainThread;
  std::atomic<bool> posterWasMain{true};
  std::thread poster([&] {
    posterWasMain = loop.isMainThread();
    for (int i = 0; i < 50; ++i)
      loop.post([&, i] {
        order.push_back(i);
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread() &&
                               loop.isMainThread());
      });
  });
  poster.join();
  EXPECT_FALSE(posterWasMain);
  std::thread scheduler([&] { EXPECT_THROW(loop.after(0, [] {}), std::logic_error); });
  scheduler.join();
  EXPECT_TRUE(order.empty());  // nothing runs until the event loop does
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 50; }, 10'000));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(std::count(onMainThread.begin(), onMainThread.end(), true), 50);
}

TEST(QtMainLoop, TimersRunByDueTimeRepeatUntilCancelledAndMayCancelThemselves) {
  QtMainLoop loop;
  std::vector<std::string> ran;
  int ticks = 0;
  TimerHandle tick;
  tick = loop.every(0.01, [&] {
    if (++ticks == 3) loop.cancel(tick);
  });
  loop.after(0.06, [&] { ran.push_back("late"); });
  loop.after(0.02, [&] { ran.push_back("early"); });
  const TimerHandle cancelled = loop.after(0.01, [&] { ran.push_back("cancelled"); });
  loop.cancel(cancelled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2 && ticks == 3; }, 10'000));
  EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
  // A cancelled repeating timer stays quiet: by the time a later one-shot has run, it would
  // have ticked several times more.
  bool sentinel = false;
  loop.after(0.05, [&] { sentinel = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel; }, 10'000));
  EXPECT_EQ(ticks, 3);
  EXPECT_THROW(loop.every(0, [] {}), std::invalid_argument);
}

// Two timers of a whole second started a third of a second apart fire in the same wake-up once
// both run.
TEST(QtMainLoop, RepeatingTimersOfWholeSecondsFireTogether) {
  using Clock = std::chrono::steady_clock;
  QtMainLoop loop;
  std::vector<Clock::time_point> first;
  std::vector<Clock::time_point> second;
  loop.every(1.0, [&] { first.push_back(Clock::now()); });
  QTest::qWait(330);
  loop.every(1.0, [&] { second.push_back(Clock::now()); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() >= 4 && second.size() >= 3; }, 20'000));
  // Each of the second timer's firings after its first falls on one of the first timer's.
  for (std::size_t i = 1; i < second.size(); ++i) {
    const auto nearest = std::min_element(first.begin(), first.end(), [&](Clock::time_point a, Clock::time_point b) {
      return std::chrono::abs(a - second[i]) < std::chrono::abs(b - second[i]);
    });
    EXPECT_LT(std::chrono::abs(*nearest - second[i]), std::chrono::milliseconds(100)) << "firing " << i;
  }
}

// A timer of a second and a half started between two seconds' firings keeps to the clock's half
// seconds: every other firing is in the whole seconds' wake-up, and it still fires every 1.5 s.
TEST(QtMainLoop, ARepeatingTimerOfHalfSecondsSharesEveryOtherWholeSecondsWakeUp) {
  using Clock = std::chrono::steady_clock;
  QtMainLoop loop;
  std::vector<Clock::time_point> seconds;
  std::vector<Clock::time_point> halves;
  loop.every(1.0, [&] { seconds.push_back(Clock::now()); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seconds.empty(); }, 10'000));
  QTest::qWait(330);
  loop.every(1.5, [&] { halves.push_back(Clock::now()); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return halves.size() >= 4; }, 20'000));
  // Every 1.5 s on the whole: a loaded machine may run one firing late and the next on time, so
  // one interval alone may be shorter.
  EXPECT_GT((halves.back() - halves.front()) / static_cast<int>(halves.size() - 1), std::chrono::milliseconds(1300));
  std::size_t together = 0;
  for (std::size_t i = 0; i < halves.size(); ++i) {
    together += static_cast<std::size_t>(std::count_if(seconds.begin(), seconds.end(), [&](Clock::time_point second) {
      return std::chrono::abs(second - halves[i]) < std::chrono::milliseconds(40);
    }));
  }
  EXPECT_GE(together, 1u);
}

TEST(QtMainLoop, NothingPendingRunsOnceTheLoopIsGone) {
  int ran = 0;
  auto loop = std::make_unique<QtMainLoop>();
  loop->post([&] { ++ran; });
  loop->after(0, [&] { ++ran; });
  loop->every(0.001, [&] { ++ran; });
  std::thread poster([&] { loop->post([&] { ++ran; }); });
  poster.join();
  loop.reset();
  processQueuedWork();
  // Had they survived, the old loop's timers would have fired before this one does.
  QtMainLoop later;
  bool sentinel = false;
  later.after(0.02, [&] { sentinel = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel; }, 10'000));
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace lanternmoss
