#include <gtest/gtest.h>

#include <vector>

#include "engine/AnalyticsBuilder.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;

constexpr Date t0 = kMonday9;

TEST(AnalyticsSegments, OutOfOrderTestLooksAtStartThenId) {
  struct Case {
    const char* name;
    std::vector<StateSegmentRecord> segments;
    bool outOfOrder;
  };
  const std::vector<Case> cases{
      {"empty", {}, false},
      {"one segment", {segment(9, SessionState::focused, t0, t0 + 10)}, false},
      {"ascending starts, descending ids",
       {segment(9, SessionState::focused, t0, t0 + 10), segment(1, SessionState::neutral, t0 + 10, t0 + 20)},
       false},
      {"equal starts, ascending ids",
       {segment(1, SessionState::focused, t0, t0 + 10), segment(2, SessionState::neutral, t0, t0 + 20)},
       false},
      {"equal starts and ids",
       {segment(1, SessionState::focused, t0, t0), segment(1, SessionState::neutral, t0, t0)},
       false},
      {"equal starts, larger id first",
       {segment(2, SessionState::focused, t0, t0 + 10), segment(1, SessionState::neutral, t0, t0 + 20)},
       true},
      {"later start first",
       {segment(1, SessionState::focused, t0, t0 + 10), segment(3, SessionState::focused, t0 + 30, t0 + 40),
        segment(2, SessionState::neutral, t0 + 20, t0 + 30)},
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(AB::segmentsOutOfOrder(c.segments), c.outOfOrder) << c.name;
}

TEST(AnalyticsSegments, OrderedListIsUsedAsItIsAndOthersAreSortedStably) {
  const std::vector<StateSegmentRecord> ordered{segment(1, SessionState::focused, t0, t0 + 10),
                                                segment(2, SessionState::neutral, t0 + 10, t0 + 20)};
  const AB::CanonicalSegments unchanged(ordered);
  EXPECT_EQ(unchanged.segments().data(), ordered.data());

  // Two entries with the same start and id keep their relative order (told apart by reason).
  const std::vector<StateSegmentRecord> shuffled{
      segment(7, SessionState::away, t0 + 50, t0 + 60), segment(4, SessionState::focused, t0, t0 + 10, "first"),
      segment(3, SessionState::neutral, t0, t0 + 5), segment(4, SessionState::focused, t0, t0 + 10, "second")};
  const AB::CanonicalSegments sorted(shuffled);
  ASSERT_EQ(sorted.segments().size(), 4u);
  EXPECT_EQ(sorted.segments()[0].id, 3);
  EXPECT_EQ(sorted.segments()[1].reason, "first");
  EXPECT_EQ(sorted.segments()[2].reason, "second");
  EXPECT_EQ(sorted.segments()[3].id, 7);
}

TEST(AnalyticsSegments, DurationsUseStoredEndsAndNeverGoNegative) {
  const std::vector<StateSegmentRecord> segments{segment(1, SessionState::focused, t0, t0 + 90.5),
                                                 segment(2, SessionState::neutral, t0 + 100, t0 + 100),
                                                 segment(3, SessionState::away, t0 + 200, t0 + 150)};
  const std::vector<AB::SegmentSeconds> durations = AB::segmentDurations(segments);
  ASSERT_EQ(durations.size(), 3u);
  EXPECT_EQ(durations[0].segment, &segments[0]);
  EXPECT_DOUBLE_EQ(durations[0].seconds, 90.5);
  EXPECT_EQ(durations[1].seconds, 0);
  EXPECT_EQ(durations[2].seconds, 0);
}

TEST(AnalyticsSegments, SessionIntervalRunsToTheLatestKnownEnd) {
  struct Case {
    const char* name;
    FocusSessionRecord session;
    std::vector<StateSegmentRecord> segments;
    Date now;
    DateInterval expected;
  };
  FocusSessionRecord runningUpdatedLater = sessionRecord("A", t0, std::nullopt, SessionStatus::running);
  runningUpdatedLater.updatedAt = t0 + 900;
  FocusSessionRecord pausedUpdated = sessionRecord("A", t0, std::nullopt, SessionStatus::paused);
  pausedUpdated.updatedAt = t0 + 300;
  const std::vector<Case> cases{
      {"stopped, ended before the last segment's end",
       sessionRecord("A", t0, t0 + 100),
       {segment(1, SessionState::focused, t0, t0 + 60), segment(2, SessionState::focused, t0 + 60, t0 + 160)},
       t0 + 5000,
       {t0, t0 + 160}},
      {"stopped, ended after its segments",
       sessionRecord("A", t0, t0 + 400),
       {segment(1, SessionState::focused, t0, t0 + 60)},
       t0 + 5000,
       {t0, t0 + 400}},
      {"running without segments",
       sessionRecord("A", t0, std::nullopt, SessionStatus::running),
       {},
       t0 + 50,
       {t0, t0 + 50}},
      {"running, updated after now", runningUpdatedLater, {}, t0 + 50, {t0, t0 + 900}},
      {"paused: now does not count", pausedUpdated, {}, t0 + 5000, {t0, t0 + 300}},
      {"ends before its start", sessionRecord("A", t0, t0 - 100), {}, t0 + 5000, {t0, t0}},
      {"last segment as passed, not the latest",
       sessionRecord("A", t0, t0 + 10),
       {segment(2, SessionState::focused, t0 + 60, t0 + 500), segment(1, SessionState::focused, t0, t0 + 60)},
       t0 + 5000,
       {t0, t0 + 60}},
  };
  for (const Case& c : cases) EXPECT_EQ(AB::sessionInterval(c.session, c.segments, c.now), c.expected) << c.name;
}

}  // namespace
}  // namespace lanternmoss
