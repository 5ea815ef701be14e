#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ActivitySliceBuilder.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;

constexpr Date sourcesT0 = kMonday9;
using S = SessionState;
const DateInterval kHour{sourcesT0, sourcesT0 + 3600};

AB::ActivitySlice slice(Date start, Date end, std::optional<std::string> app, std::optional<std::string> bundle,
                        std::optional<std::string> domain) {
  return {{start, end}, std::move(app), std::move(bundle), std::move(domain)};
}

// name -> seconds, in list order, for compact comparisons.
template <class Stat>
std::vector<std::pair<std::string, double>> secondsOf(const std::vector<Stat>& stats) {
  std::vector<std::pair<std::string, double>> out;
  for (const Stat& stat : stats) {
    if constexpr (requires { stat.name; })
      out.emplace_back(stat.name, stat.seconds);
    else
      out.emplace_back(stat.label, stat.seconds);
  }
  return out;
}

using Seconds = std::vector<std::pair<std::string, double>>;

// ---- activity slices -------------------------------------------------------------------------

TEST(AnalyticsActivitySlices, NoEventsGiveNoSlices) { EXPECT_TRUE(AB::activitySlices(kHour, {}, {}).empty()); }

TEST(AnalyticsActivitySlices, EventsCutTheIntervalAndEarlierOnesSetTheStart) {
  const std::vector appEvents{appEvent(1, sourcesT0 - 500, "com.apple.dt.Xcode", "Xcode"),
                              appEvent(3, sourcesT0 + 600, "com.apple.Safari", "Safari"),
                              appEvent(4, sourcesT0 + 1200, "com.apple.finder", "Finder"),
                              appEvent(5, sourcesT0 + 4000, "com.apple.Terminal", "Terminal")};
  const std::vector pageEvents{pageEvent(2, sourcesT0 + 600, "example.com")};
  const std::vector<AB::ActivitySlice> expected{
      slice(sourcesT0, sourcesT0 + 600, "Xcode", "com.apple.dt.Xcode", std::nullopt),
      // The application event at the same moment is applied first, so Safari takes its page.
      slice(sourcesT0 + 600, sourcesT0 + 1200, "Safari", "com.apple.Safari", "example.com"),
      // Leaving the browser does not clear the domain; the website pass ignores it.
      slice(sourcesT0 + 1200, sourcesT0 + 3600, "Finder", "com.apple.finder", "example.com")};
  EXPECT_EQ(AB::activitySlices(kHour, appEvents, pageEvents), expected);
}

TEST(AnalyticsActivitySlices, PagesCountOnlyWhileASupportedBrowserIsInFront) {
  const std::vector appEvents{appEvent(1, sourcesT0 + 100, "com.apple.Safari", "Safari"),
                              appEvent(2, sourcesT0 + 200, "com.apple.Notes", "Notes"),
                              appEvent(4, sourcesT0 + 301, "com.apple.Safari", "Safari"),
                              appEvent(5, sourcesT0 + 400, "com.brave.Browser", "Brave")};
  const std::vector pageEvents{
      pageEvent(10, sourcesT0 + 50, "before-any-app.com"), pageEvent(11, sourcesT0 + 150, "docs.example"),
      pageEvent(12, sourcesT0 + 300, "while-notes.example"), pageEvent(13, sourcesT0 + 450, "in-brave.example")};
  const std::vector<AB::ActivitySlice> slices = AB::activitySlices(kHour, appEvents, pageEvents);
  const std::vector<AB::ActivitySlice> expected{
      slice(sourcesT0, sourcesT0 + 50, std::nullopt, std::nullopt, std::nullopt),
      slice(sourcesT0 + 50, sourcesT0 + 100, std::nullopt, std::nullopt, std::nullopt),
      slice(sourcesT0 + 100, sourcesT0 + 150, "Safari", "com.apple.Safari", std::nullopt),
      slice(sourcesT0 + 150, sourcesT0 + 200, "Safari", "com.apple.Safari", "docs.example"),
      slice(sourcesT0 + 200, sourcesT0 + 300, "Notes", "com.apple.Notes", "docs.example"),
      slice(sourcesT0 + 300, sourcesT0 + 301, "Notes", "com.apple.Notes", "docs.example"),
      // The page reported while Notes was in front is never taken up.
      slice(sourcesT0 + 301, sourcesT0 + 400, "Safari", "com.apple.Safari", "docs.example"),
      slice(sourcesT0 + 400, sourcesT0 + 450, "Brave", "com.brave.Browser", "docs.example"),
      slice(sourcesT0 + 450, sourcesT0 + 3600, "Brave", "com.brave.Browser", "docs.example")};
  EXPECT_EQ(slices, expected);
}

TEST(AnalyticsActivitySlices, EventsAreReadInTimeThenIdOrder) {
  const std::vector appEvents{appEvent(9, sourcesT0 + 100, "com.apple.Notes", "Notes"),
                              appEvent(8, sourcesT0 + 100, "com.apple.dt.Xcode", "Xcode"),
                              appEvent(1, sourcesT0 + 50, "com.apple.finder", "Finder")};
  const std::vector<AB::ActivitySlice> expected{
      slice(sourcesT0, sourcesT0 + 50, std::nullopt, std::nullopt, std::nullopt),
      slice(sourcesT0 + 50, sourcesT0 + 100, "Finder", "com.apple.finder", std::nullopt),
      slice(sourcesT0 + 100, sourcesT0 + 3600, "Notes", "com.apple.Notes", std::nullopt)};
  EXPECT_EQ(AB::activitySlices(kHour, appEvents, {}), expected);
}

// An event that names no application says the desktop stopped telling what is in front: from it
// on the time belongs to no application and to no website, until the next application.
TEST(AnalyticsActivitySlices, AnEventThatNamesNoApplicationLeavesTheFrontUnknownUntilTheNext) {
  const std::vector appEvents{appEvent(1, sourcesT0 + 100, "com.apple.Safari", "Safari"),
                              appEvent(3, sourcesT0 + 200, "", ""),
                              appEvent(4, sourcesT0 + 300, "com.apple.Safari", "Safari")};
  const std::vector pageEvents{pageEvent(2, sourcesT0 + 150, "docs.example")};
  const std::vector<AB::ActivitySlice> expected{
      slice(sourcesT0, sourcesT0 + 100, std::nullopt, std::nullopt, std::nullopt),
      slice(sourcesT0 + 100, sourcesT0 + 150, "Safari", "com.apple.Safari", std::nullopt),
      slice(sourcesT0 + 150, sourcesT0 + 200, "Safari", "com.apple.Safari", "docs.example"),
      slice(sourcesT0 + 200, sourcesT0 + 300, std::nullopt, std::nullopt, "docs.example"),
      slice(sourcesT0 + 300, sourcesT0 + 3600, "Safari", "com.apple.Safari", "docs.example")};
  EXPECT_EQ(AB::activitySlices(kHour, appEvents, pageEvents), expected);
  // So its time counts for neither list of sources.
  const std::vector<StateSegmentRecord> segments{segment(1, S::focused, sourcesT0 + 100, sourcesT0 + 400)};
  EXPECT_EQ(secondsOf(AB::usageSources(false, segments, kHour, expected)), (Seconds{{"Safari", 200}}));
  EXPECT_EQ(secondsOf(AB::usageSources(true, segments, kHour, expected)), (Seconds{{"docs.example", 150}}));
}

// The builder walks a batch of events one moment at a time, and only the last moment as a live
// event: what it holds must equal the same events added one by one, and must take later events
// (one of the same moment too) as if they had been added one by one as well.
TEST(AnalyticsActivitySlices, ABatchOfEventsEqualsTheSameEventsAddedOneByOne) {
  const std::vector appEvents{appEvent(1, sourcesT0 - 500, "com.apple.dt.Xcode", "Xcode"),
                              appEvent(3, sourcesT0 + 600, "com.apple.Safari", "Safari"),
                              appEvent(5, sourcesT0 + 600, "com.apple.Notes", "Notes"),
                              appEvent(6, sourcesT0 + 700, "com.apple.Safari", "Safari"),
                              appEvent(13, sourcesT0 + 800, "", ""),
                              appEvent(8, sourcesT0 + 900, "com.brave.Browser", "Brave"),
                              appEvent(9, sourcesT0 + 3600, "com.apple.finder", "Finder"),
                              appEvent(10, sourcesT0 + 4000, "com.apple.Terminal", "Terminal")};
  const std::vector pageEvents{pageEvent(2, sourcesT0 - 100, "before.example"),
                               pageEvent(4, sourcesT0 + 600, "a.example"), pageEvent(7, sourcesT0 + 700, "b.example"),
                               pageEvent(11, sourcesT0 + 900, "c.example"),
                               pageEvent(12, sourcesT0 + 950, "d.example")};
  // Every event in time order, applications first at one moment, as the batch applies them.
  struct Event {
    Date at;
    const AB::FrontmostAppEvents::value_type* app;
    const AB::BrowserDomainEvents::value_type* page;
  };
  std::vector<Event> events;
  for (const auto& app : appEvents) events.push_back({app.timestamp, &app, nullptr});
  for (const auto& page : pageEvents) events.push_back({page.timestamp, nullptr, &page});
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.at != b.at ? a.at < b.at : (a.app != nullptr && b.app == nullptr);
  });
  const auto add = [](AB::ActivitySliceBuilder& builder, const Event& event) {
    return event.app ? builder.addApplication(event.at, event.app->payload)
                     : builder.addPage(event.at, event.page->payload);
  };
  for (const DateInterval interval : {kHour, DateInterval{sourcesT0 + 600, sourcesT0 + 900}}) {
    AB::ActivitySliceBuilder oneByOne(interval);
    for (const Event& event : events) ASSERT_TRUE(add(oneByOne, event));
    // Every split of the events into a batch and the events added after it.
    for (std::size_t batch = 0; batch <= events.size(); ++batch) {
      SCOPED_TRACE(batch);
      AB::FrontmostAppEvents apps;
      AB::BrowserDomainEvents pages;
      for (std::size_t i = 0; i < batch; ++i) {
        if (events[i].app) apps.push_back(*events[i].app);
        if (events[i].page) pages.push_back(*events[i].page);
      }
      AB::ActivitySliceBuilder built = AB::ActivitySliceBuilder::fromEvents(interval, apps, pages);
      for (std::size_t i = batch; i < events.size(); ++i) ASSERT_TRUE(add(built, events[i])) << i;
      EXPECT_TRUE(std::ranges::equal(built.slices(), oneByOne.slices()));
      // An event before the latest is refused by both alike.
      EXPECT_FALSE(built.addPage(sourcesT0 - 1000, pageEvents[0].payload));
    }
  }
}

// ---- usage -------------------------------------------------------------------------------------

TEST(AnalyticsUsage, SafariStretchesGoToTheirDomainAndOtherTimeToThePayload) {
  // Safari on example.com, then Notes, then Safari again without a new page event.
  const std::vector appEvents{appEvent(1, sourcesT0, "com.apple.Safari", "Safari"),
                              appEvent(3, sourcesT0 + 600, "com.apple.Notes", "Notes"),
                              appEvent(4, sourcesT0 + 900, "com.apple.Safari", "Safari")};
  const std::vector pageEvents{pageEvent(2, sourcesT0, "example.com")};
  const DateInterval interval{sourcesT0, sourcesT0 + 1200};
  const std::vector<AB::ActivitySlice> slices = AB::activitySlices(interval, appEvents, pageEvents);
  const std::vector<StateSegmentRecord> segments{segment(1, S::digitalDistraction, sourcesT0, sourcesT0 + 1200,
                                                         "distracting_domain", domainPayload("payload.example"))};

  const std::vector<UsageSourceStat> websites = AB::usageSources(true, segments, interval, slices);
  EXPECT_EQ(secondsOf(websites), (Seconds{{"example.com", 900}, {"payload.example", 300}}));
  ASSERT_TRUE(websites[0].ruleTarget);
  EXPECT_EQ(*websites[0].ruleTarget, (RuleTarget{RuleKind::domain, "example.com", "example.com"}));
  EXPECT_EQ(websites[0].stateBreakdown.digital, 900);
  EXPECT_EQ(*websites[1].ruleTarget, (RuleTarget{RuleKind::domain, "payload.example", "payload.example"}));

  const std::vector<UsageSourceStat> apps = AB::usageSources(false, segments, interval, slices);
  EXPECT_EQ(secondsOf(apps), (Seconds{{"Safari", 900}, {"Notes", 300}}));
  // The payload's application is Safari, so Safari's slices carry its bundle identifier.
  EXPECT_EQ(*apps[0].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"}));
  EXPECT_FALSE(apps[1].ruleTarget);
}

TEST(AnalyticsUsage, WithoutEventsTimeGoesToThePayloadSource) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sourcesT0, sourcesT0 + 100, "productive_match", appPayload("Xcode", "com.apple.dt.Xcode")),
      segment(2, S::digitalDistraction, sourcesT0 + 100, sourcesT0 + 150, "distracting_domain",
              domainPayload("news.example")),
      segment(3, S::digitalDistraction, sourcesT0 + 150, sourcesT0 + 170, "distracting_app", sourcePayload("Steam")),
      segment(4, S::phoneDistraction, sourcesT0 + 170, sourcesT0 + 200, "phone_visible",
              sourcePayload("Phone visible")),
      segment(5, S::digitalDistraction, sourcesT0 + 200, sourcesT0 + 210, "auto_pause_distracting_domain",
              sourcePayload("a.example")),
      segment(6, S::neutral, sourcesT0 + 210, sourcesT0 + 215, "neutral_match"),
      segment(7, S::away, sourcesT0 + 215, sourcesT0 + 900, "idle_afk", appPayload("Xcode", "com.apple.dt.Xcode")),
      segment(8, S::unknown, sourcesT0 + 900, sourcesT0 + 960, "camera_warmup",
              appPayload("Xcode", "com.apple.dt.Xcode"))};

  const std::vector<UsageSourceStat> apps = AB::usageSources(false, segments, kHour, {});
  EXPECT_EQ(secondsOf(apps), (Seconds{{"Xcode", 100}, {"Safari", 50}, {"Steam", 20}}));
  EXPECT_EQ(apps[0].stateBreakdown, (UsageSourceStateBreakdown{100, 0, 0, 0, 0, 0}));
  EXPECT_EQ(*apps[0].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.dt.Xcode", "Xcode"}));
  EXPECT_FALSE(apps[2].ruleTarget);

  const std::vector<UsageSourceStat> websites = AB::usageSources(true, segments, kHour, {});
  EXPECT_EQ(secondsOf(websites), (Seconds{{"news.example", 50}}));
}

TEST(AnalyticsUsage, SegmentsAreClippedToTheInterval) {
  const std::vector<StateSegmentRecord> segments{segment(1, S::focused, sourcesT0 - 600, sourcesT0 + 60,
                                                         "productive_match", appPayload("Xcode", "com.apple.dt.Xcode")),
                                                 segment(2, S::neutral, sourcesT0 + 3500, sourcesT0 + 4000,
                                                         "neutral_match", appPayload("Notes", "com.apple.Notes")),
                                                 segment(3, S::focused, sourcesT0 + 5000, sourcesT0 + 6000,
                                                         "productive_match", appPayload("Mail", "com.apple.mail"))};
  EXPECT_EQ(secondsOf(AB::usageSources(false, segments, kHour, {})), (Seconds{{"Notes", 100}, {"Xcode", 60}}));
}

TEST(AnalyticsUsage, SliceTargetsOnlyForTheClassifiedApplicationIgnoringCase) {
  const std::vector<AB::ActivitySlice> slices{
      slice(sourcesT0, sourcesT0 + 40, "XCODE", "com.apple.dt.Xcode", std::nullopt),
      slice(sourcesT0 + 40, sourcesT0 + 60, "Ärzte", "de.aerzte", std::nullopt),
      slice(sourcesT0 + 60, sourcesT0 + 100, "Terminal", "com.apple.Terminal", std::nullopt)};
  const std::vector<StateSegmentRecord> xcode{
      segment(1, S::focused, sourcesT0, sourcesT0 + 40, "productive_match", appPayload("Xcode", "com.apple.dt.Xcode")),
      segment(2, S::focused, sourcesT0 + 40, sourcesT0 + 60, "productive_match", appPayload("äRZTE", "de.aerzte")),
      segment(3, S::focused, sourcesT0 + 60, sourcesT0 + 100, "productive_match",
              appPayload("Xcode", "com.apple.dt.Xcode"))};
  const std::vector<UsageSourceStat> apps = AB::usageSources(false, xcode, kHour, slices);
  ASSERT_EQ(secondsOf(apps), (Seconds{{"Terminal", 40}, {"XCODE", 40}, {"Ärzte", 20}}));
  EXPECT_FALSE(apps[0].ruleTarget) << "another application than the classified one gets no target";
  EXPECT_EQ(*apps[1].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.apple.dt.Xcode", "Xcode"}));
  EXPECT_EQ(*apps[2].ruleTarget, (RuleTarget{RuleKind::bundleID, "de.aerzte", "äRZTE"}));
}

TEST(AnalyticsUsage, WebsiteTargetsShowTheCleanedDomain) {
  const std::vector<AB::ActivitySlice> slices{
      slice(sourcesT0, sourcesT0 + 60, "Chrome", "com.google.Chrome", " loginwindow "),
      slice(sourcesT0 + 60, sourcesT0 + 90, "Chrome", "com.google.chrome", "lower.example")};
  const std::vector<StateSegmentRecord> segments{segment(1, S::neutral, sourcesT0, sourcesT0 + 90, "neutral_match")};
  const std::vector<UsageSourceStat> websites = AB::usageSources(true, segments, kHour, slices);
  // The bundle identifier is looked up exactly: "com.google.chrome" is not a supported browser.
  ASSERT_EQ(secondsOf(websites), (Seconds{{" loginwindow ", 60}}));
  EXPECT_EQ(*websites[0].ruleTarget, (RuleTarget{RuleKind::domain, " loginwindow ", "Lock Screen"}));
  EXPECT_EQ(websites[0].stateBreakdown.neutral, 60);
}

TEST(AnalyticsUsage, DisagreeingTargetsLeaveASourceWithoutOneForGood) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sourcesT0, sourcesT0 + 10, "productive_match", appPayload("Notes", "com.one.notes")),
      segment(2, S::neutral, sourcesT0 + 10, sourcesT0 + 20, "neutral_match", appPayload("Notes", "com.two.notes")),
      segment(3, S::focused, sourcesT0 + 20, sourcesT0 + 30, "productive_match", appPayload("Notes", "com.one.notes")),
      segment(4, S::focused, sourcesT0 + 30, sourcesT0 + 40, "productive_match", appPayload("Books", "com.books")),
      segment(5, S::focused, sourcesT0 + 40, sourcesT0 + 50, "productive_match", appPayload("Books", "com.books"))};
  const std::vector<UsageSourceStat> apps = AB::usageSources(false, segments, kHour, {});
  ASSERT_EQ(secondsOf(apps), (Seconds{{"Notes", 30}, {"Books", 20}}));
  EXPECT_FALSE(apps[0].ruleTarget);
  EXPECT_EQ(apps[0].stateBreakdown, (UsageSourceStateBreakdown{20, 10, 0, 0, 0, 0}));
  EXPECT_TRUE(apps[1].ruleTarget);
}

TEST(AnalyticsUsage, EqualSecondsAreOrderedByNameInPlainTextOrder) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sourcesT0, sourcesT0 + 10, "productive_match", appPayload("zsh", std::nullopt)),
      segment(2, S::focused, sourcesT0 + 10, sourcesT0 + 20, "productive_match", appPayload("Zed", std::nullopt)),
      segment(3, S::focused, sourcesT0 + 20, sourcesT0 + 30, "productive_match", appPayload("Émail", std::nullopt)),
      segment(4, S::focused, sourcesT0 + 30, sourcesT0 + 40, "productive_match", appPayload("alpha", std::nullopt)),
      segment(5, S::focused, sourcesT0 + 40, sourcesT0 + 55, "productive_match", appPayload("omega", std::nullopt))};
  EXPECT_EQ(secondsOf(AB::usageSources(false, segments, kHour, {})),
            (Seconds{{"omega", 15}, {"Zed", 10}, {"alpha", 10}, {"zsh", 10}, {"Émail", 10}}));
}

TEST(AnalyticsUsage, MergingSumsByNameAndComparesOnlyTargets) {
  const RuleTarget notesOne{RuleKind::bundleID, "com.one.notes", "Notes"};
  const RuleTarget notesOneRelabelled{RuleKind::bundleID, "com.one.notes", "Notes (old)"};
  const RuleTarget notesTwo{RuleKind::bundleID, "com.two.notes", "Notes"};
  const RuleTarget books{RuleKind::bundleID, "com.books", "Books"};
  const std::vector<UsageSourceStat> first{{"Notes", 30, {10, 20, 0, 0, 0, 0}, notesOne},
                                           {"Books", 5, {5, 0, 0, 0, 0, 0}, std::nullopt}};
  const std::vector<UsageSourceStat> second{{"Notes", 15, {0, 0, 1, 2, 4, 8}, notesOneRelabelled},
                                            {"Books", 50, {50, 0, 0, 0, 0, 0}, books},
                                            {"Mail", 15, {15, 0, 0, 0, 0, 0}, std::nullopt}};
  const std::vector<UsageSourceStat> third{{"Mail", 1, {1, 0, 0, 0, 0, 0}, notesTwo}};
  const std::vector<std::span<const UsageSourceStat>> lists{first, second, third};
  const std::vector<UsageSourceStat> merged = AB::mergeUsageSources(lists);
  ASSERT_EQ(secondsOf(merged), (Seconds{{"Books", 55}, {"Notes", 45}, {"Mail", 16}}));
  EXPECT_EQ(merged[0].ruleTarget, books) << "a source without a target marks no conflict";
  EXPECT_EQ(merged[1].ruleTarget, notesOne) << "same kind and value: the first display label stays";
  EXPECT_EQ(merged[1].stateBreakdown, (UsageSourceStateBreakdown{10, 20, 1, 2, 4, 8}));
  EXPECT_EQ(merged[2].ruleTarget, notesTwo);

  const std::vector<UsageSourceStat> other{{"Notes", 1, {}, notesTwo}};
  const std::vector<std::span<const UsageSourceStat>> conflicting{first, other, second};
  EXPECT_FALSE(AB::mergeUsageSources(conflicting)[1].ruleTarget) << "the conflict stays once found";
}

TEST(AnalyticsUsage, DistractionSecondsAreTakenAsGiven) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::digitalDistraction, sourcesT0, sourcesT0 + 100, "distracting_app", sourcePayload("Steam")),
      segment(2, S::phoneDistraction, sourcesT0, sourcesT0 + 100, "phone_visible", sourcePayload("ignored")),
      segment(3, S::attentionRequired, sourcesT0, sourcesT0 + 100, "hard_mode_attention_required",
              sourcePayload("ignored")),
      segment(4, S::away, sourcesT0, sourcesT0 + 100, "idle_afk", sourcePayload("Steam")),
      segment(5, S::digitalDistraction, sourcesT0, sourcesT0 + 100, "distracting_app", sourcePayload("steam"))};
  const std::vector<AB::SegmentSeconds> pairs{{&segments[0], 5},  {&segments[1], 7}, {&segments[2], 7},
                                              {&segments[3], 99}, {&segments[4], 7}, {&segments[0], 2}};
  EXPECT_EQ(secondsOf(AB::distractionSources(pairs)),
            (Seconds{{"Attention required", 7}, {"Phone visible", 7}, {"Steam", 7}, {"steam", 7}}));
}

// ---- per-state sources and titles --------------------------------------------------------------

TEST(AnalyticsStateSources, SourcesAreGroupedByTitleAndTarget) {
  DerivedStatePayload relabelled = appPayload("Notes", "com.one.notes");
  relabelled.sourceLabel = std::nullopt;
  relabelled.app->label = "notes";
  DerivedStatePayload other = appPayload("Notes", "com.two.notes");
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sourcesT0, sourcesT0 + 100, "productive_match", appPayload("Notes", "com.one.notes")),
      segment(2, S::focused, sourcesT0 + 100, sourcesT0 + 130, "productive_match", other),
      segment(3, S::neutral, sourcesT0 + 130, sourcesT0 + 500, "neutral_match", appPayload("Notes", "com.one.notes")),
      segment(4, S::focused, sourcesT0 + 500, sourcesT0 + 520, "productive_match", domainPayload("docs.example")),
      segment(5, S::focused, sourcesT0 + 520, sourcesT0 + 520, "productive_match", appPayload("Empty", "com.empty")),
      segment(6, S::focused, sourcesT0 + 520, sourcesT0 + 550, "study_material_visible"),
      segment(7, S::focused, sourcesT0 + 550, sourcesT0 + 600, "productive_match",
              appPayload("Notes", "com.one.notes"))};
  const std::vector<SessionStateSourceStat> focused =
      AB::stateSourceSummaries(S::focused, segments, SessionStatus::stopped, sourcesT0 + 9000);
  EXPECT_EQ(secondsOf(focused), (Seconds{{"Notes", 150}, {"Focused", 30}, {"Notes", 30}, {"docs.example", 20}}));
  EXPECT_EQ(focused[0].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.one.notes", "Notes"}));
  EXPECT_FALSE(focused[1].ruleTarget);
  EXPECT_EQ(focused[2].ruleTarget, (RuleTarget{RuleKind::bundleID, "com.two.notes", "Notes"}));
  // The domain wins over the application as a segment's target.
  EXPECT_EQ(focused[3].ruleTarget, (RuleTarget{RuleKind::domain, "docs.example", "docs.example"}));
}

TEST(AnalyticsStateSources, TheNewestSegmentOfAKeySuppliesTheDisplayLabel) {
  DerivedStatePayload older = domainPayload("docs.example");
  older.domain->label = "Docs";
  older.sourceLabel = "Reading";
  DerivedStatePayload newer = domainPayload("docs.example");
  newer.domain->label = "Docs (renamed)";
  newer.sourceLabel = "Reading";
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sourcesT0, sourcesT0 + 10, "productive_match", older),
      segment(2, S::focused, sourcesT0 + 10, sourcesT0 + 20, "productive_match", newer)};
  const std::vector<SessionStateSourceStat> stats =
      AB::stateSourceSummaries(S::focused, segments, std::nullopt, sourcesT0);
  ASSERT_EQ(secondsOf(stats), (Seconds{{"Reading", 20}}));
  EXPECT_EQ(stats[0].ruleTarget->displayLabel, "Docs (renamed)");
}

TEST(AnalyticsStateSources, ARunningSessionsNewestSegmentRunsToNow) {
  const std::vector<StateSegmentRecord> segments{
      segment(2, S::digitalDistraction, sourcesT0 + 60, sourcesT0 + 120, "distracting_app", sourcePayload("Steam")),
      segment(1, S::digitalDistraction, sourcesT0, sourcesT0 + 60, "distracting_app", sourcePayload("Steam"))};
  struct Case {
    std::optional<SessionStatus> status;
    Date now;
    double seconds;
  };
  for (const Case& c : std::vector<Case>{{SessionStatus::running, sourcesT0 + 300, 300},
                                         {SessionStatus::running, sourcesT0 + 90, 120},
                                         {SessionStatus::paused, sourcesT0 + 300, 120},
                                         {SessionStatus::stopped, sourcesT0 + 300, 120},
                                         {std::nullopt, sourcesT0 + 300, 120}}) {
    const std::vector<SessionStateSourceStat> stats =
        AB::stateSourceSummaries(S::digitalDistraction, segments, c.status, c.now);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].seconds, c.seconds);
  }
  // The newest segment of the whole list is in another state: nothing is extended.
  std::vector<StateSegmentRecord> withFocus = segments;
  withFocus.push_back(segment(3, S::focused, sourcesT0 + 120, sourcesT0 + 130));
  EXPECT_EQ(
      AB::stateSourceSummaries(S::digitalDistraction, withFocus, SessionStatus::running, sourcesT0 + 300)[0].seconds,
      120);
}

TEST(AnalyticsStateSources, CameraSetUpIsNoSourceOfTheUnknownState) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::unknown, sourcesT0, sourcesT0 + 30, "camera_warmup"),
      segment(2, S::unknown, sourcesT0 + 30, sourcesT0 + 40, "camera_stale"),
      segment(3, S::focused, sourcesT0 + 40, sourcesT0 + 60, "camera_warmup")};
  EXPECT_EQ(secondsOf(AB::stateSourceSummaries(S::unknown, segments, std::nullopt, sourcesT0)),
            (Seconds{{"Waiting for camera", 10}}));
  EXPECT_EQ(secondsOf(AB::stateSourceSummaries(S::focused, segments, std::nullopt, sourcesT0)),
            (Seconds{{"Camera setup", 20}}));
}

TEST(AnalyticsStateSources, SegmentTitlePrefersPayloadLabelsThenTheReason) {
  DerivedStatePayload emptyLabels;
  emptyLabels.sourceLabel = "";
  emptyLabels.domain = classified("", "x.example");
  emptyLabels.app = classified("Mail", "com.apple.mail");
  DerivedStatePayload domainOnly;
  domainOnly.domain = classified("docs.example", std::nullopt);
  domainOnly.app = classified("Safari", "com.apple.Safari");
  struct Case {
    StateSegmentRecord segment;
    std::string title;
  };
  const std::vector<Case> cases{
      {segment(1, S::digitalDistraction, sourcesT0, sourcesT0, "distracting_app", sourcePayload("Steam")), "Steam"},
      {segment(1, S::focused, sourcesT0, sourcesT0, "productive_match", domainOnly), "docs.example"},
      {segment(1, S::focused, sourcesT0, sourcesT0, "productive_match", emptyLabels), "Mail"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "activity_missing"), "Waiting for activity"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "camera_warmup"), "Camera setup"},
      {segment(1, S::away, sourcesT0, sourcesT0, "idle_afk"), "Away from the computer"},
      {segment(1, S::attentionRequired, sourcesT0, sourcesT0, "hard_mode_attention_required"), "Attention required"},
      {segment(1, S::away, sourcesT0, sourcesT0, "person_missing"), "Person missing"},
      {segment(1, S::away, sourcesT0, sourcesT0, "auto_pause_person_missing"), "Person missing"},
      {segment(1, S::phoneDistraction, sourcesT0, sourcesT0, "phone_visible"), "Phone visible"},
      {segment(1, S::away, sourcesT0, sourcesT0, "auto_pause_phone_visible"), "Phone visible"},
      {segment(1, S::neutral, sourcesT0, sourcesT0, "strict_requires_productive_match"), "Needs productive rule"},
      {segment(1, S::neutral, sourcesT0, sourcesT0, "neutral_match"), "Neutral app or site"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "camera_missing"), "Waiting for camera"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "camera_stale"), "Waiting for camera"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "permission_denied"), "Camera permission denied"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "unavailable"), "Camera unavailable"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "inference_error"), "Camera inference error"},
      {segment(1, S::unknown, sourcesT0, sourcesT0, "confidence_low"), "Low camera confidence"},
      {segment(1, S::digitalDistraction, sourcesT0, sourcesT0, "distracting_domain"), "Distracting website"},
      {segment(1, S::away, sourcesT0, sourcesT0, "auto_pause_distracting_domain"), "Distracting website"},
      {segment(1, S::digitalDistraction, sourcesT0, sourcesT0, "distracting_app"), "Distracting app"},
      {segment(1, S::away, sourcesT0, sourcesT0, "auto_pause_distracting_app"), "Distracting app"},
      {segment(1, S::away, sourcesT0, sourcesT0, "sleep"), "Away"},
      {segment(1, S::focused, sourcesT0, sourcesT0, "attention_required"), "Attention Required"},
      {segment(1, S::digitalDistraction, sourcesT0, sourcesT0, "Distracting_App"), "Distracted"},
  };
  for (const Case& c : cases) EXPECT_EQ(AB::segmentTitle(c.segment), c.title) << c.segment.reason;
}

TEST(AnalyticsStateSources, RowTitleNamesTheOnlyReasonOrTheState) {
  const std::vector<StateSegmentRecord> setupOnly{
      segment(1, S::unknown, sourcesT0, sourcesT0 + 5, "camera_warmup"),
      segment(2, S::focused, sourcesT0 + 5, sourcesT0 + 9, "productive_match"),
      segment(3, S::unknown, sourcesT0 + 9, sourcesT0 + 20, "camera_warmup")};
  EXPECT_EQ(AB::stateSourceTitle(S::unknown, setupOnly), "Setup");
  EXPECT_EQ(AB::stateSourceTitle(S::focused, setupOnly), "Focused");
  EXPECT_EQ(AB::stateSourceTitle(S::attentionRequired, setupOnly), "Attention Required") << "no segment";
  const std::vector<StateSegmentRecord> twoReasons{
      segment(1, S::digitalDistraction, sourcesT0, sourcesT0 + 5, "distracting_app"),
      segment(2, S::digitalDistraction, sourcesT0 + 5, sourcesT0 + 9, "distracting_domain")};
  EXPECT_EQ(AB::stateSourceTitle(S::digitalDistraction, twoReasons), "Distracted");
  const std::vector<StateSegmentRecord> phone{
      segment(1, S::phoneDistraction, sourcesT0, sourcesT0 + 5, "phone_visible")};
  EXPECT_EQ(AB::stateSourceTitle(S::phoneDistraction, phone), "Phone Visible");
  const std::vector<StateSegmentRecord> attention{segment(1, S::away, sourcesT0, sourcesT0 + 5, "attention_required")};
  EXPECT_EQ(AB::stateSourceTitle(S::away, attention), "Attention Required");
}

}  // namespace
}  // namespace lanternmoss
