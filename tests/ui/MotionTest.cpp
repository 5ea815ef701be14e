// The timing of the interface's animations on a manual loop and a fake clock: the curves, a
// value moving to its target (start, midway, end, a new target on the way, a stop), the box
// that changes one content for another with a transition, and the breakdown bar's pulse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/ManualLoop.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/presenters/AnimatedValue.hpp"
#include "ui/presenters/PulseMotion.hpp"

namespace lanternmoss::test {
namespace {

TEST(Motion, EachCurveStartsAtZeroEndsExactlyAtOneAndMovesAsItsShapeSays) {
  struct Case {
    const char* name;
    Motion motion;
    double elapsed;
    double expected;
  };
  const Motion easeOut = Motion::easeOut(0.2);
  const Motion easeInOut = Motion::easeInOut(0.16);
  const Motion spring = Motion::spring(0.42, 0.86);
  // The eases are the standard cubic curves: out (0, 0, 0.58, 1), in-out (0.42, 0, 0.58, 1).
  const std::vector<Case> cases{
      {"ease-out at its start", easeOut, 0, 0},
      {"ease-out a quarter in", easeOut, 0.05, 0.3781},
      {"ease-out halfway", easeOut, 0.1, 0.6846},
      {"ease-out at its end", easeOut, 0.2, 1},
      {"ease-out after its end", easeOut, 5, 1},
      {"ease-in-out a quarter in", easeInOut, 0.04, 0.1292},
      {"ease-in-out halfway", easeInOut, 0.08, 0.5},
      {"ease-in-out three quarters in", easeInOut, 0.12, 0.8708},
      {"ease-in-out at its end", easeInOut, 0.16, 1},
      {"spring at its start", spring, 0, 0},
      {"spring halfway through its response", spring, 0.21, 0.8892},
      {"spring a little past its end after one response", spring, 0.42, 1.0050},
      {"spring once settled", spring, spring.duration(), 1},
      {"no motion", Motion{}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.motion.progress(c.elapsed), c.expected, 1e-4);
  }
  EXPECT_DOUBLE_EQ(easeInOut.duration(), 0.16);
  EXPECT_TRUE(Motion{}.isInstant());
  EXPECT_FALSE(spring.isInstant());
  // A spring settles within a thousandth; a stiffer one sooner.
  EXPECT_NEAR(Motion::springPosition(spring.duration(), 0.42, 0.86), 1, 0.001);
  EXPECT_LT(Motion::spring(0.34, 0.86).duration(), spring.duration());
}

class AnimatedValues : public ::testing::Test {
 protected:
  FakeClock clock;
  ManualLoop loop{clock};
  int changes = 0;
  AnimatedValue value{loop, clock, {0, 10}, [this] { ++changes; }};

  // Settled at `expected`: no timer runs, and time passing changes nothing.
  void expectAtRest(const AnimatedValue::Components& expected) {
    EXPECT_EQ(value.value(), expected);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(loop.pendingTimers(), 0u);
    const int before = changes;
    loop.advance(1);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(value.value(), expected);
  }
};

TEST_F(AnimatedValues, MovesFromItsStartThroughTheMiddleToItsTargetAndThenStopsItsTimer) {
  value.animateTo({1, 20}, Motion::easeInOut(0.16));
  EXPECT_TRUE(value.isMoving());
  EXPECT_EQ(value.value(), (AnimatedValue::Components{0, 10}));
  EXPECT_EQ(loop.pendingTimers(), 1u);
  // Frames come every sixtieth of a second: at 0.08 s the value is where the fourth frame put it.
  loop.advance(0.08);
  const double fourth = Motion::easeInOut(0.16).progress(4 * AnimatedValue::kFrameInterval);
  EXPECT_NEAR(value.value()[0], fourth, 1e-5);
  EXPECT_NEAR(value.value()[1], 10 + 10 * fourth, 1e-4);
  // The fifth frame, just past the middle of the time, just past the middle of the way.
  loop.advance(AnimatedValue::kFrameInterval);
  EXPECT_NEAR(value.value()[0], Motion::easeInOut(0.16).progress(5 * AnimatedValue::kFrameInterval), 1e-5);
  EXPECT_GT(value.value()[0], 0.5);
  loop.advance(0.1);
  expectAtRest({1, 20});
}

TEST_F(AnimatedValues, ANewTargetOnTheWayStartsFromWhereTheValueIs) {
  value.animateTo({1, 10}, Motion::easeOut(0.2));
  loop.advance(0.1);
  const double midway = value.scalar();
  ASSERT_GT(midway, 0.5);
  ASSERT_LT(midway, 1);
  value.animateTo({0, 10}, Motion::spring(0.42, 0.86));
  // No jump: the way back begins at the present value, and stays near it for the next frame.
  EXPECT_DOUBLE_EQ(value.scalar(), midway);
  loop.advance(AnimatedValue::kFrameInterval);
  EXPECT_LT(value.scalar(), midway);
  EXPECT_GT(value.scalar(), midway - 0.1);
  EXPECT_EQ(loop.pendingTimers(), 1u);
  loop.advance(Motion::spring(0.42, 0.86).duration());
  expectAtRest({0, 10});
}

TEST_F(AnimatedValues, FinishingEndsAtTheTargetAndNothingMovesAfterwards) {
  value.animateTo({1, 20}, Motion::spring(0.42, 0.86));
  loop.advance(0.05);
  value.finish();
  expectAtRest({1, 20});
}

TEST_F(AnimatedValues, AnInstantMotionJumpsAndTheSameTargetDoesNotRestartTheWay) {
  value.animateTo({3, 4}, Motion{});
  EXPECT_EQ(value.value(), (AnimatedValue::Components{3, 4}));
  EXPECT_EQ(loop.pendingTimers(), 0u);
  EXPECT_EQ(changes, 1);

  value.animateTo({5, 4}, Motion::easeOut(0.2));
  loop.advance(0.1);
  const double midway = value.scalar();
  value.animateTo({5, 4}, Motion::easeOut(0.2));
  // Still on the first way: it ends 0.2 s after it began, not 0.2 s after the repeated target.
  loop.advance(0.12);
  EXPECT_EQ(value.value(), (AnimatedValue::Components{5, 4}));
  EXPECT_GT(midway, 3);
  // A value of another shape has no way to it: it jumps.
  value.animateTo({1}, Motion::easeOut(0.2));
  EXPECT_EQ(value.value(), (AnimatedValue::Components{1}));
  EXPECT_FALSE(value.isMoving());
}

QLabel* block(int height, const char* name) {
  auto* label = new QLabel(name);
  label->setObjectName(name);
  label->setFixedHeight(height);
  return label;
}

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box);
    column->addStretch(1);
    box->show(first, ContentTransition::fade(), ContentTransition::fadeAndScale(0.98), Motion{});
    window.resize(300, 400);
    window.show();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void advance(double seconds) {
    loop.advance(seconds);
    settle();
  }

  MotionAllowed motion;
  FakeClock clock;
  ManualLoop loop{clock};
  QWidget window;
  TransitionBox* box = new TransitionBox(loop, clock, &window);
  QPointer<QLabel> first = block(40, "first");
  QPointer<QLabel> second = block(100, "second");
  const Motion spring = Motion::spring(0.42, 0.86);
};

TEST_F(Transitions, APictureOfTheOldContentLeavesAsTheNewOneEntersAndTheHeightFollows) {
  EXPECT_EQ(box->height(), 40);
  box->show(second, ContentTransition::fadeFromTop(), ContentTransition::fade(), spring);
  settle();
  // At the start: the old content as it was, the new one invisible and a full height above. The
  // old one itself is gone at once; only its picture leaves, taking no clicks.
  EXPECT_EQ(box->lookOf(first), (ContentTransition{1, 1, 0}));
  EXPECT_EQ(box->lookOf(second), (ContentTransition{0, 1, 1}));
  EXPECT_EQ(box->content(), second);
  EXPECT_FALSE(first->isVisible());
  ASSERT_EQ(box->leavingCount(), 1);
  QWidget* picture = box->findChild<QWidget*>("leavingContent");
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(box->height(), 40);

  advance(0.12);
  const ContentTransition leaving = box->lookOf(first);
  const ContentTransition entering = box->lookOf(second);
  EXPECT_GT(leaving.opacity, 0.1);
  EXPECT_LT(leaving.opacity, 0.9);
  EXPECT_NEAR(leaving.scale, 1 - 0.02 * (1 - leaving.opacity), 1e-9);
  EXPECT_NEAR(entering.opacity, 1 - leaving.opacity, 1e-9);
  EXPECT_NEAR(entering.raise, leaving.opacity, 1e-9);
  EXPECT_GT(box->height(), 40);
  EXPECT_LT(box->height(), 100);
  EXPECT_NE(second->graphicsEffect(), nullptr);

  advance(spring.duration());
  // At rest: only the new content, drawn as it is, at its own height.
  EXPECT_FALSE(box->isChanging());
  EXPECT_EQ(box->leavingCount(), 0);
  EXPECT_EQ(box->lookOf(second), (ContentTransition{1, 1, 0}));
  EXPECT_EQ(second->graphicsEffect(), nullptr);
  EXPECT_EQ(box->height(), 100);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(box->findChild<QWidget*>("leavingContent"), nullptr);
  EXPECT_FALSE(first.isNull());
}

TEST_F(Transitions, CallingTheOldContentBackMidwayTurnsEachFromWhereItIs) {
  box->show(second, ContentTransition::fadeFromTop(), ContentTransition::fade(), spring);
  advance(0.1);
  const ContentTransition firstMidway = box->lookOf(first);
  const ContentTransition secondMidway = box->lookOf(second);
  const int heightMidway = box->height();
  box->show(first, ContentTransition::fade(), ContentTransition::fadeAndScale(0.98), spring);
  settle();
  // Nothing jumps: both keep their looks, and the box its height, as the new way begins.
  EXPECT_EQ(box->lookOf(first), firstMidway);
  EXPECT_EQ(box->lookOf(second), secondMidway);
  EXPECT_EQ(box->height(), heightMidway);
  EXPECT_EQ(box->content(), first);
  EXPECT_EQ(box->leavingCount(), 1);

  advance(spring.duration());
  EXPECT_EQ(box->height(), 40);
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->graphicsEffect(), nullptr);
  EXPECT_EQ(box->leavingCount(), 0);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(Transitions, FinishingOrReducedMotionSwapsAtOnceAndADestroyedContentGoes) {
  box->show(second, ContentTransition::fadeFromTop(), ContentTransition::fade(), spring,
            TransitionBox::Departure::destroy);
  advance(0.05);
  box->finish();
  settle();
  EXPECT_FALSE(box->isChanging());
  EXPECT_EQ(box->leavingCount(), 0);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(box->height(), 100);
  EXPECT_EQ(loop.pendingTimers(), 0u);

  SpringAnimation::setMotionReduced(true);
  box->show(first, ContentTransition::fade(), ContentTransition::fade(), spring);
  settle();
  EXPECT_FALSE(box->isChanging());
  EXPECT_EQ(box->leavingCount(), 0);
  EXPECT_EQ(box->height(), 40);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  // The second content was to be deleted when it gave way.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

TEST(PulseMotion, BreathesInEaseInOutHalvesAndAFrameIsAskedForAtEachStepOfThePictureAndNoOther) {
  PulseMotion pulse;
  pulse.breathe(10);
  // Rest, a quarter and halfway up, the peak, halfway down, rest again: each half an ease-in-out
  // of 1.7 s.
  for (const auto& [at, level] : std::vector<std::pair<double, double>>{
           {10, 0}, {10.425, 0.1292}, {10.85, 0.5}, {11.7, 1}, {12.55, 0.5}, {13.4, 0}, {15.1, 1}}) {
    EXPECT_NEAR(pulse.level(at), level, 1e-4) << at;
  }
  // Walked frame by frame over two periods: every frame shows the next step, sixteen up and
  // sixteen down each period, never the same one twice and never one skipped.
  constexpr int kSteps = 16;
  double now = 10;
  int shown = 0;
  int frames = 0;
  for (std::optional<double> next; (next = pulse.nextStepChange(now, kSteps)) && *next < 10 + 4 * 1.7;) {
    ASSERT_GT(*next, now);
    const int step = PulseMotion::stepOf(pulse.level(*next), kSteps);
    EXPECT_EQ(std::abs(step - shown), 1) << "at " << *next;
    EXPECT_EQ(PulseMotion::stepOf(pulse.level(*next - 2e-4), kSteps), shown) << "at " << *next;
    shown = step;
    now = *next;
    ++frames;
  }
  EXPECT_EQ(frames, 4 * kSteps);

  // Stopped from wherever it is, it settles in a quarter of a second and asks for nothing more.
  pulse.settle(10.85);
  EXPECT_NEAR(pulse.level(10.85), 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(pulse.level(10.85 + PulseMotion::kSettleSeconds), 0);
  int settling = 0;
  now = 10.85;
  for (std::optional<double> next; (next = pulse.nextStepChange(now, kSteps));) {
    ASSERT_LE(*next, 10.85 + PulseMotion::kSettleSeconds + 1e-3);
    now = *next;
    ++settling;
  }
  EXPECT_EQ(settling, 8);
  // Standing (motion reduced), it shows its phase and asks for no frame.
  pulse.stand(1);
  EXPECT_DOUBLE_EQ(pulse.level(20), 1);
  EXPECT_EQ(pulse.nextStepChange(20, kSteps), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss::test
