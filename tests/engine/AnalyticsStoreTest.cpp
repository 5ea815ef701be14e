// The analytics over sessions written to and read back from a real database file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AnalyticsBuilder.hpp"
#include "platform/Uuid.hpp"
#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;
using S = SessionState;

StateSegmentReplacement stretch(S state, const char* start, const char* end, std::string reason,
                                DerivedStatePayload payload = {}) {
  return {state, iso(start), iso(end), std::move(reason), std::move(payload)};
}

template <class Stat>
std::vector<std::pair<std::string, double>> storedSecondsOf(const std::vector<Stat>& stats) {
  std::vector<std::pair<std::string, double>> out;
  for (const Stat& stat : stats) out.emplace_back(stat.name, stat.seconds);
  return out;
}
using Seconds = std::vector<std::pair<std::string, double>>;

// Three sessions around the Monday week of 2024-03-25 in Berlin, whose Sunday loses an hour:
//  A  Sat 22:00 - Sun 04:00: Xcode, a video site in Safari across midnight, Xcode across the
//     skipped hour, then idle;
//  B  Wed 09:00 - 10:00: camera set-up, Notes, the phone, an attention check, Notes again;
//  C  Sun 24th 23:30 - Mon 01:00, paused: "Books" then "books", straddling the week's start.
class AnalyticsFromTheStore : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<BucketStore>((folder.path() / "Lanternmoss.sqlite").string(), clock);

    a = start("2024-03-30T22:00:00+01:00");
    store->replaceStateSegments(
        a, {stretch(S::focused, "2024-03-30T22:00:00+01:00", "2024-03-30T23:30:00+01:00", "productive_match",
                    appPayload("Xcode", "com.apple.dt.Xcode")),
            stretch(S::digitalDistraction, "2024-03-30T23:30:00+01:00", "2024-03-31T00:30:00+01:00",
                    "distracting_domain", domainPayload("video.example")),
            stretch(S::focused, "2024-03-31T00:30:00+01:00", "2024-03-31T03:30:00+02:00", "productive_match",
                    appPayload("Xcode", "com.apple.dt.Xcode")),
            stretch(S::away, "2024-03-31T03:30:00+02:00", "2024-03-31T04:00:00+02:00", "idle_afk")});
    frontmost(a, "2024-03-30T22:00:00+01:00", "com.apple.dt.Xcode", "Xcode");
    frontmost(a, "2024-03-30T23:30:00+01:00", "com.apple.Safari", "Safari");
    store->appendEvent(BucketID::rawBrowserDomain, a, iso("2024-03-30T23:30:00+01:00"),
                       BrowserDomainEventPayload{"Safari", "video.example", "https", std::nullopt});
    frontmost(a, "2024-03-31T00:30:00+01:00", "com.apple.dt.Xcode", "Xcode");
    store->stopSession(a, "manual", iso("2024-03-31T04:00:00+02:00"));

    b = start("2024-03-27T09:00:00+01:00");
    store->replaceStateSegments(
        b, {stretch(S::unknown, "2024-03-27T09:00:00+01:00", "2024-03-27T09:01:00+01:00", "camera_warmup"),
            stretch(S::focused, "2024-03-27T09:01:00+01:00", "2024-03-27T09:31:00+01:00", "productive_match",
                    appPayload("Notes", "com.apple.Notes")),
            stretch(S::phoneDistraction, "2024-03-27T09:31:00+01:00", "2024-03-27T09:41:00+01:00", "phone_visible",
                    sourcePayload("Phone visible")),
            stretch(S::attentionRequired, "2024-03-27T09:41:00+01:00", "2024-03-27T09:46:00+01:00",
                    "hard_mode_attention_required"),
            stretch(S::focused, "2024-03-27T09:46:00+01:00", "2024-03-27T10:00:00+01:00", "productive_match",
                    appPayload("Notes", "com.apple.Notes"))});
    store->pauseSession(b, "auto_pause_phone_visible", iso("2024-03-27T09:41:00+01:00"));
    store->resumeSession(b, iso("2024-03-27T09:41:30+01:00"), "manual");
    store->stopSession(b, "manual", iso("2024-03-27T10:00:00+01:00"));

    c = start("2024-03-24T23:30:00+01:00");
    store->replaceStateSegments(c, {stretch(S::focused, "2024-03-24T23:30:00+01:00", "2024-03-25T00:30:00+01:00",
                                            "productive_match", appPayload("Books", std::nullopt)),
                                    stretch(S::focused, "2024-03-25T00:30:00+01:00", "2024-03-25T01:00:00+01:00",
                                            "productive_match", appPayload("books", std::nullopt))});
    store->pauseSession(c, "manual", iso("2024-03-25T01:00:00+01:00"));
  }

  std::string start(const char* at) {
    return store
        ->createSession(SamplingMode::standard, std::nullopt, false, FocusScoringMode::permissive,
                        FocusSessionMode::screenFocus, true, true, SessionOrigin::manual, "manual", iso(at))
        .session.id;
  }
  void frontmost(const std::string& session, const char* at, const char* bundleID, const char* name) {
    store->appendEvent(BucketID::rawFrontmostApp, session, iso(at),
                       FrontmostAppEventPayload{bundleID, name, 42, std::nullopt});
  }

  // What the coordinator hands the builder for one period.
  AnalyticsPeriodSnapshot periodSnapshot(const AnalyticsCalendar& calendar, AnalyticsPeriod period, Date reference,
                                         Date now) {
    const DateInterval interval = AB::periodInterval(period, reference, calendar);
    const PeriodRecords records = store->periodRecords(interval.start, interval.end);
    return AB::buildPeriodSnapshot(period, reference, records.sessions, records.segments, records.appEvents,
                                   records.browserEvents, calendar, now);
  }

  std::vector<SessionSnapshot> sessionSnapshots() {
    const std::vector<std::string> ids{a, b, c};
    auto events = store->bucketEventsForSessions(ids);
    std::vector<SessionSnapshot> snapshots;
    for (const std::string& id : ids)
      snapshots.push_back(
          AB::buildSessionSnapshot(store->requireSession(id), store->stateSegments(id), events[id], makeUuid));
    return snapshots;
  }

  TemporaryFolder folder;
  test::FakeClock clock;
  std::unique_ptr<BucketStore> store;
  std::string a, b, c;
};

TEST_F(AnalyticsFromTheStore, WeekWithADaylightSavingChange) {
  const AnalyticsCalendar calendar(LocaleContext::make("de_DE", "Europe/Berlin"));
  const AnalyticsPeriodSnapshot week = periodSnapshot(calendar, AnalyticsPeriod::week, iso("2024-03-28T12:00:00+01:00"),
                                                      iso("2024-03-31T12:00:00+02:00"));

  EXPECT_EQ(week.title, "This Week");
  EXPECT_EQ(week.detail, "25.03.2024 - 31.03.2024");
  EXPECT_FALSE(week.canNavigateForward);
  // C counts only from Monday 00:00; A's 00:30-03:30 is two real hours.
  EXPECT_EQ(week.focusedSeconds, 5400 + 7200 + 1800 + 840 + 1800 + 1800);
  EXPECT_EQ(week.totalSeconds, 18000 + 3600 + 3600);
  EXPECT_DOUBLE_EQ(week.focusRate, 18840.0 / 25140.0);
  EXPECT_EQ(week.interruptions, 4);

  ASSERT_EQ(week.dailyBreakdowns.size(), 7u);
  const auto& days = week.dailyBreakdowns;
  EXPECT_EQ(days[6].day, iso("2024-03-31T00:00:00+01:00"));
  EXPECT_EQ(days[0], (DayBreakdownPoint{iso("2024-03-25T00:00:00+01:00"), 3600, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(days[2], (DayBreakdownPoint{iso("2024-03-27T00:00:00+01:00"), 2640, 0, 300, 600, 0, 0, 0, 60}));
  EXPECT_EQ(days[5], (DayBreakdownPoint{iso("2024-03-30T00:00:00+01:00"), 5400, 0, 0, 0, 1800, 0, 0, 0}));
  EXPECT_EQ(days[6], (DayBreakdownPoint{iso("2024-03-31T00:00:00+01:00"), 7200, 0, 0, 0, 1800, 1800, 0, 0}));
  EXPECT_DOUBLE_EQ(week.focusTrend[2].focusRate, 2640.0 / 3540.0);

  EXPECT_EQ(storedSecondsOf(week.distractionSources),
            (Seconds{{"video.example", 3600}, {"Phone visible", 600}, {"Attention required", 300}}));
  // "Books" and "books" tie: the capital comes first.
  EXPECT_EQ(storedSecondsOf(week.appSources),
            (Seconds{{"Xcode", 12600}, {"Safari", 3600}, {"Notes", 2640}, {"Books", 1800}, {"books", 1800}}));
  EXPECT_EQ(week.appSources[0].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.dt.Xcode", "Xcode"}));
  EXPECT_EQ(week.appSources[1].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"}));
  EXPECT_EQ(week.appSources[1].stateBreakdown.digital, 3600);
  EXPECT_FALSE(week.appSources[3].ruleTarget);
  EXPECT_EQ(storedSecondsOf(week.websiteSources), (Seconds{{"video.example", 3600}}));
  EXPECT_EQ(week.websiteSources[0].ruleTarget, (RuleTarget{RuleKind::domain, "video.example", "video.example"}));

  ASSERT_EQ(week.sessionUsageSnapshots.size(), 3u);
  EXPECT_EQ(week.sessionUsageSnapshots[0].session.id, a);
  EXPECT_EQ(week.sessionUsageSnapshots[1].session.id, b);
  EXPECT_EQ(week.sessionUsageSnapshots[2].session.id, c);
}

TEST_F(AnalyticsFromTheStore, SundayWeekAndSingleDaysSplitTheSameData) {
  const AnalyticsCalendar calendar(LocaleContext::make("en_US", "Europe/Berlin"));
  const Date now = iso("2024-04-01T12:00:00+02:00");
  // The week that starts on Sunday the 31st holds only A's hours after midnight.
  const AnalyticsPeriodSnapshot week = periodSnapshot(calendar, AnalyticsPeriod::week, now, now);
  EXPECT_EQ(week.title, "This Week");
  EXPECT_EQ(week.detail, "Mar 31, 2024 - Apr 6, 2024");
  EXPECT_EQ(week.totalSeconds, 1800 + 7200 + 1800);
  EXPECT_EQ(week.interruptions, 2);
  // The paused C has no end yet, so the store counts it as overlapping; it adds nothing.
  ASSERT_EQ(week.sessionUsageSnapshots.size(), 2u);
  EXPECT_EQ(week.sessionUsageSnapshots[1].session.id, c);
  EXPECT_TRUE(week.sessionUsageSnapshots[1].appSources.empty());

  const AnalyticsPeriodSnapshot saturday =
      periodSnapshot(calendar, AnalyticsPeriod::today, iso("2024-03-30T12:00:00+01:00"), now);
  EXPECT_EQ(saturday.title, "Saturday");
  EXPECT_EQ(saturday.totalSeconds, 5400 + 1800);
  EXPECT_EQ(saturday.interruptions, 1);
  EXPECT_TRUE(saturday.canNavigateForward);

  const AnalyticsPeriodSnapshot sunday =
      periodSnapshot(calendar, AnalyticsPeriod::today, iso("2024-03-31T12:00:00+02:00"), now);
  EXPECT_EQ(sunday.title, "Yesterday");
  EXPECT_EQ(sunday.focusedSeconds, 7200);
  EXPECT_EQ(storedSecondsOf(sunday.distractionSources), (Seconds{{"video.example", 1800}}));
}

TEST_F(AnalyticsFromTheStore, SessionSnapshotsAndRecords) {
  const std::vector<SessionSnapshot> snapshots = sessionSnapshots();
  const SessionSnapshot& sa = snapshots[0];
  const SessionSnapshot& sb = snapshots[1];
  const SessionSnapshot& sc = snapshots[2];

  EXPECT_EQ(sa.breakdown, (SessionBreakdown{12600, 0, 0, 0, 3600, 1800, 0, 0, 2}));
  EXPECT_EQ(sa.primarySource, "video.example");
  EXPECT_EQ(sb.breakdown, (SessionBreakdown{2640, 0, 300, 600, 0, 0, 0, 60, 2}));
  EXPECT_EQ(sb.primarySource, "Phone visible");
  EXPECT_EQ(sc.breakdown, (SessionBreakdown{5400, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(sc.primarySource);

  // The store hands lifecycle events newest first; the log keeps that order.
  std::vector<std::string> labels;
  for (const SessionEventLogEntry& entry : sb.eventLog) labels.push_back(entry.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Stop: manual", "Resume: manual", "Pause: auto pause phone visible",
                                              "Start: manual"}));

  EXPECT_EQ(AB::bestSession(snapshots)->session.id, a);
  EXPECT_EQ(AB::longestUninterruptedSession(snapshots)->session.id, c);
  EXPECT_EQ(AB::worstSession(snapshots)->session.id, a);
  const std::vector<SessionSnapshot> withoutA{sb, sc};
  EXPECT_EQ(AB::bestSession(withoutA)->session.id, c);
  EXPECT_EQ(AB::worstSession(withoutA)->session.id, b);
}

TEST_F(AnalyticsFromTheStore, StoredSegmentsArriveInOrderAndFeedTheHomeScreenRows) {
  const std::vector<StateSegmentRecord> segments = store->stateSegments(a);
  // Already in canonical order: the builder works on the store's list without a copy.
  EXPECT_EQ(AB::CanonicalSegments(segments).segments().data(), segments.data());

  const std::vector<SessionStateSourceStat> focused =
      AB::stateSourceSummaries(S::focused, segments, SessionStatus::stopped, iso("2024-04-01T00:00:00+02:00"));
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0].label, "Xcode");
  EXPECT_EQ(focused[0].seconds, 12600);
  EXPECT_EQ(focused[0].identity(), "bundle_id:com.apple.dt.Xcode");
  const std::vector<SessionStateSourceStat> away = AB::stateSourceSummaries(S::away, segments, std::nullopt, 0);
  ASSERT_EQ(away.size(), 1u);
  EXPECT_EQ(away[0].label, "Away from the computer");
  EXPECT_EQ(AB::stateSourceTitle(S::away, segments), "Away");
  EXPECT_EQ(AB::stateSourceTitle(S::unknown, store->stateSegments(b)), "Setup");

  // The selected session's own usage, over the interval it covers.
  const FocusSessionRecord session = store->requireSession(a);
  const DateInterval interval = AB::sessionInterval(session, segments, iso("2024-04-01T00:00:00+02:00"));
  EXPECT_EQ(interval, (DateInterval{iso("2024-03-30T22:00:00+01:00"), iso("2024-03-31T04:00:00+02:00")}));
  const auto slices = AB::activitySlices(
      interval, store->bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, a, false, std::nullopt),
      store->bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, a, false, std::nullopt));
  EXPECT_EQ(slices.size(), 3u);
  EXPECT_EQ(storedSecondsOf(AB::usageSources(false, segments, interval, slices)),
            (Seconds{{"Xcode", 12600}, {"Safari", 3600}}));
}

}  // namespace
}  // namespace lanternmoss
