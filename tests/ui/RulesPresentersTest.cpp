// What the rules screen computes without any widget: the search and its count line, the rows'
// titles and subtitles, the editor's texts and enabled states, the selection that follows the
// rules, and the save toast's life on a fake clock.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"
#include "ui/presenters/RuleCatalogPresentation.hpp"
#include "ui/presenters/RuleEditorPresentation.hpp"
#include "ui/presenters/RuleEditorSaveFeedback.hpp"
#include "ui/presenters/RuleEditorState.hpp"
#include "ui/presenters/RuleListPresentation.hpp"

namespace lanternmoss::test {
namespace {

const LocaleContext kLocale = LocaleContext::make("en_US", "UTC");

RuleRecord rule(std::string id, RuleKind kind, std::string value, RuleClassification classification,
                RuleMatchType matchType = RuleMatchType::exact, bool enabled = true) {
  return {std::move(id), kind, matchType, std::move(value), classification, enabled};
}

// In the coordinator's order: app families, bundle ids, domains.
const std::vector<RuleRecord> kRules{
    rule("family", RuleKind::appFamily, "Games", RuleClassification::distracting),
    rule("code", RuleKind::bundleID, "com.microsoft.VSCode", RuleClassification::productive),
    rule("slack", RuleKind::bundleID, "com.tinyspeck.slackmacgap", RuleClassification::neutral, RuleMatchType::exact,
         false),
    rule("hub", RuleKind::domain, "github.com", RuleClassification::productive, RuleMatchType::suffix),
};

// Only VS Code is installed here.
std::optional<std::string> installed(const std::string& bundleID) {
  if (bundleID == "com.microsoft.VSCode") return "Visual Studio Code";
  return std::nullopt;
}

std::vector<std::string> idsOf(const std::vector<RuleRecord>& rules) {
  std::vector<std::string> ids;
  for (const RuleRecord& r : rules) ids.push_back(r.id);
  return ids;
}

TEST(RuleListPresentation, SearchKeepsMatchingRulesInOrderAndCountsThem) {
  struct Case {
    std::string search;
    std::vector<std::string> ids;
    std::string summary;
    bool clearButton;
  };
  const std::vector<Case> cases{
      {"", {"family", "code", "slack", "hub"}, "4 rules in the active catalog.", false},
      {"  \n", {"family", "code", "slack", "hub"}, "4 rules in the active catalog.", true},
      {"GitHub", {"hub"}, "1 of 4 rules match the current search.", true},
      {" com ", {"code", "slack", "hub"}, "3 of 4 rules match the current search.", true},
      // An installed application's name finds its rule; the identifier does not contain it.
      {"studio", {"code"}, "1 of 4 rules match the current search.", true},
      // A name made from the identifier alone serves the same way.
      {"Slackmacgap", {"slack"}, "1 of 4 rules match the current search.", true},
      {"zzz", {}, "0 of 4 rules match the current search.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("search \"" + c.search + "\"");
    const RuleListPresentation list = RuleListPresentation::make(kRules, c.search, installed, kLocale);
    std::vector<std::string> ids;
    for (const RuleRowPresentation& row : list.rows) ids.push_back(row.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(list.summary, c.summary);
    EXPECT_EQ(list.showsClearButton, c.clearButton);
    EXPECT_EQ(idsOf(filteredRules(kRules, c.search, installed, kLocale)), c.ids);
  }
}

TEST(RuleListPresentation, WebsiteAndGroupRulesMatchOnTheirValueAlone) {
  // "Visual" is the installed name of the app rule only; a website titled by its value is not
  // found by a word of some app's name.
  const std::vector<RuleRecord> rules{rule("site", RuleKind::domain, "visualstudio.com", RuleClassification::neutral),
                                      rule("group", RuleKind::appFamily, "Editors", RuleClassification::neutral)};
  EXPECT_EQ(idsOf(filteredRules(rules, "VISUAL", installed, kLocale)), std::vector<std::string>{"site"});
  EXPECT_TRUE(filteredRules(rules, "Studio Code", installed, kLocale).empty());
}

TEST(RuleListPresentation, RowsAreTitledExplainedAndMarkedOff) {
  const RuleListPresentation list = RuleListPresentation::make(kRules, "", installed, kLocale);
  const std::vector<RuleRowPresentation> expected{
      {"family", "Games", "App Group \u2022 Matches Exactly", false, RuleClassification::distracting},
      {"code", "Visual Studio Code", "com.microsoft.VSCode \u2022 App \u2022 Matches Exactly", false,
       RuleClassification::productive},
      {"slack", "Slackmacgap", "com.tinyspeck.slackmacgap \u2022 App \u2022 Matches Exactly", true,
       RuleClassification::neutral},
      {"hub", "github.com", "Website \u2022 Ends With", false, RuleClassification::productive},
  };
  EXPECT_EQ(list.rows, expected);
  EXPECT_EQ(ruleListSummary(1, 1, ""), "1 rules in the active catalog.");
  EXPECT_EQ(ruleListSummary(1234, 3, "x"), "3 of 1234 rules match the current search.");
}

TEST(RuleCatalogPresentation, ScoringLineAndTemplatesInOrder) {
  EXPECT_EQ(RuleCatalogPresentation::scoringModeLine(FocusScoringMode::permissive),
            "Current scoring mode: Permissive.");
  EXPECT_EQ(RuleCatalogPresentation::scoringModeLine(FocusScoringMode::strict), "Current scoring mode: Strict.");
  std::vector<std::string> names;
  for (const auto& card : RuleCatalogPresentation::templates()) names.push_back(card.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Default", "Minimal", "Developer", "Student", "Knowledge Work"}));
}

// The catalog the rules are is the one they are exactly, in any order; any rule of the user's own,
// changed or missing, and it is none.
TEST(RuleCatalogPresentation, TheChosenTemplateIsTheOneTheRulesAreExactly) {
  const LocaleContext locale{"en_US", "UTC"};
  std::vector<RuleRecord> minimal = RuleCatalogLibrary::rules(RuleCatalogTemplate::minimal, locale);
  ASSERT_FALSE(minimal.empty());
  std::vector<RuleRecord> reversed(minimal.rbegin(), minimal.rend());
  std::vector<RuleRecord> reclassified = minimal;
  reclassified.front().classification = reclassified.front().classification == RuleClassification::productive
                                            ? RuleClassification::distracting
                                            : RuleClassification::productive;
  std::vector<RuleRecord> disabled = minimal;
  disabled.back().enabled = !disabled.back().enabled;
  std::vector<RuleRecord> withOwn = minimal;
  withOwn.push_back(
      rule("9F3C0E6A-0000-4000-8000-000000000001", RuleKind::domain, "own.example", RuleClassification::productive));
  std::vector<RuleRecord> withoutOne(minimal.begin() + 1, minimal.end());
  struct Case {
    const char* name;
    std::vector<RuleRecord> rules;
    std::optional<RuleCatalogTemplate> chosen;
  };
  const std::vector<Case> cases{
      {"as applied", minimal, RuleCatalogTemplate::minimal},
      {"in another order", reversed, RuleCatalogTemplate::minimal},
      {"the default", RuleCatalogLibrary::rules(RuleCatalogTemplate::default_, locale), RuleCatalogTemplate::default_},
      {"a rule reclassified", reclassified, std::nullopt},
      {"a rule turned off", disabled, std::nullopt},
      {"a rule of the user's own added", withOwn, std::nullopt},
      {"a rule deleted", withoutOne, std::nullopt},
      {"no rules", {}, std::nullopt},
  };
  for (const Case& one : cases)
    EXPECT_EQ(RuleCatalogPresentation::appliedTemplate(one.rules, locale), one.chosen) << one.name;
}

// What applying a template would lose: rules the user added and catalog rules they changed; the
// rules of any catalog as it made them come back with a template and are not counted.
TEST(RuleCatalogPresentation, OwnRulesAreTheAddedAndTheChangedNotAnyCatalogsOwn) {
  const LocaleContext locale{"en_US", "UTC"};
  const std::vector<RuleRecord> minimal = RuleCatalogLibrary::rules(RuleCatalogTemplate::minimal, locale);
  const std::vector<RuleRecord> developer = RuleCatalogLibrary::rules(RuleCatalogTemplate::developer, locale);
  ASSERT_GE(minimal.size(), 2u);
  const RuleRecord own =
      rule("9F3C0E6A-0000-4000-8000-000000000001", RuleKind::domain, "own.example", RuleClassification::productive);
  const auto with = [](std::vector<RuleRecord> rules, std::initializer_list<RuleRecord> more) {
    rules.insert(rules.end(), more);
    return rules;
  };
  std::vector<RuleRecord> changed = minimal;
  changed[0].classification = changed[0].classification == RuleClassification::distracting
                                  ? RuleClassification::productive
                                  : RuleClassification::distracting;
  changed[1].enabled = !changed[1].enabled;
  // A catalog rule's id on a value of the user's own.
  RuleRecord renamed = minimal.front();
  renamed.matchValue = "own.example";
  struct Case {
    const char* name;
    std::vector<RuleRecord> rules;
    std::size_t own;
  };
  const std::vector<Case> cases{
      {"no rules", {}, 0},
      {"one catalog as made", minimal, 0},
      {"two catalogs mixed", with(minimal, {developer.back()}), 0},
      {"a catalog and one added", with(minimal, {own}), 1},
      {"two catalog rules changed", changed, 2},
      {"a catalog id with another value", {renamed}, 1},
      {"only rules of the user's own", kRules, kRules.size()},
  };
  for (const Case& one : cases)
    EXPECT_EQ(RuleCatalogPresentation::ownRuleCount(one.rules, locale), one.own) << one.name;
}

TEST(RuleCatalogPresentation, TheQuestionNamesTheCatalogAndHowManyRulesAreLost) {
  EXPECT_EQ(RuleCatalogPresentation::confirmationMessage(RuleCatalogTemplate::knowledgeWork, 1),
            "Applying the Knowledge Work catalog replaces every rule. 1 rule you added or changed yourself will be "
            "lost unless you export the rule set first.");
  EXPECT_EQ(RuleCatalogPresentation::confirmationMessage(RuleCatalogTemplate::minimal, 31),
            "Applying the Minimal catalog replaces every rule. 31 rules you added or changed yourself will be lost "
            "unless you export the rule set first.");
}

RuleEditorState editing(const RuleEditorDraft& draft, bool selected, bool details = false) {
  RuleEditorState state;
  if (selected) state.select("picked", {rule("picked", draft.kind, draft.value, draft.classification)});
  state.draft() = draft;
  if (details) state.toggleTechnicalDetails();
  return state;
}

TEST(RuleEditorPresentation, ValueRowExplanationDetailsAndEnabledStatesFollowTheDraft) {
  struct Case {
    std::string name;
    RuleEditorState state;
    bool showsChosenApp;
    std::string chosenAppLabel;
    bool placeholder;
    std::string valueLabel;
    bool chooseApp;
    std::string explanation;
    std::string technicalSummary;
    std::optional<std::string> storedValue;
    bool deleteEnabled;
    bool saveEnabled;
  };
  const std::vector<Case> cases{
      {"a new, empty website rule", editing({}, false), false, "Choose an app", true, "Website", false,
       "Use this for one specific website.", "Domain Rule \u2022 Exact", std::nullopt, false, false},
      {"a blank value cannot be saved", editing({" \t\n", RuleKind::domain, RuleMatchType::suffix}, true), false,
       "Choose an app", true, "Website", false, "Use this to cover a website and its subdomains.",
       "Domain Rule \u2022 Suffix", std::nullopt, true, false},
      {"blanks around a website are trimmed for storing", editing({"  news.example  "}, false), false, "news.example",
       false, "Website", false, "Use this for one specific website.", "Domain Rule \u2022 Exact", "news.example", false,
       true},
      {"an exact app rule shows the installed app's name", editing({"com.microsoft.VSCode", RuleKind::bundleID}, true),
       true, "Visual Studio Code", false, "App", true,
       "Use this for one specific app. Choose an app to show its name here while storing the application ID "
       "under the hood.",
       "App ID Rule \u2022 Exact", "com.microsoft.VSCode", true, true},
      {"an exact app rule with nothing chosen", editing({"", RuleKind::bundleID}, false), true, "Choose an app", true,
       "App", true,
       "Use this for one specific app. Choose an app to show its name here while storing the "
       "application ID under the hood.",
       "App ID Rule \u2022 Exact", std::nullopt, false, false},
      {"a website value switched to an exact app rule shows the text itself",
       editing({"github.com", RuleKind::bundleID}, false), true, "github.com", false, "App", true,
       "Use this for one specific app. Choose an app to show its name here while storing the application ID "
       "under the hood.",
       "App ID Rule \u2022 Exact", "github.com", false, true},
      {"a suffix app rule is typed and can still be chosen",
       editing({"com.jetbrains", RuleKind::bundleID, RuleMatchType::suffix}, false, true), false, "com.jetbrains",
       false, "App", true, "Use this when related apps share the same ending.", "App ID Rule \u2022 Suffix",
       "com.jetbrains", false, true},
      {"an app group", editing({"Games", RuleKind::appFamily, RuleMatchType::suffix}, true), false, "Games", false,
       "App Group", false, "Use this only for advanced grouped app matching.", "App Family Rule \u2022 Suffix", "Games",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RuleEditorPresentation shown = RuleEditorPresentation::make(c.state, installed);
    EXPECT_EQ(shown.showsChosenApp, c.showsChosenApp);
    EXPECT_EQ(shown.chosenAppLabel, c.chosenAppLabel);
    EXPECT_EQ(shown.chosenAppIsPlaceholder, c.placeholder);
    EXPECT_EQ(shown.valueLabel, c.valueLabel);
    EXPECT_EQ(shown.showsChooseApp, c.chooseApp);
    EXPECT_EQ(shown.matchExplanation, c.explanation);
    EXPECT_EQ(shown.technicalSummary, c.technicalSummary);
    EXPECT_EQ(shown.storedValue, c.storedValue);
    EXPECT_EQ(shown.deleteEnabled, c.deleteEnabled);
    EXPECT_EQ(shown.saveEnabled, c.saveEnabled);
    EXPECT_EQ(shown.detailsChevronSymbol, c.state.showsTechnicalDetails() ? "chevron.up" : "chevron.down");
  }
  EXPECT_EQ(ruleKindSentence(RuleKind::domain), "Website rules store raw domain values such as youtube.com.");
  EXPECT_EQ(ruleValuePrompt(RuleKind::domain), "youtube.com");
  // An app is named as this desktop names it, by its application ID or its name.
  EXPECT_EQ(ruleValuePrompt(RuleKind::bundleID), "org.mozilla.firefox");
  EXPECT_EQ(ruleValuePrompt(RuleKind::appFamily), "Firefox");
  EXPECT_EQ(ruleKindSentence(RuleKind::bundleID), "App rules store the app's application ID under the hood.");
}

TEST(RuleEditorState, TheDraftIsTrimmedOnlyInTheRuleItSaves) {
  RuleEditorState state;
  state.draft() = {"  news.example \n", RuleKind::domain, RuleMatchType::suffix, RuleClassification::distracting,
                   false};
  EXPECT_EQ(state.ruleToSave("NEW-ID"), rule("NEW-ID", RuleKind::domain, "news.example",
                                             RuleClassification::distracting, RuleMatchType::suffix, false));
  EXPECT_EQ(state.draft().value, "  news.example \n");
  state.select("hub", kRules);
  state.draft().classification = RuleClassification::distracting;
  // An edited existing rule keeps its id.
  EXPECT_EQ(state.ruleToSave("NEW-ID").id, "hub");
  EXPECT_EQ(state.ruleToSave("NEW-ID").classification, RuleClassification::distracting);
}

TEST(RuleEditorState, SelectionFollowsTheRulesAsTheyChange) {
  const std::vector<RuleRecord> hubOnly{kRules[3]};
  struct Case {
    std::string name;
    std::function<void(RuleEditorState&)> before;
    std::vector<RuleRecord> rules;
    std::vector<RuleRecord> listed;
    std::optional<std::string> selected;
    RuleEditorDraft draft;
  };
  const std::vector<Case> cases{
      {"nothing selected: the first listed rule", [](RuleEditorState&) {}, kRules, hubOnly, "hub",
       RuleEditorDraft::of(kRules[3])},
      {"nothing listed: the first of all rules",
       [](RuleEditorState&) {},
       kRules,
       {},
       "family",
       RuleEditorDraft::of(kRules[0])},
      {"no rules at all: a new website rule",
       [](RuleEditorState& s) { s.draft().value = "typed"; },
       {},
       {},
       std::nullopt,
       RuleEditorDraft{}},
      {"a selected rule hidden by the search stays, its unsaved edits replaced",
       [](RuleEditorState& s) {
         s.select("slack", kRules);
         s.draft().value = "unsaved";
       },
       kRules, hubOnly, "slack", RuleEditorDraft::of(kRules[2])},
      {"a selected rule that is gone: the first listed rule", [](RuleEditorState& s) { s.select("gone", kRules); },
       kRules, hubOnly, "hub", RuleEditorDraft::of(kRules[3])},
      {"after a save the editor stays empty once",
       [](RuleEditorState& s) {
         s.select("code", kRules);
         s.applySaveOutcome(true);
       },
       kRules, kRules, std::nullopt, RuleEditorDraft{}},
      {"a refused save changes nothing",
       [](RuleEditorState& s) {
         s.select("code", kRules);
         s.draft().value = " ";
         s.applySaveOutcome(false);
       },
       kRules, kRules, "code", RuleEditorDraft::of(kRules[1])},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleEditorState state;
    c.before(state);
    state.syncSelection(c.rules, c.listed);
    EXPECT_EQ(state.selectedRuleID(), c.selected);
    EXPECT_EQ(state.draft(), c.draft);
  }

  // The wish to stay empty holds once: the next synchronisation selects again.
  RuleEditorState state;
  state.applySaveOutcome(true);
  state.syncSelection(kRules, kRules);
  EXPECT_EQ(state.selectedRuleID(), std::nullopt);
  state.syncSelection(kRules, kRules);
  EXPECT_EQ(state.selectedRuleID(), "family");
}

TEST(RuleEditorState, NewRulesAndSelectionsKeepTheTechnicalDetailsAsTheyAre) {
  RuleEditorState state;
  state.toggleTechnicalDetails();
  state.select("code", kRules);
  state.startNewRule();
  state.applySaveOutcome(true);
  EXPECT_TRUE(state.showsTechnicalDetails());
  EXPECT_EQ(state.selectedRuleID(), std::nullopt);
}

TEST(RuleEditorSaveFeedback, SuccessAndErrorTexts) {
  const RuleEditorSaveFeedback saved = RuleEditorSaveFeedback::afterSave(true, "Stale banner");
  EXPECT_EQ(saved.style, RuleEditorSaveFeedback::Style::success);
  EXPECT_EQ(saved.message, "Rule saved.");
  EXPECT_EQ(RuleEditorSaveFeedback::afterSave(false, "Enter a website before saving.").message,
            "Enter a website before saving.");
  EXPECT_EQ(RuleEditorSaveFeedback::afterSave(false, std::nullopt).message, "Could not save rule.");
  EXPECT_EQ(RuleEditorSaveFeedback::afterSave(false, " ").message, "Could not save rule.");
  // Two feedbacks of the same text are told apart.
  EXPECT_NE(saved.id, RuleEditorSaveFeedback::afterSave(true, std::nullopt).id);
  EXPECT_EQ(saved.id.size(), 36U);
  EXPECT_EQ(RuleEditorSaveFeedback::symbol(RuleEditorSaveFeedback::Style::success), "checkmark.circle.fill");
  EXPECT_EQ(RuleEditorSaveFeedback::tint(RuleEditorSaveFeedback::Style::error), NamedColor::red);
}

class RuleSaveToastTiming : public ::testing::Test {
 protected:
  RuleEditorSaveFeedback success() { return RuleEditorSaveFeedback::afterSave(true, std::nullopt); }
  RuleEditorSaveFeedback failure() { return RuleEditorSaveFeedback::afterSave(false, "Disk full."); }

  FakeClock clock;
  ManualLoop loop{clock};
  int changes = 0;
  RuleSaveFeedbackTimer timer{loop, [this] { ++changes; }};
};

TEST_F(RuleSaveToastTiming, EachStyleShowsAtOnceAndGoesAfterItsOwnTime) {
  struct Case {
    bool stored;
    double seconds;
  };
  for (const Case c : {Case{true, 2.2}, Case{false, 4.0}}) {
    SCOPED_TRACE(c.seconds);
    const RuleEditorSaveFeedback feedback = c.stored ? success() : failure();
    timer.show(feedback);
    EXPECT_EQ(timer.feedback(), feedback);
    loop.advance(c.seconds - 0.05);
    EXPECT_EQ(timer.feedback(), feedback);
    loop.advance(0.1);
    EXPECT_EQ(timer.feedback(), std::nullopt);
    EXPECT_FALSE(timer.hasDismissal());
  }
  EXPECT_EQ(changes, 4);
}

TEST_F(RuleSaveToastTiming, ALaterSaveReplacesTheToastAndGetsItsFullTime) {
  timer.show(success());
  loop.advance(1);
  const RuleEditorSaveFeedback second = success();
  timer.show(second);
  loop.advance(2);  // the first one's 2.2 seconds are over
  EXPECT_EQ(timer.feedback(), second);
  loop.advance(0.3);
  EXPECT_EQ(timer.feedback(), std::nullopt);

  // An error followed by a success: gone 2.2 seconds after the success, not at the error's 4.
  timer.show(failure());
  loop.advance(1);
  timer.show(success());
  loop.advance(2.3);
  EXPECT_EQ(timer.feedback(), std::nullopt);
  EXPECT_EQ(loop.pendingTimers(), 0U);
}

TEST_F(RuleSaveToastTiming, HidingTheScreenEndsTheDismissalAndKeepsTheToast) {
  const RuleEditorSaveFeedback feedback = success();
  timer.show(feedback);
  timer.cancelDismissal();
  loop.advance(10);
  EXPECT_EQ(timer.feedback(), feedback);
  EXPECT_EQ(loop.pendingTimers(), 0U);
}

}  // namespace
}  // namespace lanternmoss::test
