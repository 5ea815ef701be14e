// The live hero's animation tasks on a manual loop and a fake clock: the tint flash (a second
// one cancels the first), the three-second recovery form, what starts neither, the pulse, and
// the screen going away, after which no task changes anything.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ManualLoop.hpp"
#include "ui/presenters/LiveHeroAnimator.hpp"

namespace lanternmoss::test {
namespace {

using V = HeroAnimatedValue;
using Curve = MotionCurve;

constexpr SrgbColor kDigital{0.92, 0.56, 0.20};
constexpr SrgbColor kAway{0.86, 0.73, 0.22};

LiveHeroObservationKey key(std::string state, std::string status = "running", std::string session = "s1",
                           std::string reason = "r") {
  return {session, status, std::move(state), std::move(reason)};
}

struct Event {
  V value;
  Motion animation;
  double flashOpacity;
  bool recovery;

  bool operator==(const Event&) const = default;
};

class HeroAnimations : public ::testing::Test {
 protected:
  // The presentation of the moment: by the last key's state, the recovery form over focus.
  HomeStatePresentation presentation(bool recovery) const {
    const std::string state = animator.lastObservedKey() ? animator.lastObservedKey()->stateRawValue : "unknown";
    if (state == "focused")
      return recovery ? HomeStatePresentation{SessionState::focused,
                                              "Focused",
                                              {},
                                              NamedColor::green,
                                              "Back on track",
                                              "",
                                              NamedColor::green,
                                              0.035,
                                              false,
                                              false,
                                              26,
                                              "recovered"}
                      : HomeStatePresentation::focusedPresentation();
    if (state == "digital_distraction")
      return {SessionState::digitalDistraction,
              "Distracted",
              {},
              kDigital,
              "",
              "",
              kDigital,
              0.08,
              true,
              true,
              30,
              "digital"};
    if (state == "neutral")
      return {
          SessionState::neutral, "Neutral", {}, NamedColor::blue, "", "", std::nullopt, 0, false, false, 26, "neutral"};
    return HomeStatePresentation::awayPresentation(kAway, "idle_afk");
  }

  void change(const LiveHeroObservationKey& k) { animator.handleLiveHeroChange(k); }
  std::vector<Event> take() { return std::exchange(events, {}); }

  FakeClock clock;
  ManualLoop loop{clock};
  std::vector<Event> events;
  LiveHeroAnimator animator{
      loop, false, [this](bool recovery) { return presentation(recovery); },
      [this](V value, Motion animation) {
        events.push_back({value, animation, animator.flashOpacity(), animator.showsRecoveryCallout()});
      }};
};

const Motion kRise{Curve::easeOut, 0.14, 0};
const Motion kFade{Curve::easeOut, 0.55, 0};

TEST_F(HeroAnimations, AStateChangeFlashesTheNewTintUpAndDown) {
  change(key("focused"));
  EXPECT_TRUE(take().empty());
  change(key("digital_distraction"));
  EXPECT_EQ(animator.flashTint(), kDigital);
  const std::vector<Event> up{
      {V::pulse, {}, 0, false}, {V::flashOpacity, {}, 0, false}, {V::flashOpacity, kRise, 0.07, false}};
  EXPECT_EQ(take(), up);
  EXPECT_TRUE(animator.pulseActive());
  loop.advance(0.13);
  EXPECT_TRUE(take().empty());
  loop.advance(0.01);
  EXPECT_EQ(take(), (std::vector<Event>{{V::flashOpacity, kFade, 0, false}}));
  EXPECT_TRUE(animator.hasFlashTask());
  loop.advance(0.55);
  EXPECT_FALSE(animator.hasFlashTask());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(HeroAnimations, ASecondFlashCancelsTheFirstBeforeItsFadeOut) {
  change(key("focused"));
  change(key("digital_distraction"));
  loop.advance(0.1);
  take();
  change(key("away"));
  // The opacity starts again from 0 in the second presentation's colour.
  EXPECT_EQ(animator.flashTint(), kAway);
  std::vector<Event> restarted = take();
  ASSERT_GE(restarted.size(), 2u);
  EXPECT_EQ(restarted[0], (Event{V::flashOpacity, {}, 0, false}));
  EXPECT_EQ(restarted[1], (Event{V::flashOpacity, kRise, 0.07, false}));
  // The first flash would have faded at 0.14 s: it was cancelled, so nothing changes then.
  loop.advance(0.1);
  EXPECT_TRUE(take().empty());
  EXPECT_DOUBLE_EQ(animator.flashOpacity(), 0.07);
  loop.advance(0.04);
  EXPECT_EQ(take(), (std::vector<Event>{{V::flashOpacity, kFade, 0, false}}));
  loop.advance(0.55);
  EXPECT_FALSE(animator.hasFlashTask());
}

TEST_F(HeroAnimations, TheRecoveryFormLastsThreeSecondsAndAFocusedChangeLeavesItsTimerAlone) {
  change(key("digital_distraction"));
  change(key("focused"));
  EXPECT_TRUE(animator.showsRecoveryCallout());
  EXPECT_TRUE(animator.hasRecoveryDismissTask());
  loop.advance(2.0);
  // A new reason in the same focused running session: the form stays on its first timer.
  change(key("focused", "running", "s1", "another_reason"));
  EXPECT_TRUE(animator.showsRecoveryCallout());
  loop.advance(0.99);
  EXPECT_TRUE(animator.showsRecoveryCallout());
  take();
  loop.advance(0.01);
  EXPECT_FALSE(animator.showsRecoveryCallout());
  EXPECT_FALSE(animator.hasRecoveryDismissTask());
  EXPECT_EQ(take(), (std::vector<Event>{{V::recoveryCallout, LiveHeroAnimator::kRecoverySpring, 0, false}}));
}

TEST_F(HeroAnimations, LeavingFocusHidesTheFormAtOnceAndANewRecoveryWaitsAFreshThreeSeconds) {
  change(key("digital_distraction"));
  change(key("focused"));
  loop.advance(1);
  change(key("away"));
  EXPECT_FALSE(animator.showsRecoveryCallout());
  EXPECT_FALSE(animator.hasRecoveryDismissTask());
  loop.advance(0.5);
  change(key("focused"));
  EXPECT_TRUE(animator.showsRecoveryCallout());
  loop.advance(2.9);
  EXPECT_TRUE(animator.showsRecoveryCallout());
  loop.advance(0.1);
  EXPECT_FALSE(animator.showsRecoveryCallout());
}

TEST_F(HeroAnimations, NeitherFlashNorFormWhereTheRulesSayNo) {
  struct Case {
    const char* name;
    std::vector<LiveHeroObservationKey> keys;
    bool flashes;
    bool recovers;
  };
  const std::vector<Case> cases{
      {"a change of reason alone",
       {key("neutral", "running", "s1", "idle"), key("neutral", "running", "s1", "x")},
       false,
       false},
      {"a new session", {key("digital_distraction", "running", "s1"), key("focused", "running", "s2")}, false, false},
      {"the first key", {key("digital_distraction")}, false, false},
      {"neutral back to focus", {key("focused"), key("neutral"), key("focused")}, true, false},
      {"away while paused to focus while running", {key("away", "paused"), key("focused")}, true, false},
      {"a pause of a focused session", {key("focused"), key("focused", "paused")}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock caseClock;
    ManualLoop caseLoop{caseClock};
    int flashes = 0;
    LiveHeroAnimator caseAnimator(
        caseLoop, false, [](bool) { return HomeStatePresentation::focusedPresentation(); },
        [&](V value, Motion animation) {
          if (value == V::flashOpacity && animation == kRise) ++flashes;
        });
    for (const LiveHeroObservationKey& k : c.keys) caseAnimator.handleLiveHeroChange(k);
    EXPECT_EQ(flashes > 0, c.flashes);
    EXPECT_EQ(caseAnimator.showsRecoveryCallout(), c.recovers);
  }
}

TEST_F(HeroAnimations, PulsesOnlyWhileRunningAPresentationThatPulses) {
  change(key("digital_distraction"));
  EXPECT_TRUE(animator.pulseActive());
  change(key("digital_distraction", "paused"));
  EXPECT_FALSE(animator.pulseActive());
  change(key("focused"));
  EXPECT_FALSE(animator.pulseActive());
}

TEST_F(HeroAnimations, LeavingTheScreenCancelsBothTasksAndNothingChangesAfterwards) {
  change(key("digital_distraction"));
  change(key("focused"));
  ASSERT_TRUE(animator.hasFlashTask());
  ASSERT_TRUE(animator.showsRecoveryCallout());
  take();
  animator.cancel();
  EXPECT_FALSE(animator.hasFlashTask());
  EXPECT_FALSE(animator.hasRecoveryDismissTask());
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(5);
  EXPECT_TRUE(take().empty());
  // The values keep what they were when the screen went.
  EXPECT_TRUE(animator.showsRecoveryCallout());
  EXPECT_DOUBLE_EQ(animator.flashOpacity(), 0.07);
}

TEST(HeroFlash, RisesToElevenHundredthsInTheDarkScheme) {
  FakeClock clock;
  ManualLoop loop{clock};
  LiveHeroAnimator animator(loop, true, [](bool) { return HomeStatePresentation::focusedPresentation(); });
  animator.handleLiveHeroChange(key("neutral"));
  animator.handleLiveHeroChange(key("focused"));
  EXPECT_DOUBLE_EQ(animator.flashOpacity(), LiveHeroAnimator::kFlashOpacityDark);
  EXPECT_EQ(animator.flashTint(), NamedColor::green);
}

}  // namespace
}  // namespace lanternmoss::test
