// The period figures kept from one change at a time equal the figures built from all records,
// and changes that reach back before what was counted are refused.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/PeriodSnapshotAccumulator.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;

const LocaleContext kAccumulatorLocale = LocaleContext::make("en_US", "Europe/Berlin");

struct Decision {
  SessionState state;
  const char* reason;
  DerivedStatePayload payload;
};

std::vector<Decision> decisions() {
  return {
      {SessionState::focused, "productive_match", appPayload("Work", "com.example.Work")},
      {SessionState::digitalDistraction, "distracting_app", appPayload("Game", "com.example.Game")},
      {SessionState::digitalDistraction, "distracting_domain", domainPayload("games.example")},
      {SessionState::phoneDistraction, "phone_visible", sourcePayload("Phone visible")},
      {SessionState::away, "idle_afk", {}},
      {SessionState::unknown, "camera_warmup", {}},
  };
}

// The records as the store would hold them, changed the way the live road changes them.
struct StoredDay {
  std::vector<FocusSessionRecord> sessions;
  AB::SegmentsBySession segments;
  AB::FrontmostAppEventsBySession apps;
  AB::BrowserDomainEventsBySession pages;
  std::int64_t nextID = 1000;

  // Grows the newest segment of the session or closes it and opens the next, as
  // recordDerivedState does, and returns the segment it hands back.
  StateSegmentRecord decide(const std::string& session, const Decision& decision, bool sameActivity, Date at) {
    std::vector<StateSegmentRecord>& list = segments[session];
    if (!list.empty()) {
      StateSegmentRecord& newest = list.back();
      newest.endedAt = std::max(at, newest.startedAt);
      if (sameActivity) return newest;
    }
    list.push_back({nextID++, session, decision.state, at, at, decision.reason, decision.payload});
    return list.back();
  }

  AnalyticsPeriodSnapshot build(Date anchor, const AnalyticsCalendar& calendar, Date now) const {
    return AB::buildPeriodSnapshot(AnalyticsPeriod::today, anchor, sessions, segments, apps, pages, calendar, now);
  }
};

TEST(PeriodSnapshotAccumulator, EqualsABuildFromAllRecordsAfterEveryChangeOfALongSession) {
  const AnalyticsCalendar calendar(kAccumulatorLocale);
  const Date dayStart = iso("2024-05-06T00:00:00+02:00");
  const Date anchor = dayStart + 12 * 3600;
  StoredDay day;
  // A session of the morning, stopped, and the live one, begun before midnight.
  day.sessions.push_back(sessionRecord("MORNING", dayStart + 3600, dayStart + 7200));
  day.segments["MORNING"] = {{1, "MORNING", SessionState::focused, dayStart + 3600, dayStart + 5000, "productive_match",
                              appPayload("Work", "com.example.Work")},
                             {2, "MORNING", SessionState::phoneDistraction, dayStart + 5000, dayStart + 7200,
                              "phone_visible", sourcePayload("Phone visible")}};
  day.apps["MORNING"] = {
      {3, BucketID::rawFrontmostApp, "MORNING", dayStart + 3600, {"com.example.Work", "Work", 1, {}}}};
  const Date liveStart = dayStart - 300;
  day.sessions.push_back(sessionRecord("LIVE", liveStart, std::nullopt, SessionStatus::running));

  AB::PeriodSnapshotAccumulator figures(AnalyticsPeriod::today, anchor, calendar);
  for (const FocusSessionRecord& session : day.sessions)
    figures.addSession(session, day.segments[session.id], day.apps[session.id], day.pages[session.id]);

  const std::vector<Decision> choices = decisions();
  const FrontmostAppEventPayload applications[] = {{"com.example.Work", "Work", 10, {}},
                                                   {"com.example.Game", "Game", 11, {}},
                                                   {"com.apple.Safari", "Safari", 12, {}}};
  const char* domains[] = {"games.example", "docs.example"};
  std::mt19937 random(7);
  const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  const double pauses[] = {0, 0, 1, 5, 30, 120, 400, 900};
  Date now = liveStart;
  std::int64_t eventID = 10;
  const auto app = [&](Date at) {
    BucketEventRecord<FrontmostAppEventPayload> event{eventID++, BucketID::rawFrontmostApp, "LIVE", at,
                                                      applications[pick(3)]};
    day.apps["LIVE"].push_back(event);
    return figures.recordApplication(event);
  };
  const auto page = [&](Date at) {
    BucketEventRecord<BrowserDomainEventPayload> event{
        eventID++, BucketID::rawBrowserDomain, "LIVE", at, {"Safari", domains[pick(2)], "https", {}}};
    day.pages["LIVE"].push_back(event);
    return figures.recordPage(event);
  };
  // Well past the day's end, so the session covers it from before its start to after its end.
  for (int step = 0; now < dayStart + 90'000; ++step) {
    now += pauses[pick(8)];
    switch (pick(6)) {
      case 0:
        ASSERT_TRUE(app(now)) << step;
        break;
      case 1:
        ASSERT_TRUE(page(now)) << step;
        break;
      case 2:
        // A page and then an application at one moment: the application applies first.
        ASSERT_TRUE(page(now)) << step;
        ASSERT_TRUE(app(now)) << step;
        break;
      default:
        ASSERT_TRUE(figures.recordSegment(day.decide("LIVE", choices[pick(6)], pick(2) == 0, now))) << step;
        break;
    }
    ASSERT_EQ(figures.snapshot(now), day.build(anchor, calendar, now)) << "step " << step;
  }
  EXPECT_GT(day.segments["LIVE"].size(), 100u);
}

TEST(PeriodSnapshotAccumulator, RefusesChangesThatReachBackBeforeWhatWasCounted) {
  const AnalyticsCalendar calendar(kAccumulatorLocale);
  const Date t = kMonday9;
  const auto fresh = [&] {
    AB::PeriodSnapshotAccumulator figures(AnalyticsPeriod::today, t, calendar);
    const std::vector<StateSegmentRecord> segments = {
        {1, "S", SessionState::focused, t, t + 60, "productive_match", {}},
        {2, "S", SessionState::away, t + 60, t + 120, "idle_afk", {}}};
    const std::vector<BucketEventRecord<FrontmostAppEventPayload>> apps = {
        {5, BucketID::rawFrontmostApp, "S", t + 100, {"com.example.Work", "Work", 1, {}}}};
    figures.addSession(sessionRecord("S", t, std::nullopt, SessionStatus::running), segments, apps, {});
    return figures;
  };
  const auto appAt = [](std::optional<std::string> session, Date at) {
    return BucketEventRecord<FrontmostAppEventPayload>{
        9, BucketID::rawFrontmostApp, std::move(session), at, {"com.example.Game", "Game", 2, {}}};
  };
  const auto pageAt = [](Date at) {
    return BucketEventRecord<BrowserDomainEventPayload>{
        9, BucketID::rawBrowserDomain, "S", at, {"Safari", "games.example", "https", {}}};
  };
  const struct {
    const char* what;
    std::function<bool(AB::PeriodSnapshotAccumulator&)> change;
    bool taken;
  } cases[] = {
      {"the newest segment grown",
       [&](auto& f) {
         return f.recordSegment({2, "S", SessionState::away, t + 60, t + 130, "idle_afk", {}});
       },
       true},
      {"the next segment",
       [&](auto& f) {
         return f.recordSegment({3, "S", SessionState::focused, t + 130, t + 130, "x", {}});
       },
       true},
      {"a segment before the newest",
       [&](auto& f) {
         return f.recordSegment({3, "S", SessionState::focused, t + 30, t + 30, "x", {}});
       },
       false},
      {"a counted segment again",
       [&](auto& f) {
         return f.recordSegment({1, "S", SessionState::focused, t, t + 90, "productive_match", {}});
       },
       false},
      {"the newest segment with another start",
       [&](auto& f) {
         return f.recordSegment({2, "S", SessionState::away, t + 70, t + 130, "idle_afk", {}});
       },
       false},
      {"a segment of a session not held",
       [&](auto& f) {
         return f.recordSegment({3, "OTHER", SessionState::focused, t + 130, t + 130, "x", {}});
       },
       false},
      {"an event after the newest", [&](auto& f) { return f.recordApplication(appAt("S", t + 130)); }, true},
      {"an event at the newest event's moment", [&](auto& f) { return f.recordPage(pageAt(t + 100)); }, true},
      {"an event before the newest event", [&](auto& f) { return f.recordPage(pageAt(t + 90)); }, false},
      {"an event inside a counted segment", [&](auto& f) { return f.recordApplication(appAt("S", t + 30)); }, false},
      {"an event of no session", [&](auto& f) { return f.recordApplication(appAt(std::nullopt, t + 130)); }, false},
      {"the session changed", [&](auto& f) { return f.replaceSession(sessionRecord("S", t, t + 200)); }, true},
      {"a session not held", [&](auto& f) { return f.replaceSession(sessionRecord("OTHER", t, t + 200)); }, false},
  };
  for (const auto& test : cases) {
    AB::PeriodSnapshotAccumulator figures = fresh();
    const AnalyticsPeriodSnapshot before = figures.snapshot(t + 200);
    EXPECT_EQ(test.change(figures), test.taken) << test.what;
    // A refused change leaves the figures as they were.
    if (!test.taken) {
      EXPECT_EQ(figures.snapshot(t + 200), before) << test.what;
    }
  }
}

// Figures read in parts, each part on a calendar of its own (as on another thread), and then
// taken over by one of them equal the figures of all sessions read at once, and stay live: the
// sessions taken over take changes as their own would.
TEST(PeriodSnapshotAccumulator, PartsTakenOverEqualAllSessionsReadAtOnce) {
  const AnalyticsCalendar calendar(kAccumulatorLocale);
  const AnalyticsCalendar otherCalendar(kAccumulatorLocale);
  const Date monthStart = iso("2024-05-01T00:00:00+02:00");
  const Date anchor = monthStart + 10 * 86400;
  StoredDay month;
  const std::vector<Decision> choices = decisions();
  std::mt19937 random(11);
  // Sessions on days across the month, the first begun in April and the last still running.
  for (int day = 0; day < 9; ++day) {
    const std::string id = "S" + std::to_string(day);
    const Date start = monthStart + (day * 3 - 1) * 86400 + 20 * 3600;
    Date at = start;
    for (int step = 0; step < 40; ++step, at += 60 + static_cast<double>(random() % 900)) {
      month.decide(id, choices[random() % choices.size()], random() % 3 == 0, at);
      month.apps[id].push_back({month.nextID++,
                                BucketID::rawFrontmostApp,
                                id,
                                at + 1,
                                {"com.example.App" + std::to_string(step % 4), "App", step, {}}});
      if (step % 5 == 0)
        month.pages[id].push_back({month.nextID++,
                                   BucketID::rawBrowserDomain,
                                   id,
                                   at + 2,
                                   {"Safari", "site" + std::to_string(step % 3) + ".example", "https", {}}});
    }
    const bool running = day == 8;
    month.sessions.push_back(sessionRecord(id, start, running ? std::nullopt : std::optional<Date>(at),
                                           running ? SessionStatus::running : SessionStatus::stopped));
  }
  const Date now = month.sessions.back().startedAt + 86400;
  const auto add = [&](AB::PeriodSnapshotAccumulator& figures, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::string& id = month.sessions[i].id;
      figures.addSession(month.sessions[i], month.segments[id], month.apps[id], month.pages[id]);
    }
  };
  const auto build = [&] {
    return AB::buildPeriodSnapshot(AnalyticsPeriod::month, anchor, month.sessions, month.segments, month.apps,
                                   month.pages, calendar, now);
  };

  AB::PeriodSnapshotAccumulator figures(AnalyticsPeriod::month, anchor, calendar);
  add(figures, 0, 3);
  // One part made as the whole is, one as an empty part of it.
  AB::PeriodSnapshotAccumulator second = figures.emptyPart(otherCalendar);
  add(second, 3, 7);
  AB::PeriodSnapshotAccumulator third(AnalyticsPeriod::month, anchor, otherCalendar);
  add(third, 7, 9);
  figures.absorb(std::move(third));
  figures.absorb(std::move(second));
  ASSERT_EQ(figures.snapshot(now), build());
  EXPECT_GT(figures.snapshot(now).sessionUsageSnapshots.size(), 8u);

  // The running session came from another part; it grows and opens its next segment here.
  const Date later = month.segments["S8"].back().endedAt + 120;
  ASSERT_TRUE(figures.recordSegment(month.decide("S8", choices[0], true, later)));
  ASSERT_TRUE(figures.recordSegment(month.decide("S8", choices[1], false, later + 60)));
  EXPECT_EQ(figures.snapshot(now), build());

  // Figures of another period, or a session counted already, are refused and change nothing.
  const AnalyticsPeriodSnapshot before = figures.snapshot(now);
  AB::PeriodSnapshotAccumulator otherMonth(AnalyticsPeriod::month, anchor + 40 * 86400, otherCalendar);
  EXPECT_THROW(figures.absorb(std::move(otherMonth)), std::invalid_argument);
  AB::PeriodSnapshotAccumulator week(AnalyticsPeriod::week, anchor, otherCalendar);
  EXPECT_THROW(figures.absorb(std::move(week)), std::invalid_argument);
  AB::PeriodSnapshotAccumulator again(AnalyticsPeriod::month, anchor, otherCalendar);
  add(again, 2, 3);
  EXPECT_THROW(figures.absorb(std::move(again)), std::invalid_argument);
  EXPECT_EQ(figures.snapshot(now), before);
}

}  // namespace
}  // namespace lanternmoss
