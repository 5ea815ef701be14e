#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/AppSettingKeys.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"
#include "storage/BucketStore.hpp"
#include "tests/storage/SettingsStoreFixture.hpp"

namespace lanternmoss {
namespace {

using test::SettingsStoreFixture;

constexpr const char* kInsertRawRule =
    "INSERT INTO rules (id, kind, match_type, match_value, classification, enabled, created_at, updated_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, 0, 0);";

RuleRecord userRule(std::string id, RuleKind kind, std::string value, RuleClassification classification) {
  return RuleRecord{.id = std::move(id),
                    .kind = kind,
                    .matchType = kind == RuleKind::domain ? RuleMatchType::suffix : RuleMatchType::exact,
                    .matchValue = std::move(value),
                    .classification = classification,
                    .enabled = true};
}

std::vector<RuleRecord> sortedByID(std::vector<RuleRecord> rules) {
  std::sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return rules;
}

class RulesStore : public SettingsStoreFixture {
 protected:
  // Makes SQLite refuse one kind of statement, as a full disk or a failing write would.
  void refuse(const std::string& table, const std::string& event, const std::string& when = "1") {
    tool("CREATE TRIGGER refuse_" + table + " BEFORE " + event + " ON " + table + " WHEN " + when +
         " BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  }
  void allow(const std::string& table) { tool("DROP TRIGGER refuse_" + table + ";"); }
};

TEST_F(RulesStore, FreshDatabaseHoldsTheDefaultTemplateAndTheBootstrapMarker) {
  const std::vector<RuleRecord> rules = store().allRules();

  EXPECT_EQ(rules.size(), 764u);
  EXPECT_EQ(sortedByID(rules),
            sortedByID(RuleCatalogLibrary::rules(RuleCatalogTemplate::default_, LocaleContext::make("en_US", "UTC"))));
  EXPECT_EQ(tool("SELECT kind, classification, COUNT(*) FROM rules GROUP BY kind, classification ORDER BY 1, 2;"),
            "app_family|distracting|20\n"
            "bundle_id|distracting|27\n"
            "bundle_id|neutral|194\n"
            "bundle_id|productive|154\n"
            "domain|distracting|107\n"
            "domain|neutral|127\n"
            "domain|productive|135\n");
  EXPECT_EQ(tool("SELECT key || '=' || value_json FROM app_settings;"), "catalog_bootstrap_version=shared_games_v1\n");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM rules WHERE enabled = 1 AND id LIKE 'catalog.%' AND created_at > 0;"), "764\n");
}

TEST_F(RulesStore, AllRulesComeByKindThenMatchValueInByteOrder) {
  const std::vector<RuleRecord> rules = store().allRules();
  const auto byteOrder = [](const RuleRecord& a, const RuleRecord& b) {
    return std::pair(rawValue(a.kind), std::string_view(a.matchValue)) <
           std::pair(rawValue(b.kind), std::string_view(b.matchValue));
  };
  EXPECT_TRUE(std::is_sorted(rules.begin(), rules.end(), byteOrder));
  ASSERT_EQ(rules.front().kind, RuleKind::appFamily);
  EXPECT_EQ(rules.front().matchValue, "Among Us");
  // Lower case sorts after every capital in byte order, unlike the catalog's own order.
  EXPECT_EQ(rules.at(19).matchValue, "inZOI");
  EXPECT_EQ(rules.at(20).kind, RuleKind::bundleID);
  EXPECT_EQ(rules.back().kind, RuleKind::domain);
}

TEST_F(RulesStore, UserRulesWithoutMarkerGainOnlyTheMissingGameFamiliesOnce) {
  store();
  execute("DELETE FROM rules;");
  execute("DELETE FROM app_settings;");
  store().upsertRule(userRule("A1B2", RuleKind::domain, "example.com", RuleClassification::productive));
  // The user reclassified one catalog game; its id exists, so the edit stays.
  store().upsertRule(
      userRule("catalog.app_family.exact.among-us", RuleKind::appFamily, "Among Us", RuleClassification::productive));

  reopen();
  std::vector<RuleRecord> rules = store().allRules();
  EXPECT_EQ(rules.size(), 21u);
  EXPECT_EQ(tool("SELECT classification FROM rules WHERE id = 'catalog.app_family.exact.among-us';"), "productive\n");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM rules WHERE kind = 'app_family' AND classification = 'distracting';"), "19\n");
  EXPECT_EQ(store().stringSetting(AppSettingKey::catalogBootstrapVersion), "shared_games_v1");

  reopen();
  EXPECT_EQ(store().allRules(), rules);
}

TEST_F(RulesStore, GameFamilyDeletedAfterTheMarkerStaysDeletedAcrossLaunches) {
  store().deleteRule("catalog.app_family.exact.block-blast");
  reopen();
  reopen();
  EXPECT_EQ(store().allRules().size(), 763u);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM rules WHERE match_value = 'Block Blast';"), "0\n");
}

TEST_F(RulesStore, RuleSetEmptiedLaterIsRefilledOnlyAtTheNextLaunch) {
  store().deleteAllRules();
  EXPECT_TRUE(store().allRules().empty());
  EXPECT_EQ(reopen().allRules().size(), 764u);
}

TEST_F(RulesStore, UpsertReplacesEveryColumnButCreatedAt) {
  RuleRecord rule = userRule("7F1C", RuleKind::bundleID, "  org.Example.App ", RuleClassification::neutral);
  store().upsertRule(rule);
  execute("UPDATE rules SET created_at = 5, updated_at = 5 WHERE id = ?;", {rule.id});

  rule.classification = RuleClassification::distracting;
  rule.enabled = false;
  rule.matchType = RuleMatchType::suffix;
  store().upsertRule(rule);

  EXPECT_EQ(tool("SELECT kind, match_type, match_value, classification, enabled, created_at, updated_at > 5 "
                 "FROM rules WHERE id = '7F1C';"),
            "bundle_id|suffix|  org.Example.App |distracting|0|5.0|1\n");
  std::vector<RuleRecord> all = store().allRules();
  EXPECT_EQ(std::count(all.begin(), all.end(), rule), 1);
}

TEST_F(RulesStore, DeletingAnUnknownIDIsNoError) {
  EXPECT_NO_THROW(store().deleteRule("no-such-rule"));
  EXPECT_EQ(store().allRules().size(), 764u);
}

TEST_F(RulesStore, ValuesAreBoundNotPastedIntoStatements) {
  const RuleRecord hostile =
      userRule("x'); DROP TABLE rules; --", RuleKind::domain, "a'b\"c;--", RuleClassification::distracting);
  store().upsertRule(hostile);
  std::vector<RuleRecord> all = store().allRules();
  EXPECT_EQ(std::count(all.begin(), all.end(), hostile), 1);
  store().deleteRule(hostile.id);
  EXPECT_EQ(store().allRules().size(), 764u);
}

// A rule whose texts this program does not know (written by hand, or by another version) is
// left out of every read and stays in the table; the other rules still apply.
TEST_F(RulesStore, RowOutsideTheVocabularyIsLeftOutOfEveryRuleRead) {
  const struct {
    const char* kind;
    const char* matchType;
    const char* classification;
  } cases[] = {
      {"Domain", "suffix", "productive"}, {"domain", "Suffix", "productive"}, {"domain", "suffix", "Productive"},
      {"domain", "suffix", ""},           {" domain", "suffix", "neutral"},
  };
  const std::vector<RuleRecord> readable = store().allRules();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.kind) + "/" + c.matchType + "/" + c.classification);
    const std::string id = "bad-" + std::to_string(i);
    execute(kInsertRawRule, {id, c.kind, c.matchType, "example.com", c.classification, 1});
    const std::string stored = tool("SELECT * FROM rules WHERE id = '" + id + "';");
    EXPECT_EQ(store().allRules(), readable);
    EXPECT_EQ(parseJson(store().exportJSON(std::nullopt)).at("rules"), toJson(readable));
    // The catalog bootstrap of the next launch reads them too.
    tool("DELETE FROM app_settings;");
    EXPECT_EQ(reopen().allRules().size(), readable.size());
    EXPECT_EQ(tool("SELECT * FROM rules WHERE id = '" + id + "';"), stored);
    const auto lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find("rules row " + id) != std::string::npos; }),
              2)  // once for each store that read it
        << testing::PrintToString(lines);
    store().deleteRule(id);
  }
}

TEST_F(RulesStore, EnabledReadsTrueOnlyForTheIntegerOne) {
  const struct {
    SQLiteValue stored;
    bool enabled;
  } cases[] = {{1, true}, {1.0, true}, {0, false}, {2, false}, {-1, false}, {"1", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SQLiteRow row{{{"id", "r"},
                   {"kind", "domain"},
                   {"match_type", "suffix"},
                   {"match_value", "example.com"},
                   {"classification", "neutral"},
                   {"enabled", c.stored}}};
    EXPECT_EQ(BucketStore::ruleFromRow(row).enabled, c.enabled);
  }
  // Through the file too: the column is NOT NULL, so only numbers and texts can be stored.
  execute(kInsertRawRule, {"two", "domain", "suffix", "two.example", "neutral", 2});
  execute(kInsertRawRule, {"text", "domain", "suffix", "text.example", "neutral", "yes"});
  execute(kInsertRawRule, {"real", "domain", "suffix", "real.example", "neutral", 1.0});
  std::map<std::string, bool> enabled;
  for (const RuleRecord& rule : store().allRules()) enabled[rule.id] = rule.enabled;
  EXPECT_FALSE(enabled.at("two"));
  EXPECT_FALSE(enabled.at("text"));
  EXPECT_TRUE(enabled.at("real"));
}

TEST_F(RulesStore, ReplacingTheRuleSetIsAllOrNothing) {
  const std::vector<RuleRecord> before = store().allRules();
  refuse("rules", "INSERT", "NEW.match_value = 'refused.example'");
  const std::vector<RuleRecord> replacement{
      userRule("u1", RuleKind::domain, "first.example", RuleClassification::productive),
      userRule("u2", RuleKind::domain, "refused.example", RuleClassification::neutral),
  };
  EXPECT_THROW(store().replaceAllRules(replacement), DatabaseError);
  EXPECT_EQ(store().allRules(), before);

  allow("rules");
  store().replaceAllRules(replacement);
  EXPECT_EQ(store().allRules(), replacement);
  EXPECT_EQ(tool("SELECT group_concat(id) FROM rules;"), "u1,u2\n");
}

TEST_F(RulesStore, FailedBootstrapLeavesNoHalfFilledTableAndIsRetried) {
  store();
  execute("DELETE FROM rules;");
  execute("DELETE FROM app_settings;");
  close();
  refuse("rules", "INSERT", "NEW.id = 'catalog.domain.suffix.youtube.com'");

  EXPECT_THROW(store(), DatabaseError);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM rules;"), "0\n");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings;"), "0\n");

  allow("rules");
  EXPECT_EQ(store().allRules().size(), 764u);
  EXPECT_EQ(store().stringSetting(AppSettingKey::catalogBootstrapVersion), "shared_games_v1");
}

TEST_F(RulesStore, FailedSupplementStoresNeitherRulesNorMarker) {
  store();
  execute("DELETE FROM rules;");
  execute("DELETE FROM app_settings;");
  store().upsertRule(userRule("mine", RuleKind::domain, "example.com", RuleClassification::productive));
  close();
  refuse("rules", "INSERT", "NEW.match_value = 'Township'");

  EXPECT_THROW(store(), DatabaseError);
  EXPECT_EQ(tool("SELECT group_concat(id) FROM rules;"), "mine\n");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings;"), "0\n");

  allow("rules");
  EXPECT_EQ(store().allRules().size(), 21u);
}

// ---- the wipe --------------------------------------------------------------------------

class Wipe : public RulesStore {
 protected:
  void seed() {
    const auto mutation = store().createSession(SamplingMode::standard, "Write", true, FocusScoringMode::strict,
                                                FocusSessionMode::screenFocus, true, false, SessionOrigin::manual,
                                                "manual", 1700000000.0);
    store().appendEvent(BucketID::rawIdle, mutation.session.id, 1700000010.0, IdleEventPayload{false, 3});
    store().recordDerivedState(mutation.session.id, SessionState::focused, "rule_productive", DerivedStatePayload{},
                               1700000020.0);
    store().upsertRule(userRule("mine", RuleKind::domain, "example.com", RuleClassification::productive));
    store().setBoolSetting(AppSettingKey::liveNotificationsEnabled.key, false);
    store().setFocusScoringMode(FocusScoringMode::permissive);
  }
  // Every table's content as the sqlite3 tool sees it.
  std::string snapshot() const {
    return tool(
        "SELECT 'sessions', COUNT(*) FROM focus_sessions; SELECT 'events', COUNT(*) FROM bucket_events;"
        "SELECT 'segments', COUNT(*) FROM state_segments; SELECT 'buckets', COUNT(*) FROM bucket_definitions;"
        "SELECT 'rules', COUNT(*), group_concat(id || classification, ',') FROM rules;"
        "SELECT key, value_json FROM app_settings ORDER BY key;");
  }
};

TEST_F(Wipe, LeavesOnlyTheDefaultRulesTheMarkerAndTheBucketDefinitions) {
  seed();
  store().deleteAllData();

  EXPECT_EQ(tool("SELECT COUNT(*) FROM focus_sessions; SELECT COUNT(*) FROM bucket_events;"
                 "SELECT COUNT(*) FROM state_segments; SELECT COUNT(*) FROM bucket_definitions;"),
            "0\n0\n0\n7\n");
  EXPECT_EQ(tool("SELECT key || '=' || value_json FROM app_settings;"), "catalog_bootstrap_version=shared_games_v1\n");
  EXPECT_EQ(sortedByID(store().allRules()),
            sortedByID(RuleCatalogLibrary::rules(RuleCatalogTemplate::default_, LocaleContext{})));
  EXPECT_TRUE(store().boolSetting(AppSettingKey::liveNotificationsEnabled));
  EXPECT_EQ(store().focusScoringMode(), FocusScoringMode::strict);
}

TEST_F(Wipe, FailureOfAnyStepLeavesEveryTableUnchanged) {
  const struct {
    const char* table;
    const char* event;
  } cases[] = {
      {"state_segments", "DELETE"}, {"bucket_events", "DELETE"}, {"focus_sessions", "DELETE"}, {"rules", "DELETE"},
      {"app_settings", "DELETE"},   {"rules", "INSERT"},         {"app_settings", "INSERT"},
  };
  seed();
  const std::string before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.table);
    refuse(c.table, c.event);
    EXPECT_THROW(store().deleteAllData(), DatabaseError);
    allow(c.table);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(store().database().inTransaction());
  }
}

TEST_F(Wipe, LockedDatabaseFailsAtBeginAndLeavesTheStoreUsable) {
  busyTimeout_ = std::chrono::milliseconds(10);
  seed();
  const std::string before = snapshot();
  {
    Database other(databasePath().string());
    other.execute("BEGIN IMMEDIATE TRANSACTION;");
    EXPECT_THROW(store().deleteAllData(), DatabaseError);
    other.execute("ROLLBACK TRANSACTION;");
  }
  EXPECT_EQ(snapshot(), before);
  store().deleteAllData();
  EXPECT_EQ(tool("SELECT COUNT(*) FROM focus_sessions;"), "0\n");
}

TEST_F(Wipe, EventIDsKeepGrowingAfterTheWipe) {
  seed();
  const std::string lastID = tool("SELECT MAX(id) FROM bucket_events;");
  store().deleteAllData();
  const auto event = store().appendEvent(BucketID::rawIdle, std::nullopt, 1700000100.0, IdleEventPayload{true, 61});
  EXPECT_GT(event.id, std::stoll(lastID));
}

}  // namespace
}  // namespace lanternmoss
