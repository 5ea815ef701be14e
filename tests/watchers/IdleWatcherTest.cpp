#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Watchers/IdleWatcher.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeIdleTimeSource.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

class IdleWatcherWithFakeSource : public ::testing::Test {
 protected:
  test::FakeClock clock{0};
  test::ManualLoop loop{clock};
  test::FakeIdleTimeSource source{5};
  std::vector<IdleSnapshot> samples;
  std::vector<Date> sampledAt;
  std::unique_ptr<IdleWatcher> watcher = std::make_unique<IdleWatcher>(
      source, loop, clock,
      [this](const IdleSnapshot& s) {
        samples.push_back(s);
        sampledAt.push_back(clock.now());
      },
      15.0);
};

TEST_F(IdleWatcherWithFakeSource, TheSourceReadsAsWholeSecondsAndAwayFromSixtyOn) {
  struct Case {
    double seconds;
    IdleSnapshot expected;
  };
  const std::vector<Case> cases = {
      {0, {false, 0}},
      {0.5, {false, 0}},
      {-4, {false, 0}},
      {1, {false, 1}},
      {59, {false, 59}},
      {59.9, {false, 59}},
      {60, {true, 60}},
      {3600.7, {true, 3600}},
      {std::nan(""), {false, 0}},
      {1e300, {true, 9'000'000'000'000'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    source.set(c.seconds);
    samples.clear();
    watcher->sample();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0], c.expected);
  }
}

TEST_F(IdleWatcherWithFakeSource, AnotherThresholdDecidesWhenTheUserIsAway) {
  IdleWatcher strict(
      source, loop, clock, [this](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 10);
  source.set(9.99);
  strict.sample();
  source.set(10);
  strict.sample();
  EXPECT_EQ(samples, (std::vector<IdleSnapshot>{{false, 9}, {true, 10}}));
}

TEST_F(IdleWatcherWithFakeSource, ADesktopThatCannotTellGivesNoSampleUntilItCanAgain) {
  source.set(std::nullopt);
  watcher->start(3.0);
  loop.advance(6.0);
  EXPECT_TRUE(samples.empty());
  source.set(70);
  loop.advance(3.0);
  EXPECT_EQ(samples, (std::vector<IdleSnapshot>{{true, 70}}));
  EXPECT_EQ(sampledAt, (std::vector<Date>{9}));
}

TEST_F(IdleWatcherWithFakeSource, StartSamplesAtOnceAndThenAtEveryFiringChangedOrNot) {
  watcher->start(3.0);
  loop.advance(9.0);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 3, 6, 9}));
  EXPECT_EQ(samples, std::vector<IdleSnapshot>(4, IdleSnapshot{false, 5}));
}

TEST_F(IdleWatcherWithFakeSource, RestartingAtPracticallyTheSameIntervalChangesNothing) {
  watcher->start(3.0);
  watcher->start(3.0);
  watcher->start(3.0005);
  EXPECT_EQ(samples.size(), 1u);
  EXPECT_EQ(loop.pendingTimers(), 1u);
  EXPECT_EQ(watcher->sampleIntervalSeconds(), 3.0005);

  // Another sampling mode's interval: one sample now, then the new rhythm.
  loop.advance(1.0);
  watcher->start(6.0);
  loop.advance(12.0);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 1, 7, 13}));
  EXPECT_EQ(loop.pendingTimers(), 1u);
}

TEST_F(IdleWatcherWithFakeSource, StopEndsTheTimerKeepsTheIntervalAndAStartBeginsAgain) {
  watcher->start(6.0);
  watcher->stop();
  EXPECT_FALSE(watcher->isRunning());
  EXPECT_EQ(watcher->sampleIntervalSeconds(), 6.0);
  loop.advance(30.0);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0}));

  watcher->start(6.0);  // the same interval as before the stop: a new timer and a sample
  loop.advance(6.0);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 30, 36}));

  watcher.reset();  // its timer goes with it
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

// The X server's count is only asked: while the last sample said away it is asked each second,
// quietly, and the first answer below the threshold is the sample of the return.
TEST_F(IdleWatcherWithFakeSource, AReturnTheDesktopDoesNotTellIsAskedForEachSecondWhileAway) {
  watcher->start(15.0);
  source.set(70);
  loop.advance(15.0);
  ASSERT_EQ(samples.back(), (IdleSnapshot{true, 70}));
  EXPECT_TRUE(watcher->isCheckingForReturn());
  const std::size_t readsAway = source.reads();
  source.set(73);
  loop.advance(3.0);
  EXPECT_EQ(source.reads(), readsAway + 3);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15}));

  loop.advance(0.5);
  source.set(0.4);
  loop.advance(0.5);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15, 19}));
  EXPECT_EQ(samples.back(), (IdleSnapshot{false, 0}));
  EXPECT_FALSE(watcher->isCheckingForReturn());
  // Back to the interval's rhythm, and nothing asked between.
  const std::size_t readsBack = source.reads();
  loop.advance(11.0);
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15, 19, 30}));
  EXPECT_EQ(source.reads(), readsBack + 1);

  // Stopped while away, it asks no more.
  source.set(90);
  loop.advance(15.0);
  ASSERT_TRUE(watcher->isCheckingForReturn());
  watcher->stop();
  EXPECT_FALSE(watcher->isCheckingForReturn());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

// A desktop that tells the return is sampled as soon as it does while the user was away, and
// never asked in between; a return from a pause too short to be away is no sample.
TEST_F(IdleWatcherWithFakeSource, AReturnTheDesktopTellsIsSampledAtOnceWhenTheUserWasAway) {
  source.setTellsReturn(true);
  watcher->start(15.0);
  source.set(70);
  loop.advance(15.0);
  ASSERT_EQ(samples.back(), (IdleSnapshot{true, 70}));
  EXPECT_FALSE(watcher->isCheckingForReturn());
  const std::size_t readsAway = source.reads();
  loop.advance(3.3);
  EXPECT_EQ(source.reads(), readsAway);
  source.userReturns();
  loop.drain();
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15, 18.3}));
  EXPECT_EQ(samples.back(), (IdleSnapshot{false, 0}));
  const std::size_t readsBack = source.reads();
  source.set(2);
  loop.advance(2.0);
  source.userReturns();
  loop.drain();
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15, 18.3}));
  EXPECT_EQ(source.reads(), readsBack);
  // The interval's next sample, then away again and told back.
  source.set(75);
  loop.advance(10.0);
  ASSERT_EQ(sampledAt.size(), 4u);
  ASSERT_EQ(samples.back(), (IdleSnapshot{true, 75}));
  source.userReturns();
  loop.drain();
  ASSERT_EQ(sampledAt.size(), 5u);
  EXPECT_EQ(samples.back(), (IdleSnapshot{false, 0}));

  // Not while stopped, nor once gone.
  watcher->stop();
  source.set(70);
  source.userReturns();
  loop.drain();
  watcher.reset();
  source.userReturns();
  loop.drain();
  EXPECT_EQ(sampledAt.size(), 5u);
}

// Away is told at the threshold's moment, not at the first sample after it: a sample whose idle
// time would reach the threshold before the next one is followed by a look when it does. Input
// before the look makes it quiet, and the spell is followed again from that input.
TEST_F(IdleWatcherWithFakeSource, AwayIsToldWhenTheThresholdIsReachedBetweenSamples) {
  struct Case {
    const char* name;
    bool tellsReturn;
    std::vector<Date> inputs;  // moments of input after the user's last at 2
    std::vector<Date> expectedAt;
    std::vector<IdleSnapshot> expected;
  };
  const std::vector<Case> cases = {
      {"left for good",
       false,
       {},
       {0, 15, 30, 45, 60, 62, 75},
       {{false, 0}, {false, 13}, {false, 28}, {false, 43}, {false, 58}, {true, 60}, {true, 73}}},
      {"left for good, returns told",
       true,
       {},
       {0, 15, 30, 45, 60, 62, 75},
       {{false, 0}, {false, 13}, {false, 28}, {false, 43}, {false, 58}, {true, 60}, {true, 73}}},
      // Input a second before the look: it says nothing, and the next spell is followed anew.
      {"back before the threshold",
       false,
       {61},
       {0, 15, 30, 45, 60, 75},
       {{false, 0}, {false, 13}, {false, 28}, {false, 43}, {false, 58}, {false, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.set(0);
    samples.clear();
    sampledAt.clear();
    source.setTellsReturn(c.tellsReturn);
    source.followClock(clock, 2);
    watcher->start(15.0);
    for (Date input : c.inputs) {
      loop.advance(input - clock.now());
      source.followClock(clock, input);
    }
    loop.advance(75 - clock.now());
    EXPECT_EQ(sampledAt, c.expectedAt);
    EXPECT_EQ(samples, c.expected);
    watcher->stop();
    EXPECT_FALSE(watcher->isWatchingForThreshold());
    EXPECT_EQ(loop.pendingTimers(), 0u);
  }
}

// A reading a hair below the threshold is looked at again just after, not at the same instant.
TEST_F(IdleWatcherWithFakeSource, AReadingJustBelowTheThresholdIsLookedAtAgainJustAfter) {
  source.followClock(clock, -59.9999);
  watcher->start(3.0);
  loop.advance(1.0);
  EXPECT_EQ(samples, (std::vector<IdleSnapshot>{{false, 59}, {true, 60}}));
  ASSERT_EQ(sampledAt.size(), 2u);
  EXPECT_NEAR(sampledAt[1], 0.01, 1e-9);
}

// When the look could not tell (the desktop did not answer then), the told return after the
// spell still reports it: first the away sample it missed, whose idle time dates the threshold's
// moment, then the return. A return after a shorter spell reports nothing.
TEST_F(IdleWatcherWithFakeSource, AToldReturnAfterAnUnseenSpellPastTheThresholdReportsTheAbsence) {
  source.setTellsReturn(true);
  source.followClock(clock, 2);
  watcher->start(15.0);
  loop.advance(60.0);
  ASSERT_TRUE(watcher->isWatchingForThreshold());
  source.set(std::nullopt);
  loop.advance(2.0);  // the look at 62 reads nothing
  EXPECT_FALSE(watcher->isWatchingForThreshold());
  source.followClock(clock, 2);
  loop.advance(0.5);
  source.userReturns();
  loop.drain();
  EXPECT_EQ(sampledAt, (std::vector<Date>{0, 15, 30, 45, 60, 62.5, 62.5}));
  EXPECT_EQ(samples.back(), (IdleSnapshot{false, 0}));
  EXPECT_EQ(samples[samples.size() - 2], (IdleSnapshot{true, 60}));

  // Back for 40 seconds, then a pause of 30: its told end is no absence.
  loop.advance(40.0);
  source.userReturns();
  loop.advance(30.0);
  source.userReturns();
  loop.drain();
  // The interval's samples only, none of them away.
  EXPECT_EQ(std::vector<Date>(sampledAt.begin() + 7, sampledAt.end()), (std::vector<Date>{75, 90, 105, 120}));
  for (std::size_t index = 7; index < samples.size(); ++index) EXPECT_FALSE(samples[index].afk);
}

}  // namespace
}  // namespace lanternmoss
