// The rules table of BucketStore and its two bootstraps from the built-in catalog.

#include <string>
#include <unordered_set>
#include <vector>

#include "model/AppSettingKeys.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"
#include "storage/BucketStore.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kUpsertRule =
    "INSERT INTO rules (id, kind, match_type, match_value, classification, enabled, created_at, updated_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "  kind = excluded.kind,\n"
    "  match_type = excluded.match_type,\n"
    "  match_value = excluded.match_value,\n"
    "  classification = excluded.classification,\n"
    "  enabled = excluded.enabled,\n"
    "  updated_at = excluded.updated_at;";

constexpr const char* kAllRules =
    "SELECT * FROM rules\n"
    "ORDER BY kind ASC, match_value ASC;";

// The catalog sorts by match value in the user's locale. That order only decides the order in
// which the bootstrap inserts rows; every read orders the table in byte order itself, so a
// fixed locale serves here and the store needs none of its own.
const LocaleContext& bootstrapLocale() {
  static const LocaleContext locale;
  return locale;
}

template <class E>
E requireRuleValue(const SQLiteRow& row, std::string_view column) {
  if (auto value = fromRawValue<E>(readText(row, column))) return *value;
  throw BucketStoreError::unknownRuleRow();
}

}  // namespace

RuleRecord BucketStore::ruleFromRow(const SQLiteRow& row) {
  return RuleRecord{.id = readText(row, "id"),
                    .kind = requireRuleValue<RuleKind>(row, "kind"),
                    .matchType = requireRuleValue<RuleMatchType>(row, "match_type"),
                    .matchValue = readText(row, "match_value"),
                    .classification = requireRuleValue<RuleClassification>(row, "classification"),
                    .enabled = readFlag(row, "enabled")};
}

void BucketStore::upsertRule(const RuleRecord& rule) {
  const Date now = currentTime();
  database_.execute(kUpsertRule, {rule.id, rawValue(rule.kind), rawValue(rule.matchType), rule.matchValue,
                                  rawValue(rule.classification), rule.enabled ? 1 : 0, now, now});
}

std::vector<RuleRecord> BucketStore::allRules() {
  return decodeReadableRows(StoreTable::rules, database_.query(kAllRules), &BucketStore::ruleFromRow);
}

void BucketStore::deleteRule(const std::string& id) { database_.execute("DELETE FROM rules\nWHERE id = ?;", {id}); }

void BucketStore::deleteAllRules() { database_.execute("DELETE FROM rules;"); }

void BucketStore::replaceAllRules(const std::vector<RuleRecord>& rules) {
  Transaction transaction(database_);
  deleteAllRules();
  for (const RuleRecord& rule : rules) upsertRule(rule);
  transaction.commit();
}

void BucketStore::bootstrapRulesIfEmpty() {
  const std::vector<SQLiteRow> rows = database_.query("SELECT COUNT(*) AS count FROM rules;");
  if (!rows.empty() && readInteger(rows.front(), "count") > 0) return;
  const std::vector<RuleRecord> rules =
      RuleCatalogLibrary::rulesFromSeeds(RuleCatalogLibrary::defaultSeeds(), bootstrapLocale());
  // All or nothing: a table left half filled would count as the user's and never be filled again.
  Transaction transaction(database_);
  for (const RuleRecord& rule : rules) upsertRule(rule);
  transaction.commit();
}

void BucketStore::applyCatalogBootstrap() {
  if (stringSetting(AppSettingKey::catalogBootstrapVersion) == AppSettingKey::currentCatalogBootstrapVersion) return;
  std::unordered_set<std::string> storedIDs;
  for (const RuleRecord& rule : allRules()) storedIDs.insert(rule.id);
  const std::vector<RuleRecord> supplement =
      RuleCatalogLibrary::rulesFromSeeds(RuleCatalogLibrary::sharedGameFamilies(), bootstrapLocale());
  // The version is stored with the rules or not at all, so a failed attempt is retried whole.
  Transaction transaction(database_);
  for (const RuleRecord& rule : supplement)
    if (!storedIDs.contains(rule.id)) upsertRule(rule);
  setSetting(AppSettingKey::catalogBootstrapVersion, AppSettingKey::currentCatalogBootstrapVersion);
  transaction.commit();
}

void BucketStore::bootstrapRules() {
  bootstrapRulesIfEmpty();
  applyCatalogBootstrap();
}

}  // namespace lanternmoss
