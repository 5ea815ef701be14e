#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AnalyticsBuilder.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;
using S = SessionState;
using P = AnalyticsPeriod;

// Clocks in Berlin jump from 02:00 to 03:00 on Sunday 2024-03-31 and fall back from 03:00 to
// 02:00 on Sunday 2024-10-27. en_US weeks start on Sunday, de_DE weeks on Monday.
const LocaleContext kEnglishBerlin = LocaleContext::make("en_US", "Europe/Berlin");
const LocaleContext kGermanBerlin = LocaleContext::make("de_DE", "Europe/Berlin");

TEST(AnalyticsPeriodCalendar, PeriodsFollowTheLocaleCalendarAcrossDaylightSavingChanges) {
  const AnalyticsCalendar english(kEnglishBerlin);
  const AnalyticsCalendar german(kGermanBerlin);
  struct Case {
    const char* name;
    const AnalyticsCalendar& calendar;
    AnalyticsPeriod period;
    const char* date;
    const char* start;
    const char* end;
  };
  const std::vector<Case> cases{
      {"23-hour day", german, P::today, "2024-03-31T12:00:00+02:00", "2024-03-31T00:00:00+01:00",
       "2024-04-01T00:00:00+02:00"},
      {"25-hour day", german, P::today, "2024-10-27T23:59:00+01:00", "2024-10-27T00:00:00+02:00",
       "2024-10-28T00:00:00+01:00"},
      {"Monday week with the change", german, P::week, "2024-03-31T12:00:00+02:00", "2024-03-25T00:00:00+01:00",
       "2024-04-01T00:00:00+02:00"},
      {"Monday week from its first moment", german, P::week, "2024-03-25T00:00:00+01:00", "2024-03-25T00:00:00+01:00",
       "2024-04-01T00:00:00+02:00"},
      {"Sunday week starting on the change", english, P::week, "2024-03-31T12:00:00+02:00", "2024-03-31T00:00:00+01:00",
       "2024-04-07T00:00:00+02:00"},
      {"Sunday week before the change", english, P::week, "2024-03-30T23:59:00+01:00", "2024-03-24T00:00:00+01:00",
       "2024-03-31T00:00:00+01:00"},
      {"month with the change", german, P::month, "2024-03-15T10:00:00+01:00", "2024-03-01T00:00:00+01:00",
       "2024-04-01T00:00:00+02:00"},
      {"leap February", english, P::month, "2024-02-29T23:30:00+01:00", "2024-02-01T00:00:00+01:00",
       "2024-03-01T00:00:00+01:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AB::periodInterval(c.period, iso(c.date), c.calendar), (DateInterval{iso(c.start), iso(c.end)}))
        << c.name;
    EXPECT_EQ(AB::periodStart(c.period, iso(c.date), c.calendar), iso(c.start)) << c.name;
  }
  EXPECT_EQ(AB::periodInterval(P::week, iso("2024-03-31T12:00:00+02:00"), german).duration(), 7 * 86400 - 3600);
}

TEST(AnalyticsPeriodCalendar, DaysAreCalendarDaysNotMultiplesOf86400Seconds) {
  const AnalyticsCalendar german(kGermanBerlin);
  const DateInterval week = AB::periodInterval(P::week, iso("2024-03-27T08:00:00+01:00"), german);
  const std::vector<Date> days = AB::daysInInterval(week, german);
  const std::vector<Date> expected{iso("2024-03-25T00:00:00+01:00"), iso("2024-03-26T00:00:00+01:00"),
                                   iso("2024-03-27T00:00:00+01:00"), iso("2024-03-28T00:00:00+01:00"),
                                   iso("2024-03-29T00:00:00+01:00"), iso("2024-03-30T00:00:00+01:00"),
                                   iso("2024-03-31T00:00:00+01:00")};
  EXPECT_EQ(days, expected);

  const DateInterval october = AB::periodInterval(P::month, iso("2024-10-10T08:00:00+02:00"), german);
  const std::vector<Date> octoberDays = AB::daysInInterval(october, german);
  ASSERT_EQ(octoberDays.size(), 31u);
  EXPECT_EQ(octoberDays[27], iso("2024-10-28T00:00:00+01:00"));
  // An interval starting mid-day still lists the day it starts in.
  EXPECT_EQ(AB::daysInInterval({iso("2024-10-27T22:00:00+01:00"), iso("2024-10-28T00:00:01+01:00")}, german),
            (std::vector<Date>{iso("2024-10-27T00:00:00+02:00"), iso("2024-10-28T00:00:00+01:00")}));
}

TEST(AnalyticsPeriodCalendar, TitlesAndDetailsAreLocalized) {
  const AnalyticsCalendar english(kEnglishBerlin);
  const AnalyticsCalendar german(kGermanBerlin);
  const Date now = iso("2024-03-31T10:00:00+02:00");  // a Sunday
  struct Case {
    const char* name;
    const AnalyticsCalendar& calendar;
    AnalyticsPeriod period;
    const char* reference;
    std::string title;
    std::string detail;
  };
  const std::vector<Case> cases{
      {"today", english, P::today, "2024-03-31T23:30:00+02:00", "Today", "Mar 31, 2024"},
      {"yesterday, across the change", english, P::today, "2024-03-30T00:10:00+01:00", "Yesterday", "Mar 30, 2024"},
      {"older day", english, P::today, "2024-03-29T12:00:00+01:00", "Friday", "Mar 29, 2024"},
      {"older day in German", german, P::today, "2024-03-29T12:00:00+01:00", "Freitag", "29.03.2024"},
      {"this Monday week", german, P::week, "2024-03-25T09:00:00+01:00", "This Week", "25.03.2024 - 31.03.2024"},
      {"this Sunday week", english, P::week, "2024-04-06T09:00:00+02:00", "This Week", "Mar 31, 2024 - Apr 6, 2024"},
      {"previous Sunday week", english, P::week, "2024-03-30T09:00:00+01:00", "Week of Mar 24, 2024",
       "Mar 24, 2024 - Mar 30, 2024"},
      {"month", english, P::month, "2024-03-02T09:00:00+01:00", "March 2024", "Mar 1, 2024 - Mar 31, 2024"},
      {"month in German", german, P::month, "2024-02-02T09:00:00+01:00", "Februar 2024", "01.02.2024 - 29.02.2024"},
  };
  for (const Case& c : cases) {
    const DateInterval interval = AB::periodInterval(c.period, iso(c.reference), c.calendar);
    EXPECT_EQ(AB::periodTitle(c.period, iso(c.reference), interval, c.calendar, now), c.title) << c.name;
    EXPECT_EQ(AB::periodDetail(c.period, interval, c.calendar), c.detail) << c.name;
  }
}

TEST(AnalyticsPeriodCalendar, ComparingPeriodStarts) {
  const AnalyticsCalendar german(kGermanBerlin);
  const auto earlier = [](Date a, Date b) { return a < b; };
  const auto same = [](Date a, Date b) { return a == b; };
  const Date sunday = iso("2024-03-31T23:00:00+02:00");
  EXPECT_TRUE(AB::comparePeriodStarts(P::week, iso("2024-03-25T00:00:00+01:00"), german, sunday, same));
  EXPECT_FALSE(AB::comparePeriodStarts(P::week, iso("2024-03-25T00:00:00+01:00"), german, sunday, earlier));
  EXPECT_TRUE(AB::comparePeriodStarts(P::week, iso("2024-03-24T23:59:59+01:00"), german, sunday, earlier));
  EXPECT_TRUE(AB::comparePeriodStarts(P::month, iso("2024-02-29T12:00:00+01:00"), german, sunday, earlier));
  EXPECT_FALSE(AB::comparePeriodStarts(P::today, sunday, german, sunday, earlier));
}

TEST(AnalyticsPeriodCalendar, MovesByCalendarUnitsKeepingTheWallClockTime) {
  const AnalyticsCalendar german(kGermanBerlin);
  struct Case {
    AnalyticsPeriod unit;
    const char* from;
    int amount;
    const char* to;
  };
  const std::vector<Case> cases = {
      {P::today, "2024-03-31T12:00:00+02:00", -1, "2024-03-30T12:00:00+01:00"},  // across the spring change
      {P::week, "2024-01-03T09:00:00+01:00", -1, "2023-12-27T09:00:00+01:00"},   // into the previous year
      {P::week, "2024-03-27T09:00:00+01:00", 1, "2024-04-03T09:00:00+02:00"},
      {P::month, "2024-03-31T10:00:00+02:00", -1, "2024-02-29T10:00:00+01:00"},  // the month end is pinned
      {P::month, "2024-01-15T10:00:00+01:00", -1, "2023-12-15T10:00:00+01:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(german.adding(c.unit, iso(c.from), c.amount), iso(c.to)) << c.from;
}

// ---- period snapshot ----------------------------------------------------------------------------

class AnalyticsPeriodSnapshotInBerlin : public ::testing::Test {
 protected:
  AnalyticsPeriodSnapshot build(AnalyticsPeriod period, Date reference, Date now) {
    return AB::buildPeriodSnapshot(period, reference, sessions, segments, appEvents, browserEvents, calendar, now);
  }
  void add(FocusSessionRecord session, std::vector<StateSegmentRecord> sessionSegments) {
    for (StateSegmentRecord& s : sessionSegments) s.sessionID = session.id;
    segments[session.id] = std::move(sessionSegments);
    sessions.push_back(std::move(session));
  }

  AnalyticsCalendar calendar{kGermanBerlin};
  std::vector<FocusSessionRecord> sessions;
  AB::SegmentsBySession segments;
  AB::FrontmostAppEventsBySession appEvents;
  AB::BrowserDomainEventsBySession browserEvents;
};

TEST_F(AnalyticsPeriodSnapshotInBerlin, NoSessionsGiveZerosAndOneEmptyPointPerDay) {
  const Date now = iso("2024-03-27T12:00:00+01:00");
  const AnalyticsPeriodSnapshot week = build(P::week, now, now);
  EXPECT_EQ(week.period, P::week);
  EXPECT_EQ(week.title, "This Week");
  EXPECT_EQ(week.detail, "25.03.2024 - 31.03.2024");
  EXPECT_EQ(week.focusedSeconds, 0);
  EXPECT_EQ(week.totalSeconds, 0);
  EXPECT_EQ(week.focusRate, 0);
  EXPECT_EQ(week.interruptions, 0);
  ASSERT_EQ(week.focusTrend.size(), 7u);
  ASSERT_EQ(week.dailyBreakdowns.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(week.focusTrend[i], (DayFocusTrendPoint{week.dailyBreakdowns[i].day, 0, 0}));
    EXPECT_EQ(week.dailyBreakdowns[i], (DayBreakdownPoint{week.focusTrend[i].day}));
  }
  EXPECT_TRUE(week.appSources.empty());
  EXPECT_TRUE(week.websiteSources.empty());
  EXPECT_TRUE(week.distractionSources.empty());
  EXPECT_TRUE(week.sessionUsageSnapshots.empty());
  EXPECT_TRUE(week.canNavigateBackward);
  EXPECT_FALSE(week.canNavigateForward);

  const AnalyticsPeriodSnapshot previous = build(P::week, iso("2024-03-20T12:00:00+01:00"), now);
  EXPECT_EQ(previous.title, "Week of 18.03.2024");
  EXPECT_TRUE(previous.canNavigateForward);
}

TEST_F(AnalyticsPeriodSnapshotInBerlin, SegmentsAreClippedToThePeriodAndSplitIntoCalendarDays) {
  // A week with the spring change: the Saturday-to-Sunday segment spans the skipped hour.
  add(sessionRecord("A", iso("2024-03-24T23:00:00+01:00"), iso("2024-03-31T04:00:00+02:00")),
      {segment(1, S::focused, iso("2024-03-24T23:00:00+01:00"), iso("2024-03-25T00:30:00+01:00")),
       segment(2, S::digitalDistraction, iso("2024-03-26T23:30:00+01:00"), iso("2024-03-27T00:30:00+01:00"),
               "distracting_app", sourcePayload("Steam")),
       segment(3, S::unknown, iso("2024-03-27T08:00:00+01:00"), iso("2024-03-27T08:10:00+01:00"), "camera_warmup"),
       segment(4, S::focused, iso("2024-03-30T23:00:00+01:00"), iso("2024-03-31T04:00:00+02:00"))});
  const Date now = iso("2024-03-31T12:00:00+02:00");
  const AnalyticsPeriodSnapshot week = build(P::week, now, now);

  EXPECT_EQ(week.focusedSeconds, 1800 + 14400);
  EXPECT_EQ(week.totalSeconds, 1800 + 3600 + 600 + 14400);
  EXPECT_DOUBLE_EQ(week.focusRate, (1800.0 + 14400) / (1800 + 3600 + 14400));
  EXPECT_EQ(week.interruptions, 1);
  ASSERT_EQ(week.dailyBreakdowns.size(), 7u);
  const auto& d = week.dailyBreakdowns;
  EXPECT_EQ(d[0].focused, 1800) << "only the part inside the week";
  EXPECT_EQ(d[1].digital, 1800);
  EXPECT_EQ(d[2].digital, 1800);
  EXPECT_EQ(d[2].setup, 600);
  EXPECT_EQ(d[2].unknown, 0);
  EXPECT_EQ(d[5].focused, 3600);
  EXPECT_EQ(d[6].focused, 10800) << "00:00 to 04:00 on the day the clocks jump is three hours";
  EXPECT_EQ(week.focusTrend[2], (DayFocusTrendPoint{d[2].day, 0, 0}));
  EXPECT_EQ(week.focusTrend[6], (DayFocusTrendPoint{d[6].day, 1, 10800}));
  EXPECT_EQ(week.distractionSources, (std::vector<DistractionSourceStat>{{"Steam", 3600}}));

  // The same midnight-crossing segment seen from a single day counts only that day's part.
  const AnalyticsPeriodSnapshot wednesday = build(P::today, iso("2024-03-27T12:00:00+01:00"), now);
  EXPECT_EQ(wednesday.title, "Mittwoch");
  EXPECT_EQ(wednesday.totalSeconds, 1800 + 600);
  EXPECT_EQ(wednesday.focusRate, 0);
  ASSERT_EQ(wednesday.dailyBreakdowns.size(), 1u);
  EXPECT_EQ(wednesday.dailyBreakdowns[0].digital, 1800);
}

TEST_F(AnalyticsPeriodSnapshotInBerlin, InterruptionsCountOnlySegmentsThatOverlapThePeriod) {
  const Date day = iso("2024-03-27T00:00:00+01:00");
  add(sessionRecord("A", day - 600, day + 900),
      {segment(1, S::digitalDistraction, day - 600, day - 300, "distracting_app", sourcePayload("Steam")),
       segment(2, S::focused, day - 300, day, "productive_match"),
       segment(3, S::digitalDistraction, day, day + 300, "distracting_app", sourcePayload("Steam")),
       // Zero length: it does not overlap the day, so the run goes on.
       segment(4, S::focused, day + 300, day + 300, "productive_match"),
       segment(5, S::digitalDistraction, day + 300, day + 600, "distracting_app", sourcePayload("Steam")),
       segment(6, S::away, day + 600, day + 900, "idle_afk")});
  add(sessionRecord("B", day + 1000, day + 1100),
      {segment(8, S::phoneDistraction, day + 1000, day + 1100, "phone_visible")});
  const AnalyticsPeriodSnapshot today = build(P::today, day + 60, day + 60);
  EXPECT_EQ(today.interruptions, 3);
  EXPECT_EQ(AB::interruptionsInInterval(segments["A"], {day, day + 86400}), 2);
  EXPECT_EQ(AB::sessionBreakdown(segments["A"], SessionStatus::stopped, day).interruptions, 4);
  EXPECT_EQ(today.distractionSources, (std::vector<DistractionSourceStat>{{"Steam", 600}, {"Phone visible", 100}}));
}

TEST_F(AnalyticsPeriodSnapshotInBerlin, SessionsAreListedNewestFirstWithTheirOwnUsage) {
  const Date day = iso("2024-03-27T09:00:00+01:00");
  add(sessionRecord("a-older", day, day + 600),
      {segment(1, S::focused, day, day + 600, "productive_match", appPayload("Xcode", "com.apple.dt.Xcode"))});
  add(sessionRecord("B-same-start", day + 3600, day + 4200),
      {segment(2, S::focused, day + 3600, day + 4200, "productive_match", appPayload("Xcode", "com.apple.dt.Xcode"))});
  add(sessionRecord("b-same-start", day + 3600, day + 3900),
      {segment(3, S::digitalDistraction, day + 3600, day + 3900, "distracting_domain", domainPayload("news.example"))});
  // A session without segments or events still gets its (empty) usage entry.
  add(sessionRecord("C-empty", day - 7200, day - 7000), {});
  appEvents["a-older"] = {appEvent(1, day, "com.apple.dt.Xcode", "Xcode"),
                          appEvent(2, day + 300, "com.apple.Safari", "Safari")};
  browserEvents["a-older"] = {pageEvent(3, day + 300, "docs.example")};

  const AnalyticsPeriodSnapshot today = build(P::today, day, day);
  std::vector<std::string> order;
  for (const SessionUsageSnapshot& usage : today.sessionUsageSnapshots) order.push_back(usage.session.id);
  EXPECT_EQ(order, (std::vector<std::string>{"b-same-start", "B-same-start", "a-older", "C-empty"}));
  const SessionUsageSnapshot& older = today.sessionUsageSnapshots[2];
  EXPECT_EQ(older.appSources.size(), 2u);
  ASSERT_EQ(older.websiteSources.size(), 1u);
  EXPECT_EQ(older.websiteSources[0].name, "docs.example");
  EXPECT_TRUE(today.sessionUsageSnapshots[3].appSources.empty());

  // Safari: 300 s seen in a-older (no target: the segment classified Xcode) and the 300 s
  // that b-same-start's payload names with its bundle identifier.
  ASSERT_EQ(today.appSources.size(), 2u);
  EXPECT_EQ(today.appSources[0].name, "Xcode");
  EXPECT_EQ(today.appSources[0].seconds, 900);
  EXPECT_EQ(today.appSources[0].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.dt.Xcode", "Xcode"}));
  EXPECT_EQ(today.appSources[1].name, "Safari");
  EXPECT_EQ(today.appSources[1].seconds, 600);
  EXPECT_EQ(today.appSources[1].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"}));
  ASSERT_EQ(today.websiteSources.size(), 2u);
  EXPECT_EQ(today.websiteSources[0].name, "docs.example");
  EXPECT_EQ(today.websiteSources[1].name, "news.example");
}

// ---- records ------------------------------------------------------------------------------------

SessionSnapshot snapshot(std::string id, Date start, SessionBreakdown breakdown) {
  return {sessionRecord(std::move(id), start, start + 1), breakdown, std::nullopt, {}};
}

SessionBreakdown breakdown(double focused, double distracted, std::int64_t interruptions, double setup = 0,
                           double neutral = 0) {
  SessionBreakdown b;
  b.focused = focused;
  b.digital = distracted;
  b.neutral = neutral;
  b.setup = setup;
  b.interruptions = interruptions;
  return b;
}

TEST(AnalyticsRecords, EachRecordAppliesItsKeysInOrder) {
  using Pick = std::optional<SessionSnapshot> (*)(std::span<const SessionSnapshot>);
  struct Case {
    const char* name;
    Pick pick;
    std::vector<SessionSnapshot> snapshots;
    std::optional<std::string> chosen;
  };
  const Date t = 1714986000;
  // 51 distraction seconds and no digital time; its focus rate (0) equals A's.
  SessionBreakdown awayPhoneAttention = breakdown(0, 0, 0);
  awayPhoneAttention.away = 17;
  awayPhoneAttention.phone = 17;
  awayPhoneAttention.attention = 17;
  const std::vector<Case> cases{
      {"best: nothing focused", AB::bestSession, {snapshot("A", t, breakdown(0, 100, 0))}, std::nullopt},
      {"best: more focus wins",
       AB::bestSession,
       {snapshot("A", t, breakdown(100, 0, 0)), snapshot("B", t, breakdown(200, 500, 9))},
       "B"},
      {"best: equal focus, higher rate",
       AB::bestSession,
       {snapshot("A", t, breakdown(100, 50, 0)), snapshot("B", t, breakdown(100, 10, 3))},
       "B"},
      {"best: equal rate, fewer interruptions",
       AB::bestSession,
       {snapshot("A", t, breakdown(100, 10, 2)), snapshot("B", t, breakdown(100, 10, 1))},
       "B"},
      {"best: then more time (setup counts)",
       AB::bestSession,
       {snapshot("A", t, breakdown(100, 10, 1, 5)), snapshot("B", t, breakdown(100, 10, 1))},
       "A"},
      {"best: then later start",
       AB::bestSession,
       {snapshot("A", t + 1, breakdown(100, 10, 1)), snapshot("B", t, breakdown(100, 10, 1))},
       "A"},
      {"best: then greater id in plain text order",
       AB::bestSession,
       {snapshot("b", t, breakdown(100, 10, 1)), snapshot("B", t, breakdown(100, 10, 1))},
       "b"},
      {"best: all equal keeps the earlier",
       AB::bestSession,
       {snapshot("A", t, breakdown(100, 10, 1)), snapshot("A", t, breakdown(100, 10, 1))},
       "A"},
      {"longest: interrupted sessions never count",
       AB::longestUninterruptedSession,
       {snapshot("A", t, breakdown(1000, 0, 1)), snapshot("B", t, breakdown(10, 0, 0))},
       "B"},
      {"longest: none uninterrupted",
       AB::longestUninterruptedSession,
       {snapshot("A", t, breakdown(1000, 0, 1))},
       std::nullopt},
      {"longest: equal focus, higher rate",
       AB::longestUninterruptedSession,
       {snapshot("A", t, breakdown(100, 0, 0, 0, 50)), snapshot("B", t, breakdown(100, 0, 0, 0, 10))},
       "B"},
      {"longest: equal rate, more time",
       AB::longestUninterruptedSession,
       {snapshot("A", t + 5, breakdown(100, 0, 0)), snapshot("B", t, breakdown(100, 0, 0, 30))},
       "B"},
      {"longest: then later start",
       AB::longestUninterruptedSession,
       {snapshot("A", t, breakdown(100, 0, 0)), snapshot("B", t + 1, breakdown(100, 0, 0))},
       "B"},
      {"longest: then greater id in plain text order",
       AB::longestUninterruptedSession,
       {snapshot("B", t, breakdown(100, 0, 0)), snapshot("b", t, breakdown(100, 0, 0))},
       "b"},
      {"worst: most distraction even at a higher rate",
       AB::worstSession,
       {snapshot("A", t, breakdown(10, 50, 0)), snapshot("B", t, breakdown(1000, 60, 0))},
       "B"},
      {"worst: equal distraction, lower rate",
       AB::worstSession,
       {snapshot("A", t, breakdown(10, 50, 0)), snapshot("B", t, breakdown(5, 50, 0))},
       "B"},
      {"worst: equal rate, more interruptions",
       AB::worstSession,
       {snapshot("A", t, breakdown(10, 50, 4)), snapshot("B", t, breakdown(10, 50, 3))},
       "A"},
      {"worst: more interruptions outweigh more time",
       AB::worstSession,
       {snapshot("A", t, breakdown(10, 50, 3, 900)), snapshot("B", t, breakdown(10, 50, 4))},
       "B"},
      {"worst: then more time (setup counts)",
       AB::worstSession,
       {snapshot("A", t, breakdown(10, 50, 3)), snapshot("B", t, breakdown(10, 50, 3, 5))},
       "B"},
      {"worst: then later start",
       AB::worstSession,
       {snapshot("B", t, breakdown(10, 50, 3)), snapshot("A", t + 1, breakdown(10, 50, 3))},
       "A"},
      {"worst: then greater id in plain text order",
       AB::worstSession,
       {snapshot("B", t, breakdown(10, 50, 3)), snapshot("b", t, breakdown(10, 50, 3))},
       "b"},
      {"worst: away, phone and attention time are distraction too",
       AB::worstSession,
       {snapshot("A", t, breakdown(0, 50, 0)), snapshot("B", t, awayPhoneAttention)},
       "B"},
      {"worst: no tracked time is never worst",
       AB::worstSession,
       {snapshot("A", t, breakdown(0, 0, 0, 300))},
       std::nullopt},
      {"worst: neutral time alone is a candidate",
       AB::worstSession,
       {snapshot("A", t, breakdown(0, 0, 0, 0, 10))},
       "A"},
  };
  for (const Case& c : cases) {
    const std::optional<SessionSnapshot> chosen = c.pick(c.snapshots);
    EXPECT_EQ(chosen.has_value(), c.chosen.has_value()) << c.name;
    if (chosen && c.chosen) {
      EXPECT_EQ(chosen->session.id, *c.chosen) << c.name;
    }
  }
  // Of two candidates equal by every key, the earlier one in the list is kept.
  std::vector<SessionSnapshot> twins{snapshot("A", t, breakdown(100, 10, 0)), snapshot("A", t, breakdown(100, 10, 0))};
  twins[1].primarySource = "second";
  for (const Pick pick : {Pick{AB::bestSession}, Pick{AB::longestUninterruptedSession}, Pick{AB::worstSession}})
    EXPECT_EQ(pick(twins), twins[0]);
}

}  // namespace
}  // namespace lanternmoss

namespace lanternmoss {
namespace {

TEST(AnalyticsPeriodCalendar, AnIntervalReachingBeyondTheFourDigitYearsHasNoDays) {
  const AnalyticsCalendar calendar(kGermanBerlin);
  const Date lastDay = iso("9999-12-31T00:00:00Z");
  const Date firstDay = iso("0000-01-01T00:00:00Z");
  EXPECT_EQ(AB::daysInInterval({lastDay, lastDay + 3600}, calendar).size(), 1u);
  const struct {
    const char* name;
    DateInterval interval;
  } cases[] = {
      // ICU can place these days, and walking them one by one would take hours.
      {"from 1970 to the year 318857", {0, 1e13}},
      {"into the year 10000", {lastDay, lastDay + 3 * 86400}},
      {"from before the year 0000", {firstDay - 86400, firstDay + 86400}},
  };
  for (const auto& c : cases) EXPECT_TRUE(AB::daysInInterval(c.interval, calendar).empty()) << c.name;
}

TEST(AnalyticsPeriodCalendar, DatesTheCalendarCannotPlaceFallBackToFixedLengths) {
  const AnalyticsCalendar calendar(kGermanBerlin);
  const Date farAway = 1e16;  // beyond the range of ICU's calendars
  EXPECT_FALSE(AB::periodStart(P::month, farAway, calendar));
  EXPECT_EQ(AB::periodInterval(P::month, farAway, calendar), (DateInterval{farAway, farAway + 2678400}));
  EXPECT_EQ(AB::periodInterval(P::today, farAway, calendar).duration(), 86400);
  EXPECT_TRUE(AB::daysInInterval({farAway, farAway + 86400}, calendar).empty());
  EXPECT_FALSE(AB::comparePeriodStarts(P::week, farAway, calendar, farAway, [](Date a, Date b) { return a == b; }));

  const AnalyticsPeriodSnapshot snapshot = AB::buildPeriodSnapshot(P::week, farAway, {}, {}, {}, {}, calendar, farAway);
  EXPECT_EQ(snapshot.title.rfind("Week of ", 0), 0u);
  EXPECT_TRUE(snapshot.focusTrend.empty());
  EXPECT_FALSE(snapshot.canNavigateForward);
}

}  // namespace
}  // namespace lanternmoss
