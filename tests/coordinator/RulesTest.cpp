// Rules management through the real coordinator on a real file: one-click classification,
// saving, deleting, templates, and the rule-set file through scripted panels. The rules table
// is read back with the sqlite3 tool.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/RuleSetTransferService.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

// A coordinator whose rules are exactly `rules` (the default catalog replaced).
struct RulesFixture {
  explicit RulesFixture(const std::vector<RuleRecord>& rules = {}) : coordinator(harness.launch()) {
    coordinator.store().replaceAllRules(rules);
    coordinator.reloadFromStore();
  }

  // "id kind match_type match_value classification enabled", by id.
  std::vector<std::string> table() const {
    std::vector<std::string> out;
    for (const Json& row : harness.rows("SELECT id || ' ' || kind || ' ' || match_type || ' ' || match_value || ' ' || "
                                        "classification || ' ' || enabled AS line FROM rules ORDER BY id;"))
      out.push_back(row.at("line").get<std::string>());
    return out;
  }
  std::vector<std::string> events() const { return harness.capturedEvents(); }
  std::optional<std::string> banner() const { return coordinator.interface.warningBanner.get(); }

  CoordinatorHarness harness;
  SessionCoordinator& coordinator;
};

RuleRecord rule(std::string id, RuleKind kind, RuleMatchType type, std::string value, RuleClassification classification,
                bool enabled = true) {
  return {std::move(id), kind, type, std::move(value), classification, enabled};
}

bool isUpperCaseUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

TEST(RulesManagement, OneClickReusesOnlyTheFirstExactRuleOfTheSameKindAndValue) {
  const std::vector<RuleRecord> seeded = {
      rule("A-DISABLED", RuleKind::domain, RuleMatchType::exact, "video.example", RuleClassification::distracting,
           false),
      rule("B-SUFFIX", RuleKind::domain, RuleMatchType::suffix, "news.example", RuleClassification::distracting),
      rule("C-FIRST", RuleKind::domain, RuleMatchType::exact, "twice.example", RuleClassification::distracting),
      rule("D-SECOND", RuleKind::domain, RuleMatchType::exact, "twice.example", RuleClassification::distracting),
      rule("E-APP", RuleKind::bundleID, RuleMatchType::exact, "mail.example", RuleClassification::neutral),
  };
  struct Case {
    RuleTarget target;
    RuleClassification classification;
    std::optional<std::string> reusedID;  // none: a new rule
    std::string banner;
  };
  const std::vector<Case> cases = {
      {{RuleKind::domain, "video.example", "Video"},
       RuleClassification::productive,
       "A-DISABLED",
       "Marked Video as Productive."},
      {{RuleKind::domain, "news.example", "News"},
       RuleClassification::neutral,
       std::nullopt,
       "Marked News as Neutral."},
      {{RuleKind::domain, "Twice.example", "Twice"},
       RuleClassification::productive,
       std::nullopt,
       "Marked Twice as Productive."},  // case-sensitive
      {{RuleKind::domain, "twice.example", "Twice"},
       RuleClassification::productive,
       "C-FIRST",
       "Marked Twice as Productive."},
      {{RuleKind::domain, "mail.example", "Mail site"},
       RuleClassification::distracting,
       std::nullopt,
       "Marked Mail site as Distracting."},  // another kind
  };
  for (const Case& test : cases) {
    RulesFixture fixture(seeded);
    const std::string what = test.target.matchValue;
    ASSERT_TRUE(fixture.coordinator.classifyTarget(test.target, test.classification)) << what;
    EXPECT_EQ(fixture.banner(), test.banner) << what;
    std::vector<RuleRecord> rules = fixture.coordinator.store().allRules();
    const auto stored = std::find_if(rules.begin(), rules.end(), [&](const RuleRecord& r) {
      return r.kind == test.target.kind && r.matchValue == test.target.matchValue &&
             r.matchType == RuleMatchType::exact && r.classification == test.classification;
    });
    ASSERT_NE(stored, rules.end()) << what;
    EXPECT_TRUE(stored->enabled) << what;
    if (test.reusedID) {
      EXPECT_EQ(stored->id, *test.reusedID) << what;
      EXPECT_EQ(rules.size(), seeded.size()) << what;
    } else {
      EXPECT_TRUE(isUpperCaseUuid(stored->id)) << stored->id;
      EXPECT_EQ(rules.size(), seeded.size() + 1) << what;
    }
    // Every other seeded rule is as it was (the suffix rule and the second duplicate included).
    for (const RuleRecord& before : seeded) {
      if (before.id != stored->id) {
        EXPECT_NE(std::find(rules.begin(), rules.end(), before), rules.end()) << what << ": " << before.id;
      }
    }
    EXPECT_EQ(fixture.coordinator.history.rules.get(), fixture.coordinator.store().allRules()) << what;
  }
}

TEST(RulesManagement, ABlankValueIsRefusedWithItsKindsMessageAndAValueIsTrimmed) {
  RulesFixture fixture;
  SessionCoordinator& c = fixture.coordinator;
  for (const auto& [kind, message] :
       std::vector<std::pair<RuleKind, std::string>>{{RuleKind::domain, "Enter a website before saving."},
                                                     {RuleKind::bundleID, "Enter an app before saving."},
                                                     {RuleKind::appFamily, "Enter an app group before saving."}}) {
    EXPECT_FALSE(c.saveRule(rule("X", kind, RuleMatchType::exact, " \t\n ", RuleClassification::neutral)));
    EXPECT_EQ(fixture.banner(), message);
  }
  EXPECT_TRUE(fixture.table().empty());
  c.interface.warningBanner.set(std::nullopt);
  EXPECT_TRUE(c.saveRule(
      rule("X", RuleKind::domain, RuleMatchType::suffix, "  docs.example\n", RuleClassification::productive)));
  EXPECT_EQ(fixture.table(), std::vector<std::string>{"X domain suffix docs.example productive 1"});
  EXPECT_EQ(fixture.banner(), std::nullopt);  // saving alone says nothing
}

TEST(RulesManagement, DeletingAndApplyingATemplateReplaceTheTable) {
  RulesFixture fixture(
      {rule("MINE", RuleKind::domain, RuleMatchType::exact, "mine.example", RuleClassification::productive)});
  SessionCoordinator& c = fixture.coordinator;
  c.deleteRule("NOT-THERE");
  EXPECT_EQ(fixture.banner(), "Rule deleted.");
  EXPECT_EQ(fixture.table().size(), 1u);
  c.deleteRule("MINE");
  EXPECT_TRUE(fixture.table().empty());

  c.applyRuleCatalogTemplate(RuleCatalogTemplate::knowledgeWork);
  EXPECT_EQ(fixture.banner(), "Applied the Knowledge Work catalog.");
  std::vector<RuleRecord> expected =
      RuleCatalogLibrary::rules(RuleCatalogTemplate::knowledgeWork, LocaleContext::make("en_US", "UTC"));
  std::vector<RuleRecord> stored = c.store().allRules();
  const auto byID = [](const RuleRecord& a, const RuleRecord& b) { return a.id < b.id; };
  std::sort(expected.begin(), expected.end(), byID);
  std::sort(stored.begin(), stored.end(), byID);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(fixture.harness.lastCapture("rule_catalog_applied").at("rule_catalog_template"), "knowledge_work");
}

TEST(RulesManagement, ATemplateThatCannotBeWrittenLeavesTheUserRules) {
  RulesFixture fixture(
      {rule("MINE", RuleKind::domain, RuleMatchType::exact, "mine.example", RuleClassification::productive)});
  // The third insert is refused.
  sqlite3Tool(fixture.harness.databasePath(),
              "CREATE TABLE seen(n INTEGER); CREATE TRIGGER refuse BEFORE INSERT ON rules "
              "WHEN (SELECT COUNT(*) FROM seen) >= 2 BEGIN SELECT RAISE(ABORT, 'The disk is full'); END; "
              "CREATE TRIGGER count AFTER INSERT ON rules BEGIN INSERT INTO seen VALUES (1); END;");
  fixture.coordinator.applyRuleCatalogTemplate(RuleCatalogTemplate::minimal);
  ASSERT_TRUE(fixture.banner());
  EXPECT_EQ(fixture.banner()->rfind("Lanternmoss could not read or save its data.", 0), 0u) << *fixture.banner();
  EXPECT_EQ(fixture.harness.log().linesContaining("SQLite: The disk is full"), 1u) << fixture.harness.log().text();
  EXPECT_EQ(fixture.table(), std::vector<std::string>{"MINE domain exact mine.example productive 1"});
  for (const std::string& event : fixture.events()) EXPECT_NE(event, "rule_catalog_applied");
}

struct RuleSetFiles : RulesFixture {
  using RulesFixture::RulesFixture;
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = files.path() / name;
    writeFileBytes(path, bytes);
    return path;
  }
  void importFile(const std::filesystem::path& path) {
    harness.fileDialogs().answerOpen(path);
    coordinator.importRuleSet();
    awaitImport();
  }
  // Turns the loop until the file read on the import's own thread has been taken in.
  void awaitImport() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (coordinator.history.ruleSetImportRunning.get()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the import never ended";
      if (harness.loop().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  TemporaryFolder files;
};

const std::vector<RuleRecord> kOldRules = {
    rule("OLD-1", RuleKind::domain, RuleMatchType::exact, "old.example", RuleClassification::distracting),
    rule("OLD-2", RuleKind::bundleID, RuleMatchType::exact, "com.example.Old", RuleClassification::productive)};

TEST(RulesManagement, AnImportReplacesTheRulesAndTheScoringModeAsTheFileHasThem) {
  RuleSetFiles fixture(kOldRules);
  SessionCoordinator& c = fixture.coordinator;
  c.settings.scoringMode.set(FocusScoringMode::strict);
  const std::vector<RuleRecord> imported = {
      rule("NEW-1", RuleKind::domain, RuleMatchType::suffix, " spaced.example ", RuleClassification::productive, false),
      rule("NEW-2", RuleKind::appFamily, RuleMatchType::exact, "", RuleClassification::neutral),
      rule("NEW-1", RuleKind::domain, RuleMatchType::exact, "later.example", RuleClassification::distracting)};
  fixture.importFile(fixture.write(
      "mine.json", RuleSetTransferService::encodeRuleSetTransferDocument(imported, FocusScoringMode::permissive, 0)));
  EXPECT_EQ(fixture.banner(), "Imported 3 rules from mine.json.");
  // Kept exactly as written, unchecked; a later rule of the same id wins.
  EXPECT_EQ(fixture.table(), (std::vector<std::string>{"NEW-1 domain exact later.example distracting 1",
                                                       "NEW-2 app_family exact  neutral 1"}));
  EXPECT_EQ(c.settings.scoringMode.get(), FocusScoringMode::permissive);
  EXPECT_EQ(fixture.harness.rows("SELECT value_json FROM app_settings WHERE key = 'focus_scoring_mode';")
                .at(0)
                .at("value_json"),
            "permissive");
  EXPECT_EQ(c.history.rules.get(), c.store().allRules());
  EXPECT_EQ(fixture.harness.fileDialogs().shown.back().title, "Import Lanternmoss Rule Set");

  fixture.importFile(fixture.write(
      "empty.json", RuleSetTransferService::encodeRuleSetTransferDocument({}, FocusScoringMode::strict, 0)));
  EXPECT_EQ(fixture.banner(), "Imported 0 rules from empty.json.");
  EXPECT_TRUE(fixture.table().empty());
}

TEST(RulesManagement, AFileThatCannotBeImportedLeavesEveryRule) {
  const std::string valid = RuleSetTransferService::encodeRuleSetTransferDocument(
      {rule("NEW", RuleKind::domain, RuleMatchType::exact, "new.example", RuleClassification::productive)},
      FocusScoringMode::permissive, 0);
  const std::string version2 =
      R"({"version":2,"exportedAt":"2025-01-31T09:30:00Z","scoringMode":"permissive","rules":[]})";
  struct Case {
    std::string what;
    std::function<std::filesystem::path(RuleSetFiles&)> file;
    std::optional<std::string> banner;  // exact, when the text is ours
    std::function<void(RuleSetFiles&)> prepare = {};
  };
  const std::vector<Case> cases = {
      {"another version", [&](RuleSetFiles& f) { return f.write("v2.json", version2); },
       "Unsupported rule set version 2."},
      {"not JSON", [](RuleSetFiles& f) { return f.write("notes.txt", "rules: all of them"); },
       "The data couldn't be read because it isn't valid JSON (line 1, column 1)."},
      // What no one could type in the rule editor, or a set too large to work with.
      {"a value longer than a typed one",
       [](RuleSetFiles& f) {
         const RuleRecord longValue =
             rule("NEW", RuleKind::domain, RuleMatchType::exact, std::string(254, 'v'), RuleClassification::productive);
         return f.write("long.json", RuleSetTransferService::encodeRuleSetTransferDocument(
                                         {kOldRules[0], longValue}, FocusScoringMode::permissive, 0));
       },
       "Rule 2 of this rule set has a value longer than 253 characters, the most a rule's value can have."},
      {"too many rules",
       [](RuleSetFiles& f) {
         std::string rules;
         for (int i = 0; i < 10'001; ++i)
           rules += std::string(i == 0 ? "" : ",") +
                    R"({"classification":"neutral","enabled":true,"id":"R","kind":"domain","matchType":"exact",)"
                    R"("matchValue":"a.example"})";
         const std::string head = R"({"version":1,"exportedAt":"2025-01-31T09:30:00Z","scoringMode":"strict",)";
         return f.write("many.json", head + R"("rules":[)" + rules + "]}");
       },
       "This rule set holds more than 10000 rules; a rule set can hold at most 10000."},
      {"no file", [](RuleSetFiles& f) { return f.files.path() / "gone.json"; }, std::nullopt},
      {"a folder", [](RuleSetFiles& f) { return f.files.path(); }, std::nullopt},
      {"huge", [](RuleSetFiles& f) { return f.write("huge.json", std::string(20 * 1024 * 1024, ' ')); }, std::nullopt},
      {"refused half way",
       [&](RuleSetFiles& f) {
         sqlite3Tool(f.harness.databasePath(),
                     "CREATE TRIGGER refuse BEFORE INSERT ON rules WHEN NEW.id = 'NEW' "
                     "BEGIN SELECT RAISE(ABORT, 'The disk is full'); END;");
         return f.write("fine.json", valid);
       },
       std::nullopt},
  };
  for (const Case& test : cases) {
    RuleSetFiles fixture(kOldRules);
    fixture.coordinator.settings.scoringMode.set(FocusScoringMode::strict);
    const std::vector<std::string> before = fixture.table();
    fixture.importFile(test.file(fixture));
    ASSERT_TRUE(fixture.banner()) << test.what;
    if (test.banner) {
      EXPECT_EQ(fixture.banner(), test.banner) << test.what;
    }
    EXPECT_EQ(fixture.banner()->rfind("Imported", 0), std::string::npos) << test.what;
    EXPECT_EQ(fixture.table(), before) << test.what;
    EXPECT_EQ(fixture.coordinator.settings.scoringMode.get(), FocusScoringMode::strict) << test.what;
    EXPECT_EQ(fixture.coordinator.history.rules.get().size(), kOldRules.size()) << test.what;
  }
}

TEST(RulesManagement, AnImportIsReadAwayFromTheLoopAndSaysSoWhenItTakesLonger) {
  // As many rules as a set may hold, each of the longest value.
  std::vector<RuleRecord> most;
  for (int i = 0; i < 10'000; ++i) {
    std::string value = std::to_string(i) + " ";
    value.resize(253, 'w');
    most.push_back(rule("RULE-" + std::to_string(i), RuleKind::appFamily, RuleMatchType::suffix, value,
                        RuleClassification::distracting));
  }
  RuleSetFiles fixture(kOldRules);
  SessionCoordinator& c = fixture.coordinator;
  const std::filesystem::path file = fixture.write(
      "most.json", RuleSetTransferService::encodeRuleSetTransferDocument(most, FocusScoringMode::permissive, 0));
  const std::vector<std::string> before = fixture.table();

  fixture.harness.fileDialogs().answerOpen(file);
  c.importRuleSet();
  // Back at once: the file is read on a thread of its own, and nothing has changed yet.
  EXPECT_TRUE(c.history.ruleSetImportRunning.get());
  EXPECT_EQ(fixture.table(), before);
  EXPECT_EQ(c.history.rules.get().size(), kOldRules.size());
  // Longer than a moment, it says that it runs.
  fixture.harness.loop().advance(0.3);
  EXPECT_EQ(fixture.banner(), "Importing rules from most.json...");
  fixture.awaitImport();
  EXPECT_EQ(fixture.banner(), "Imported 10000 rules from most.json.");
  EXPECT_EQ(c.history.rules.get().size(), 10'000u);
  EXPECT_EQ(c.settings.scoringMode.get(), FocusScoringMode::permissive);

  // Two chosen one after the other are taken in that order, and a quick one says nothing of
  // running.
  fixture.harness.fileDialogs().answerOpen(file);
  c.importRuleSet();
  fixture.harness.fileDialogs().answerOpen(fixture.write(
      "few.json", RuleSetTransferService::encodeRuleSetTransferDocument(kOldRules, FocusScoringMode::strict, 0)));
  c.importRuleSet();
  fixture.awaitImport();
  EXPECT_EQ(fixture.banner(), "Imported 2 rules from few.json.");
  EXPECT_EQ(fixture.table(), before);
  EXPECT_EQ(c.settings.scoringMode.get(), FocusScoringMode::strict);
  fixture.harness.loop().advance(1);
  EXPECT_EQ(fixture.banner(), "Imported 2 rules from few.json.");
}

TEST(RulesManagement, ThousandsOfRulesWithOddTextRoundTripThroughAFile) {
  std::vector<RuleRecord> many;
  const std::vector<std::string> odd = {"ümlaut.example", "e\u0301.example",    "\u202Eevil.example",
                                        "𝔘𝔫𝔦.example",    "a\"quote\\.example", "日本.example",
                                        "tab\there",      "zero\u200Bwidth"};
  for (int i = 0; i < 5000; ++i)
    many.push_back(rule("RULE-" + std::to_string(i), i % 2 ? RuleKind::domain : RuleKind::bundleID,
                        i % 3 ? RuleMatchType::exact : RuleMatchType::suffix, odd[i % odd.size()] + std::to_string(i),
                        static_cast<RuleClassification>(i % 3), i % 5 != 0));
  RuleSetFiles fixture(many);
  SessionCoordinator& c = fixture.coordinator;
  c.settings.scoringMode.set(FocusScoringMode::permissive);
  const std::filesystem::path target = fixture.files.path() / "backup" / "rules.json";
  std::filesystem::create_directories(target.parent_path());
  fixture.harness.fileDialogs().answerSave(target);
  c.exportRuleSet();
  EXPECT_EQ(fixture.banner(), "Exported rules to rules.json.");
  const ScriptedFileDialogs::Shown shown = fixture.harness.fileDialogs().shown.back();
  EXPECT_EQ(shown, (ScriptedFileDialogs::Shown{"Export Lanternmoss Rule Set",
                                               "Lanternmoss-permissive.lanternmossrules.json"}));
  const TelemetryPayload exported = fixture.harness.lastCapture("export_used");
  EXPECT_EQ(exported.at("export_type"), "rule_set");
  EXPECT_EQ(exported.at("export_action"), "save");
  EXPECT_EQ(exported.at("surface_id"), "settings");
  // The saved bytes are the document of what the coordinator holds.
  const RuleSetTransferDocument document = RuleSetTransferService::decodeRuleSetTransferDocument(fileBytes(target));
  EXPECT_EQ(document.rules, c.history.rules.get());
  EXPECT_EQ(document.scoringMode, FocusScoringMode::permissive);

  const std::vector<std::string> before = fixture.table();
  c.deleteRule("RULE-1");
  c.settings.scoringMode.set(FocusScoringMode::strict);
  fixture.importFile(target);
  EXPECT_EQ(fixture.banner(), "Imported 5000 rules from rules.json.");
  EXPECT_EQ(fixture.table(), before);
  EXPECT_EQ(c.settings.scoringMode.get(), FocusScoringMode::permissive);
}

TEST(RulesManagement, ACancelledPanelOrAnUnwritableFolderChangesNothing) {
  RuleSetFiles fixture(kOldRules);
  SessionCoordinator& c = fixture.coordinator;
  c.interface.warningBanner.set("Earlier.");
  const std::vector<std::string> events = fixture.events();
  c.importRuleSet();  // no answer queued: cancelled
  c.exportRuleSet();
  EXPECT_EQ(fixture.harness.fileDialogs().shown.size(), 2u);
  EXPECT_EQ(fixture.banner(), "Earlier.");
  EXPECT_EQ(fixture.events(), events);
  EXPECT_EQ(fixture.table().size(), kOldRules.size());

  // A "folder" that is a file cannot take one, whoever runs this.
  const std::filesystem::path notAFolder = fixture.write("plain", "x");
  fixture.harness.fileDialogs().answerSave(notAFolder / "rules.json");
  c.exportRuleSet();
  ASSERT_TRUE(fixture.banner());
  EXPECT_EQ(fixture.banner()->rfind("Exported", 0), std::string::npos);
  EXPECT_EQ(fileBytes(notAFolder), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.files.path()), {}), 1);
  EXPECT_EQ(fixture.events(), events);
}

}  // namespace
}  // namespace lanternmoss::test
