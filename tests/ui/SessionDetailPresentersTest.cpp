// What the detail of one past session says before any chart: the verdict at and around each
// of its thresholds, the sentences under it, the timeline card's subtitle, the state tiles'
// shares of all eight durations and the summary facts; then its sources with the saved
// classifications, and the sessions list's selection.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SessionDetailPresentation.hpp"
#include "ui/presenters/SessionSourcesPresentation.hpp"
#include "ui/presenters/SessionVerdict.hpp"
#include "ui/presenters/SessionsListPresentation.hpp"

namespace lanternmoss::test {
namespace {

using C = NamedColor;
using S = SessionState;

// 2026-03-10 09:00 UTC.
constexpr Date kDetailStart = 1773133200;
const LocaleContext kEnglish{"en_US", "UTC"};

SessionSnapshot snapshotOf(SessionBreakdown breakdown, std::optional<std::string> goal = std::nullopt) {
  SessionSnapshot snapshot;
  snapshot.session.id = "S";
  snapshot.session.startedAt = kDetailStart;
  snapshot.session.goalText = std::move(goal);
  snapshot.breakdown = breakdown;
  return snapshot;
}

constexpr const char* kNoData = "This session has not accumulated enough data yet.";
constexpr const char* kInterrupted = "This session was interrupted more than it was focused.";
constexpr const char* kUnclassified = "This session stayed focused, but some time could not be classified.";
constexpr const char* kNeutral = "This session stayed clean, but some time was neutral instead of focused.";
constexpr const char* kClean = "This session stayed mostly clean.";
constexpr const char* kLed = "This session had interruptions, but focus still led overall.";

TEST(SessionVerdict, TheFirstRuleThatHoldsDecidesAtAndAroundEveryThreshold) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    const char* title;
    const char* symbol;
    C tint;
  };
  const std::vector<Case> cases{
      {"no time at all", {}, kNoData, "clock.badge.questionmark.fill", C::yellow},
      {"setup time only", {.setup = 300}, kNoData, "clock.badge.questionmark.fill", C::yellow},
      {"interruptions only", {.attention = 1}, kInterrupted, "exclamationmark.triangle.fill", C::orange},
      {"interruption just above focus",
       {.focused = 600, .digital = 600.5},
       kInterrupted,
       "exclamationmark.triangle.fill",
       C::orange},
      // Equal interruption is not more: on through the rules, to the orange "led".
      {"interruption equal to focus", {.focused = 600, .digital = 600}, kLed, "minus.circle.fill", C::orange},
      {"unknown at the interruption time",
       {.focused = 900, .away = 50, .unknown = 50},
       kUnclassified,
       "questionmark.circle.fill",
       C::yellow},
      {"unknown above the interruption time",
       {.focused = 900, .away = 50, .unknown = 100},
       kUnclassified,
       "questionmark.circle.fill",
       C::yellow},
      {"unknown just below the interruption time",
       {.focused = 900, .away = 50, .unknown = 49.5},
       kClean,
       "sparkles",
       C::green},
      {"unknown without any interruption",
       {.focused = 100, .unknown = 1},
       kUnclassified,
       "questionmark.circle.fill",
       C::yellow},
      {"neutral and no interruption, even above the rate",
       {.focused = 1000, .neutral = 100},
       kNeutral,
       "minus.circle.fill",
       C::blue},
      {"neutral and no interruption, at the rate",
       {.focused = 650, .neutral = 350},
       kNeutral,
       "minus.circle.fill",
       C::blue},
      {"neutral with a moment of attention",
       {.focused = 650, .neutral = 340, .attention = 10},
       kClean,
       "sparkles",
       C::green},
      {"exactly at the rate", {.focused = 650, .attention = 350}, kClean, "sparkles", C::green},
      {"just below the rate", {.focused = 649.9, .attention = 350.1}, kLed, "minus.circle.fill", C::orange},
      {"focus alone", {.focused = 60}, kClean, "sparkles", C::green},
      {"setup does not count toward the rate",
       {.focused = 650, .phone = 350, .setup = 5000},
       kClean,
       "sparkles",
       C::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionVerdict verdict = SessionVerdict::of(snapshotOf(c.breakdown));
    EXPECT_EQ(verdict.title, c.title);
    EXPECT_EQ(verdict.systemImage, c.symbol);
    EXPECT_EQ(verdict.tint, c.tint);
    EXPECT_EQ(verdict.detail, SessionVerdict::stateDetailSentences(snapshotOf(c.breakdown)));
  }
}

TEST(SessionVerdict, TheDetailSaysEachKindOfTimeOnceInItsOrder) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    std::optional<std::string> goal;
    const char* detail;
  };
  const std::vector<Case> cases{
      {"no time at all", {}, std::nullopt, "Focused time was 00:00:00. No interruption time was recorded."},
      {"no time at all, with a goal",
       {},
       "Essay",
       "Goal: Essay. Focused time was 00:00:00. No interruption time was recorded."},
      {"setup only", {.setup = 300}, std::nullopt, "Setup time was 00:05:00."},
      {"setup only, with a goal", {.setup = 300}, "Essay", "Goal: Essay. Setup time was 00:05:00."},
      {"an empty goal still says so",
       {.focused = 60},
       "",
       "Goal: . Focused time was 00:01:00. No interruption time was recorded."},
      {"every kind",
       {.focused = 3600,
        .neutral = 240,
        .attention = 60,
        .phone = 45,
        .digital = 180,
        .away = 300,
        .unknown = 5,
        .setup = 40},
       "Essay",
       "Goal: Essay. Focused time was 01:00:00. Phone time was 00:00:45. Digital distraction time was 00:03:00. "
       "Neutral time was 00:04:00. Away time was 00:05:00. Unclassified time was 00:00:05. Setup time was "
       "00:00:40."},
      // Attention time has no sentence, but it is an interruption.
      {"attention only", {.focused = 60, .attention = 30}, std::nullopt, "Focused time was 00:01:00."},
      {"no interruption with setup",
       {.focused = 60, .setup = 10},
       std::nullopt,
       "Focused time was 00:01:00. No interruption time was recorded. Setup time was 00:00:10."},
      {"negative focus shows as 0",
       {.focused = -5, .neutral = 10},
       std::nullopt,
       "Focused time was 00:00:00. Neutral time was 00:00:10. No interruption time was recorded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SessionVerdict::stateDetailSentences(snapshotOf(c.breakdown, c.goal)), c.detail);
  }
}

TEST(SessionDetailPresentation, TheTimelineSubtitleGivesTheWholeTimeAndTheFocusedShareOfTrackedTime) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    const char* subtitle;
  };
  const std::vector<Case> cases{
      {"no time at all", {}, "Mar 10, 2026 \u2022 00:00:00 total \u2022 0% focused"},
      {"setup only", {.setup = 300}, "Mar 10, 2026 \u2022 00:05:00 total \u2022 Setup only"},
      {"setup counts in the total, not the share",
       {.focused = 600, .neutral = 400, .setup = 120},
       "Mar 10, 2026 \u2022 00:18:40 total \u2022 60% focused"},
      {"a negative total shows as 0",
       {.focused = -100, .neutral = 50},
       "Mar 10, 2026 \u2022 00:00:00 total \u2022 0% focused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SessionDetailPresentation::timelineSubtitle(snapshotOf(c.breakdown), kEnglish), c.subtitle);
  }
}

TEST(SessionDetailPresentation, TheSixTilesShareAllEightDurationsSetupIncluded) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    std::vector<std::string> shares;  // focused, neutral, phone, digital, away, unknown
  };
  const std::vector<Case> cases{
      {"no time at all", {}, std::vector<std::string>(6, "No time recorded")},
      {"setup has no tile but takes its share",
       {.focused = 600, .setup = 400},
       {"60% of session", "0% of session", "0% of session", "0% of session", "0% of session", "0% of session"}},
      {"attention has no tile either",
       {.focused = 100,
        .neutral = 100,
        .attention = 100,
        .phone = 100,
        .digital = 100,
        .away = 100,
        .unknown = 100,
        .setup = 100},
       std::vector<std::string>(6, "13% of session")},
      {"setup alone", {.setup = 75}, std::vector<std::string>(6, "0% of session")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionDetailPresentation detail = SessionDetailPresentation::make(snapshotOf(c.breakdown), {}, kEnglish);
    ASSERT_EQ(detail.tiles.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(detail.tiles[i].shareText, c.shares[i]) << i;
  }
  const SessionDetailPresentation detail =
      SessionDetailPresentation::make(snapshotOf({.focused = 2530, .phone = 45, .digital = -3}), {}, kEnglish);
  const std::vector<SessionStateBreakdownItem> expected{
      {"Focused", "checkmark.circle.fill", C::green, 2530},
      {"Neutral", "minus.circle.fill", C::blue, 0},
      {"Phone", "iphone.gen3.circle.fill", C::red, 45},
      {"Digital", "exclamationmark.triangle.fill", C::red, -3},
      {"Away", "person.crop.circle.badge.exclamationmark", C::yellow, 0},
      {"Unknown", "questionmark.circle.fill", C::gray, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(detail.tiles[i].item, expected[i]) << i;
  EXPECT_EQ(detail.tiles[0].durationText, "00:42:10");
  EXPECT_EQ(detail.tiles[3].durationText, "00:00:00");
}

// A tile is read as one text, its state first, so that its share is never heard without it.
TEST(SessionDetailPresentation, EachTileIsReadAsOneTextThatBeginsWithItsState) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    std::vector<std::string> spoken;  // focused, neutral, phone, digital, away, unknown
  };
  const std::vector<Case> cases{
      {"shares of the session",
       {.focused = 600, .digital = 200, .setup = 200},
       {"Focused, 00:10:00, 60% of session", "Neutral, 00:00:00, 0% of session", "Phone, 00:00:00, 0% of session",
        "Digital, 00:03:20, 20% of session", "Away, 00:00:00, 0% of session", "Unknown, 00:00:00, 0% of session"}},
      {"no time at all",
       {},
       {"Focused, 00:00:00, No time recorded", "Neutral, 00:00:00, No time recorded",
        "Phone, 00:00:00, No time recorded", "Digital, 00:00:00, No time recorded", "Away, 00:00:00, No time recorded",
        "Unknown, 00:00:00, No time recorded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionDetailPresentation detail = SessionDetailPresentation::make(snapshotOf(c.breakdown), {}, kEnglish);
    std::vector<std::string> spoken;
    for (const SessionStateBreakdownTile& tile : detail.tiles) spoken.push_back(tile.spokenText());
    EXPECT_EQ(spoken, c.spoken);
  }
}

StateSegmentRecord segmentOf(S state, std::string reason) {
  StateSegmentRecord segment;
  segment.state = state;
  segment.reason = std::move(reason);
  return segment;
}

TEST(SessionDetailPresentation, SummaryFactsTitleAndShareComeFromTheSnapshotAndTheFinalStateFromTheSegments) {
  SessionSnapshot snapshot = snapshotOf({.focused = 1200, .digital = 300, .interruptions = 3}, "  Essay draft ");
  snapshot.primarySource = "youtube.com";
  snapshot.eventLog = {{"1", kDetailStart, "Start: manual"}};
  const SessionDetailPresentation detail = SessionDetailPresentation::make(
      snapshot, {segmentOf(S::away, "idle_afk"), segmentOf(S::focused, "camera_warmup")}, kEnglish);
  EXPECT_EQ(detail.facts, (std::vector<SessionSummaryFact>{{"Goal", "  Essay draft "},
                                                           {"Primary Cause", "youtube.com"},
                                                           {"Interruptions", "3"},
                                                           {"Final State", "Setup"}}));
  EXPECT_EQ(detail.timelineTitle, sessionTitle(std::string("  Essay draft "), kDetailStart, kEnglish));
  EXPECT_EQ(detail.timelineTitle, "Essay draft \u00b7 9:00\u202fAM");
  EXPECT_EQ(detail.shareSubject, "Lanternmoss session: " + detail.timelineTitle);
  EXPECT_EQ(detail.shareText, shareSummaryText(snapshot));
  EXPECT_TRUE(detail.hasEventLog);

  // Nothing known: the fallbacks; and the final state follows the segments, not the snapshot.
  const SessionDetailPresentation bare = SessionDetailPresentation::make(snapshotOf({.focused = 60}), {}, kEnglish);
  EXPECT_EQ(bare.facts, (std::vector<SessionSummaryFact>{{"Goal", "No goal set"},
                                                         {"Primary Cause", "No dominant distraction source"},
                                                         {"Interruptions", "0"},
                                                         {"Final State", "Unknown"}}));
  EXPECT_EQ(bare.timelineTitle, "Focus Session \u00b7 9:00\u202fAM");
  EXPECT_FALSE(bare.hasEventLog);
  EXPECT_EQ(SessionDetailPresentation::summaryFacts(snapshotOf({}), {segmentOf(S::digitalDistraction, "x")})[3].value,
            "Distracted");
}

UsageSourceStat stat(std::string name, double seconds, UsageSourceStateBreakdown states,
                     std::optional<RuleTarget> target = std::nullopt) {
  return {std::move(name), seconds, states, std::move(target)};
}

RuleRecord rule(std::string id, RuleKind kind, RuleMatchType type, std::string value, RuleClassification classification,
                bool enabled = true) {
  return {std::move(id), kind, type, std::move(value), classification, enabled};
}

TEST(SessionSourcesPresentation, RowsFollowTheTabWithTheirDominantStateAndTheTabsTotal) {
  const RuleTarget editor{RuleKind::bundleID, "org.gnome.TextEditor", "Text Editor"};
  const RuleTarget video{RuleKind::domain, "video.example", "video.example"};
  SessionUsageSnapshot usage;
  usage.appSources = {
      stat("Text Editor", 300, {.focused = 120, .neutral = 120}, editor),
      stat("Arcade", 240, {.phone = 120, .digital = 120}),
      stat("Login", 90, {}),
  };
  usage.websiteSources = {stat("video.example", 60, {.neutral = 20, .unknown = 40}, video)};

  const SessionSourcesPresentation apps = SessionSourcesPresentation::make(usage, SessionSourceTab::apps, {}, {});
  ASSERT_EQ(apps.rows.size(), 3u);
  EXPECT_EQ(apps.rows[0], (SourceBreakdownRowModel{.name = "Text Editor",
                                                   .seconds = 300,
                                                   .dominantState = S::focused,
                                                   .ruleTarget = editor,
                                                   .savedClassification = std::nullopt,
                                                   .showsRuleEditor = true,
                                                   .isAggregate = false}));
  // Ties go to the earlier candidate: digital over phone; nothing above 0 is no state.
  EXPECT_EQ(apps.rows[1].dominantState, S::digitalDistraction);
  EXPECT_FALSE(apps.rows[1].showsRuleEditor);
  EXPECT_EQ(apps.rows[2].dominantState, std::nullopt);
  EXPECT_DOUBLE_EQ(apps.totalSeconds, 630);

  const SessionSourcesPresentation sites = SessionSourcesPresentation::make(usage, SessionSourceTab::websites, {}, {});
  ASSERT_EQ(sites.rows.size(), 1u);
  EXPECT_EQ(sites.rows[0].dominantState, S::unknown);
  EXPECT_DOUBLE_EQ(sites.totalSeconds, 60);

  struct Empty {
    std::optional<SessionUsageSnapshot> usage;
    SessionSourceTab tab;
    const char* text;
  };
  for (const Empty& c : std::vector<Empty>{
           {std::nullopt, SessionSourceTab::apps, "No app data yet for this session."},
           {std::nullopt, SessionSourceTab::websites, "No website data yet for this session."},
           {SessionUsageSnapshot{}, SessionSourceTab::websites, "No website data yet for this session."}}) {
    const SessionSourcesPresentation none = SessionSourcesPresentation::make(c.usage, c.tab, {}, {});
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.totalSeconds, 0);
    EXPECT_EQ(none.emptyText, c.text);
  }
}

TEST(SessionSourcesPresentation, TheSavedClassificationIsTheOverrideElseTheFirstExactRuleOfTheSameKindAndValue) {
  const RuleTarget site{RuleKind::domain, "news.example", "news.example"};
  const std::vector<RuleRecord> rules{
      rule("a", RuleKind::domain, RuleMatchType::suffix, "news.example", RuleClassification::distracting),
      rule("b", RuleKind::bundleID, RuleMatchType::exact, "news.example", RuleClassification::productive),
      rule("c", RuleKind::domain, RuleMatchType::exact, "News.example", RuleClassification::productive),
      rule("d", RuleKind::domain, RuleMatchType::exact, "news.example", RuleClassification::neutral, false),
      rule("e", RuleKind::domain, RuleMatchType::exact, "news.example", RuleClassification::distracting),
  };
  struct Case {
    const char* name;
    std::optional<RuleTarget> target;
    SessionSourceClassificationOverrides overrides;
    std::vector<RuleRecord> rules;
    std::optional<RuleClassification> saved;
  };
  const std::vector<Case> cases{
      {"no target", std::nullopt, {{"domain:news.example", RuleClassification::productive}}, rules, std::nullopt},
      {"a suffix rule alone is no saved classification", site, {}, {rules[0]}, std::nullopt},
      {"the first exact rule of the kind and value, disabled too", site, {}, rules, RuleClassification::neutral},
      {"the override wins",
       site,
       {{"domain:news.example", RuleClassification::productive}},
       rules,
       RuleClassification::productive},
      {"an override of another kind does not apply",
       site,
       {{"bundle_id:news.example", RuleClassification::productive}},
       {},
       std::nullopt},
      {"keys are not trimmed or folded",
       site,
       {{"domain:News.example", RuleClassification::productive}},
       {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SessionSourcesPresentation::savedClassification(c.target, c.overrides, c.rules), c.saved);
  }
  SessionUsageSnapshot usage;
  usage.websiteSources = {stat("news.example", 10, {.digital = 10}, site)};
  EXPECT_EQ(SessionSourcesPresentation::make(usage, SessionSourceTab::websites,
                                             {{"domain:news.example", RuleClassification::productive}}, rules)
                .rows[0]
                .savedClassification,
            RuleClassification::productive);
}

TEST(SessionsListPresentation, MarksExactlyTheSelectedSessionInTheCoordinatorsOrder) {
  std::vector<SessionSnapshot> recent(3);
  recent[0].session.id = "C";
  recent[1].session.id = "B";
  recent[2].session.id = "A";
  struct Case {
    const char* name;
    std::optional<std::string> selected;
    std::vector<bool> marked;
  };
  for (const Case& c : std::vector<Case>{{"none selected", std::nullopt, {false, false, false}},
                                         {"one of them", "B", {false, true, false}},
                                         {"one not listed", "Z", {false, false, false}},
                                         {"a prefix is not the id", "", {false, false, false}}}) {
    SCOPED_TRACE(c.name);
    const SessionsListPresentation list = SessionsListPresentation::make(recent, c.selected);
    ASSERT_EQ(list.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(list.rows[i].sessionID, recent[i].session.id);
      EXPECT_EQ(list.rows[i].isSelected, c.marked[i]) << i;
    }
  }
  EXPECT_TRUE(SessionsListPresentation::make({}, "A").rows.empty());
}

}  // namespace
}  // namespace lanternmoss::test
