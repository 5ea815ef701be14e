// What the session history views compute: the state timeline's blocks from a segment list
// (merging, the open segment, widths and titles), the event log's lines, the session row's
// rate, dominant state and texts, and the source breakdown's rows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/EventLogRowPresentation.hpp"
#include "ui/presenters/SessionSnapshotRowPresentation.hpp"
#include "ui/presenters/SourceBreakdownRowPresentation.hpp"
#include "ui/presenters/StateTimelinePresentation.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using C = NamedColor;

// 2026-03-10 09:00 UTC.
constexpr Date kStart = 1773133200;
const LocaleContext kGerman{"de_DE", "UTC"};

// A segment `from` to `to` seconds after the start.
StateSegmentRecord historySegment(std::int64_t id, S state, double from, double to, std::string reason = "") {
  StateSegmentRecord record;
  record.id = id;
  record.sessionID = "S";
  record.state = state;
  record.startedAt = kStart + from;
  record.endedAt = kStart + to;
  record.reason = std::move(reason);
  return record;
}

TEST(StateTimelinePresentation, FoldsSegmentsIntoBlocks) {
  struct Case {
    const char* name;
    std::vector<StateSegmentRecord> segments;
    std::vector<StateTimelineBlock> blocks;
    double total;
  };
  const std::vector<Case> cases{
      {"no segments", {}, {}, 1},
      {"one segment of no length",
       {historySegment(1, S::focused, 0, 0)},
       {{1, S::focused, "Focused", 0, C::green, false, "Focused: 00:00:00"}},
       1},
      {"an end before the start counts nothing",
       {historySegment(1, S::away, 30, 10), historySegment(2, S::neutral, 30, 90)},
       {{1, S::away, "Away", 0, C::yellow, false, "Away: 00:00:00"},
        {2, S::neutral, "Neutral", 60, C::blue, true, "Neutral: 00:01:00"}},
       60},
      {"exactly 18 % carries no title, more does",
       {historySegment(1, S::digitalDistraction, 0, 18), historySegment(2, S::phoneDistraction, 18, 36.5),
        historySegment(3, S::focused, 36.5, 100)},
       {{1, S::digitalDistraction, "Distracted", 18, C::red, false, "Distracted: 00:00:18"},
        {2, S::phoneDistraction, "Phone Visible", 18.5, C::red, true, "Phone Visible: 00:00:18"},
        {3, S::focused, "Focused", 63.5, C::green, true, "Focused: 00:01:03"}},
       100},
      {"one state and title merge into the later segment's block; another title stays apart",
       {historySegment(1, S::focused, 0, 60, "camera_warmup"),
        historySegment(2, S::focused, 60, 120, "productive_match"),
        historySegment(3, S::focused, 120, 300, "productive_match"), historySegment(4, S::attentionRequired, 300, 360),
        historySegment(5, S::unknown, 360, 400, "hard_mode_attention_required")},
       {{1, S::focused, "Setup", 60, C::green, false, "Setup: 00:01:00"},
        {3, S::focused, "Focused", 240, C::green, true, "Focused: 00:04:00"},
        {4, S::attentionRequired, "Attention Required", 60, C::orange, false, "Attention Required: 00:01:00"},
        {5, S::unknown, "Attention Required", 40, C::gray, false, "Attention Required: 00:00:40"}},
       400},
      // A live session's last segment ends where the coordinator last extended it.
      {"the open segment grows the newest block and gives it its id",
       {historySegment(7, S::neutral, 0, 600), historySegment(8, S::focused, 600, 3000),
        historySegment(9, S::focused, 3000, 3725)},
       {{7, S::neutral, "Neutral", 600, C::blue, false, "Neutral: 00:10:00"},
        {9, S::focused, "Focused", 3125, C::green, true, "Focused: 00:52:05"}},
       3725},
      {"a segment just opened adds a block of no length",
       {historySegment(7, S::neutral, 0, 600), historySegment(8, S::away, 600, 600)},
       {{7, S::neutral, "Neutral", 600, C::blue, true, "Neutral: 00:10:00"},
        {8, S::away, "Away", 0, C::yellow, false, "Away: 00:00:00"}},
       600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StateTimelinePresentation timeline = StateTimelinePresentation::make(c.segments);
    EXPECT_EQ(timeline.blocks, c.blocks);
    EXPECT_EQ(timeline.total, c.total);
    EXPECT_EQ(timeline.latestBlockID(),
              c.blocks.empty() ? std::nullopt : std::optional<std::int64_t>(c.blocks.back().id));
  }
}

TEST(StateTimelinePresentation, GivesEveryBlockAtLeastEightOfAStripAtLeastFourteenPerBlock) {
  const StateTimelinePresentation empty = StateTimelinePresentation::make({});
  EXPECT_EQ(empty.contentWidth(300), 300);
  EXPECT_EQ(empty.contentWidth(0), 14);

  const StateTimelinePresentation two =
      StateTimelinePresentation::make({historySegment(1, S::focused, 0, 1), historySegment(2, S::neutral, 1, 100)});
  EXPECT_EQ(two.contentWidth(600), 600);
  // The strip less the gap between them, shared by duration; the short one takes the least.
  EXPECT_EQ(two.blockWidth(two.blocks[0], 600), 8);
  EXPECT_DOUBLE_EQ(two.blockWidth(two.blocks[1], 600), 597 * 0.99);

  // Forty alternating blocks in a narrow strip: 14 each, so the strip scrolls.
  std::vector<StateSegmentRecord> many;
  for (int index = 0; index < 40; ++index)
    many.push_back(historySegment(index + 1, index % 2 ? S::neutral : S::focused, index * 10, index * 10 + 10));
  const StateTimelinePresentation strip = StateTimelinePresentation::make(many);
  ASSERT_EQ(strip.blocks.size(), 40u);
  EXPECT_EQ(strip.contentWidth(300), 560);
  EXPECT_DOUBLE_EQ(strip.blockWidth(strip.blocks[0], 560), (560 - 39 * 3) / 40.0);
  EXPECT_EQ(strip.latestBlockID(), 40);
}

TEST(EventLogRowPresentation, KeepsTheGivenOrderAndWritesShortDateAndTime) {
  const std::vector<SessionEventLogEntry> entries{
      {"B", kStart + 65, "Pause: manual"},
      {"A", kStart + 20.5, "Resume: manual"},
      {"C", kStart + 20, "Start: manual"},
  };
  const std::vector<EventLogRowPresentation> rows = EventLogRowPresentation::rows(entries, kGerman);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].timeText, "10.03.26, 09:01");
  EXPECT_EQ(rows[0].label, "Pause: manual");
  EXPECT_EQ(rows[1].timeText, "10.03.26, 09:00");
  EXPECT_EQ(rows[1].label, "Resume: manual");
  EXPECT_EQ(rows[2].timeText, "10.03.26, 09:00");
  EXPECT_EQ(rows[2].label, "Start: manual");
  EXPECT_TRUE(EventLogRowPresentation::rows({}, kGerman).empty());
}

// The coordinator gives its entries new ids whenever it reads them again: a line is known by
// its exact time and label.
TEST(EventLogRowPresentation, ALineIsKnownByItsTimeAndLabelNotByTheEntrysId) {
  const auto id = [](std::string entryID, Date at, std::string label) {
    return EventLogRowPresentation::rows({{std::move(entryID), at, std::move(label)}}, kGerman).at(0).id;
  };
  EXPECT_EQ(id("A", kStart, "Start: manual"), id("B", kStart, "Start: manual"));
  EXPECT_NE(id("A", kStart, "Start: manual"), id("A", kStart + 0.25, "Start: manual"));
  EXPECT_NE(id("A", kStart, "Start: manual"), id("A", kStart, "Stop: manual"));
}

SessionSnapshot historySnapshotOf(SessionBreakdown breakdown, std::optional<std::string> primarySource = std::nullopt) {
  SessionSnapshot snapshot;
  snapshot.session.id = "S";
  snapshot.session.goalText = "  Essay draft ";
  snapshot.session.startedAt = kStart;
  snapshot.breakdown = breakdown;
  snapshot.primarySource = std::move(primarySource);
  return snapshot;
}

TEST(SessionSnapshotRowPresentation, RateDominantStateAndDurationFromTheBreakdown) {
  struct Case {
    const char* name;
    SessionBreakdown breakdown;
    std::string rate;
    C rateTint;
    S state;
    std::string pillTitle;
    std::string pillSymbol;
    std::string duration;
  };
  const std::vector<Case> cases{
      {"nothing tracked", {}, "0%", C::secondary, S::focused, "Focused", "checkmark.circle.fill", "00:00:00"},
      {"only setup time", {.setup = 90}, "0%", C::secondary, S::focused, "Setup", "camera.aperture", "00:01:30"},
      {"65 % focused is good",
       {.focused = 65, .neutral = 35},
       "65%",
       C::green,
       S::focused,
       "Focused",
       "checkmark.circle.fill",
       "00:01:40"},
      {"64.9 % is not",
       {.focused = 649, .neutral = 351},
       "65%",
       C::secondary,
       S::focused,
       "Focused",
       "checkmark.circle.fill",
       "00:16:40"},
      {"a tie keeps the earlier state",
       {.focused = 300, .neutral = 300},
       "50%",
       C::secondary,
       S::focused,
       "Focused",
       "checkmark.circle.fill",
       "00:10:00"},
      {"phone before digital on a tie",
       {.phone = 120, .digital = 120, .away = 60},
       "0%",
       C::secondary,
       S::phoneDistraction,
       "Phone Visible",
       "iphone.gen3.circle.fill",
       "00:05:00"},
      {"attention time never decides",
       {.neutral = 10, .attention = 5000},
       "0%",
       C::secondary,
       S::neutral,
       "Neutral",
       "minus.circle.fill",
       "01:23:30"},
      {"setup counts in the time only",
       {.focused = 100, .unknown = 300, .setup = 600},
       "25%",
       C::secondary,
       S::unknown,
       "Unknown",
       "questionmark.circle.fill",
       "00:16:40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionSnapshotRowPresentation row =
        SessionSnapshotRowPresentation::make(historySnapshotOf(c.breakdown), false, kGerman);
    EXPECT_EQ(row.focusRateText, c.rate);
    EXPECT_EQ(row.focusRateTint, c.rateTint);
    EXPECT_EQ(row.pill.state, c.state);
    EXPECT_EQ(row.pill.title(), c.pillTitle);
    EXPECT_EQ(row.pill.systemImage(), c.pillSymbol);
    // No tint of its own: a setup-only row shows the focused colour.
    EXPECT_EQ(row.pill.tint(), stateStyle(c.state).tint);
    EXPECT_FALSE(row.pill.isManualPause);
    EXPECT_EQ(row.durationText, c.duration);
  }
}

TEST(SessionSnapshotRowPresentation, TitleDateSourceAndSelection) {
  const SessionSnapshotRowPresentation plain =
      SessionSnapshotRowPresentation::make(historySnapshotOf({.focused = 60}), false, kGerman);
  EXPECT_EQ(plain.title, "Essay draft · 09:00");
  EXPECT_EQ(plain.dateText, "10.03.2026");
  EXPECT_EQ(plain.sourceText, "No dominant distraction source");
  EXPECT_FALSE(plain.isSelected);

  SessionSnapshot untitled = historySnapshotOf({.focused = 60}, "youtube.com · Rain sounds");
  untitled.session.goalText = std::nullopt;
  const SessionSnapshotRowPresentation selected = SessionSnapshotRowPresentation::make(untitled, true, kGerman);
  EXPECT_EQ(selected.title, "Focus Session · 09:00");
  EXPECT_EQ(selected.sourceText, "youtube.com · Rain sounds");
  EXPECT_TRUE(selected.isSelected);
}

RuleTarget youtube() { return {RuleKind::domain, "youtube.com", "youtube.com"}; }

TEST(SourceBreakdownRowModel, IdentityIsTheTargetOrTheNameAndTheAggregateFlag) {
  SourceBreakdownRowModel site{.name = "YouTube", .ruleTarget = youtube()};
  EXPECT_EQ(site.id(), "domain:youtube.com-false");
  SourceBreakdownRowModel app{
      .name = "Editor", .ruleTarget = RuleTarget{RuleKind::bundleID, "x11.editor", "Editor"}, .isAggregate = true};
  EXPECT_EQ(app.id(), "bundle_id:x11.editor-true");
  // A source and a summary row of one name never collide.
  const SourceBreakdownRowModel others{.name = "Other sites"};
  const SourceBreakdownRowModel othersAggregate{.name = "Other sites", .isAggregate = true};
  EXPECT_EQ(others.id(), "Other sites-false");
  EXPECT_NE(others.id(), othersAggregate.id());
}

TEST(SourceBreakdownRowPresentation, TextsBadgesAndEditorByRow) {
  struct Case {
    const char* name;
    SourceBreakdownRowModel model;
    double total;
    bool canClassify;
    SourceBreakdownRowPresentation expected;
  };
  const RuleTarget target = youtube();
  const std::vector<Case> cases{
      {"a plain source without a rule",
       {.name = "youtube.com",
        .seconds = 900,
        .dominantState = S::digitalDistraction,
        .ruleTarget = target,
        .showsRuleEditor = true},
       3600,
       true,
       {"domain:youtube.com-false", "youtube.com", false, S::digitalDistraction, std::nullopt, "25%", "00:15:00", true,
        target, std::nullopt, "No saved override yet."}},
      {"a saved rule: its badge and the editor's line",
       {.name = "youtube.com",
        .seconds = 900,
        .ruleTarget = target,
        .savedClassification = RuleClassification::productive,
        .showsRuleEditor = true},
       3600,
       true,
       {"domain:youtube.com-false", "youtube.com", false, std::nullopt, RuleClassification::productive, "25%",
        "00:15:00", true, target, RuleClassification::productive, "Currently productive."}},
      {"no total: every share is 0 %",
       {.name = "Editor", .seconds = 900},
       0,
       true,
       {"Editor-false", "Editor", false, std::nullopt, std::nullopt, "0%", "00:15:00", false, std::nullopt,
        std::nullopt, ""}},
      {"a share is not capped",
       {.name = "Editor", .seconds = 5400},
       3600,
       true,
       {"Editor-false", "Editor", false, std::nullopt, std::nullopt, "150%", "01:30:00", false, std::nullopt,
        std::nullopt, ""}},
      {"an editor without a target shows only the saved badge",
       {.name = "Editor", .seconds = 60, .savedClassification = RuleClassification::neutral, .showsRuleEditor = true},
       60,
       true,
       {"Editor-false", "Editor", false, std::nullopt, RuleClassification::neutral, "100%", "00:01:00", false,
        std::nullopt, std::nullopt, ""}},
      {"a list that cannot classify shows no editor but the saved badge",
       {.name = "youtube.com",
        .seconds = 60,
        .ruleTarget = target,
        .savedClassification = RuleClassification::distracting,
        .showsRuleEditor = true},
       60,
       false,
       {"domain:youtube.com-false", "youtube.com", false, std::nullopt, RuleClassification::distracting, "100%",
        "00:01:00", false, std::nullopt, std::nullopt, ""}},
      {"a summary row: semibold, never a state badge",
       {.name = "Other sites", .seconds = -5, .dominantState = S::neutral, .isAggregate = true},
       60,
       true,
       {"Other sites-true", "Other sites", true, std::nullopt, std::nullopt, "-8%", "00:00:00", false, std::nullopt,
        std::nullopt, ""}},
      {"the name is normalised",
       {.name = " loginwindow ·  Screen Lock ", .seconds = 30},
       60,
       true,
       {" loginwindow ·  Screen Lock -false", "Lock Screen · Screen Lock", false, std::nullopt, std::nullopt, "50%",
        "00:00:30", false, std::nullopt, std::nullopt, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SourceBreakdownRowPresentation::make(c.model, c.total, c.canClassify), c.expected);
  }
}

}  // namespace
}  // namespace lanternmoss::test
