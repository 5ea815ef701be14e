#include "engine/RuleSetTransferService.hpp"

#include "model/TextLimits.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {

namespace {

// Whole-second ISO 8601 in UTC both ways: the writer drops the fraction and the reader
// refuses one, as well as a date without a time-zone designator.
const JsonCoding kDocumentCoding{.dates = JsonDateForm::iso8601};

// Counted as the rule editor's field counts what is typed into it; no longer than its bytes.
bool longerThan(const std::string& text, std::size_t maximum) {
  return text.size() > maximum && utf16Length(text) > maximum;
}

}  // namespace

RuleSetTransferError RuleSetTransferError::tooManyRules(std::size_t count, std::size_t maximum) {
  return {2, "This rule set holds " + std::to_string(count) + " rules; a rule set can hold at most " +
                 std::to_string(maximum) + "."};
}

RuleSetTransferError RuleSetTransferError::valueTooLong(std::size_t position, std::size_t maximum) {
  return {3, "Rule " + std::to_string(position) + " of this rule set has a value longer than " +
                 std::to_string(maximum) + " characters, the most a rule's value can have."};
}

RuleSetTransferError RuleSetTransferError::idTooLong(std::size_t position, std::size_t maximum) {
  return {4, "Rule " + std::to_string(position) + " of this rule set has an id longer than " + std::to_string(maximum) +
                 " characters, the most a rule's id can have."};
}

void encodeJson(JsonObjectWriter& out, const RuleSetTransferDocument& document) {
  out.set("version", document.version);
  out.setDate("exportedAt", document.exportedAt);
  out.set("scoringMode", document.scoringMode);
  out.set("rules", document.rules);
}

RuleSetTransferDocument decodeJson(const JsonObjectReader& in, JsonTag<RuleSetTransferDocument>) {
  return {
      .version = in.required<std::int64_t>("version"),
      .exportedAt = in.requiredDate("exportedAt"),
      .scoringMode = in.required<FocusScoringMode>("scoringMode"),
      .rules = in.required<std::vector<RuleRecord>>("rules"),
  };
}

std::string RuleSetTransferService::encodeRuleSetTransferDocument(const std::vector<RuleRecord>& rules,
                                                                  FocusScoringMode scoringMode, Date exportedAt) {
  const RuleSetTransferDocument document{
      .version = kCurrentVersion, .exportedAt = exportedAt, .scoringMode = scoringMode, .rules = rules};
  return encodeJsonText(document, kDocumentCoding, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
}

RuleSetTransferDocument RuleSetTransferService::decodeRuleSetTransferDocument(std::string_view bytes) {
  // Decoding comes first, so a malformed document of another version reports the decoding error.
  auto document = decodeJsonText<RuleSetTransferDocument>(bytes, kDocumentCoding);
  if (document.version != kCurrentVersion) throw RuleSetTransferError::unsupportedVersion(document.version);
  if (document.rules.size() > kMaximumRules)
    throw RuleSetTransferError::tooManyRules(document.rules.size(), kMaximumRules);
  for (std::size_t index = 0; index < document.rules.size(); ++index) {
    const RuleRecord& rule = document.rules[index];
    if (longerThan(rule.matchValue, TextLimit::ruleValue))
      throw RuleSetTransferError::valueTooLong(index + 1, TextLimit::ruleValue);
    if (longerThan(rule.id, kMaximumRuleIDLength))
      throw RuleSetTransferError::idTooLong(index + 1, kMaximumRuleIDLength);
  }
  return document;
}

}  // namespace lanternmoss
