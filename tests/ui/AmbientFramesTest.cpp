// The window's ambient animations share one clock at a rate of its own: a frame wanted at any
// moment falls on the clock's next beat, frames wanted near one moment fall on the same beat,
// and a roll of a clock's digits draws about a beat's worth of frames, not the screen's.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/AmbientFrames.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {
namespace {

TEST(AmbientFrames, AFrameFallsOnTheFirstBeatAtOrAfterItsMomentAndAfterNow) {
  const double beat = 1.0 / AmbientFrames::kPerSecond;
  struct Case {
    const char* name;
    double at;
    double now;
    double expected;
  };
  for (const Case& c : std::vector<Case>{
           {"between beats", 10.5 * beat, 0, 11 * beat},
           {"on a beat", 11 * beat, 0, 11 * beat},
           {"just past a beat", 11.02 * beat, 0, 12 * beat},
           {"asked for at once", 0, 20.5 * beat, 21 * beat},
           {"a moment gone", 3 * beat, 20.5 * beat, 21 * beat},
           // A timer fires a little late: the next frame is the next beat, not the one after.
           {"now a little past a beat", 0, 20.05 * beat, 21 * beat},
           {"now nearly at the next beat", 0, 20.95 * beat, 22 * beat},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(AmbientFrames::beatFor(c.at, c.now), c.expected, 1e-9);
  }
}

TEST(AmbientFrames, FramesWantedNearOneMomentRunInOneBeatAndAGoneOwnerGetsNone) {
  AmbientFrames& frames = AmbientFrames::instance();
  const double beat = 1.0 / AmbientFrames::kPerSecond;
  QObject first;
  QObject second;
  auto gone = std::make_unique<QObject>();
  // Two moments inside one beat's span, a second ahead: far enough for a busy machine.
  const double target = AmbientFrames::beatFor(frames.now() + 1, frames.now());
  std::vector<const char*> ran;
  bool loopRanBetween = false;
  frames.request(&first, target - 0.6 * beat, [&] {
    ran.push_back("first");
    QTimer::singleShot(0, [&] { loopRanBetween = ran.size() < 2; });
  });
  frames.request(&second, target - 0.1 * beat, [&] { ran.push_back("second"); });
  frames.request(gone.get(), target, [&] { ran.push_back("gone"); });
  gone.reset();
  EXPECT_TRUE(frames.isRequested(&first));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return ran.size() >= 2; }, 5));
  test::processQtEventsUntil([] { return false; }, 0.1);
  EXPECT_EQ(ran, (std::vector<const char*>{"first", "second"}));
  EXPECT_FALSE(loopRanBetween) << "the two frames were painted apart";
  EXPECT_FALSE(frames.isRequested(&first));

  // A new request replaces its owner's last; a cancelled one never runs.
  int runs = 0;
  frames.request(&first, frames.now() + 0.05, [&] { runs += 1; });
  frames.request(&first, frames.now() + 0.05, [&] { runs += 10; });
  frames.request(&second, frames.now(), [&] { runs += 100; });
  frames.cancel(&second);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return runs > 0; }, 5));
  test::processQtEventsUntil([] { return false; }, 0.1);
  EXPECT_EQ(runs, 10);

  // A frame that cancels or replaces another owner's due in the same beat: that one does not run.
  QObject third;
  std::vector<const char*> order;
  const double next = AmbientFrames::beatFor(frames.now() + 1, frames.now());
  frames.request(&first, next, [&] {
    order.push_back("first");
    frames.cancel(&second);
    frames.request(&third, 0, [&] { order.push_back("third, replaced"); });
  });
  frames.request(&second, next, [&] { order.push_back("second"); });
  frames.request(&third, next, [&] { order.push_back("third"); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !order.empty() && !frames.isRequested(&third); }, 5));
  EXPECT_EQ(order, (std::vector<const char*>{"first", "third, replaced"}));
}

TEST(AmbientFrames, ARollDrawsAtTheAmbientRateAndEndsWhenItsTimeIsUpOrItIsStopped) {
  test::MotionAllowed motion;
  NumericText clock;
  clock.setFont(Typography::monospacedDigits(28, FontWeight::semibold));
  clock.setText("00:59");
  clock.resize(clock.sizeHint());
  clock.show();
  clock.grab();
  int frames = 0;
  bool finished = false;
  QObject::connect(&clock.roll(), &AmbientAnimation::frame, [&] { ++frames; });
  QObject::connect(&clock.roll(), &AmbientAnimation::finished, [&] { finished = true; });
  QElapsedTimer elapsed;
  elapsed.start();
  clock.setText("01:00");
  clock.grab();
  ASSERT_TRUE(clock.isRolling());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return finished; }, 5));
  EXPECT_FALSE(clock.isRolling());
  EXPECT_GE(elapsed.elapsed(), NumericText::kRollMilliseconds);
  // Thirty frames a second: ten in its 0.3 s, against the screen's twenty; on a busy machine the
  // roll takes longer and draws fewer.
  EXPECT_LE(frames, 10);

  // Stopped by what its frame does, it asks for no frame after.
  AmbientAnimation animation(1000, nullptr);
  int stoppedFrames = 0;
  QObject::connect(&animation, &AmbientAnimation::frame, [&] {
    ++stoppedFrames;
    animation.stop();
  });
  animation.start();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return stoppedFrames > 0; }, 5));
  test::processQtEventsUntil([] { return false; }, 0.2);
  EXPECT_EQ(stoppedFrames, 1);
  EXPECT_FALSE(animation.isRunning());
  EXPECT_FALSE(AmbientFrames::instance().isRequested(&animation));
}

}  // namespace
}  // namespace lanternmoss
