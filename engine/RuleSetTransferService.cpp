#include "engine/RuleSetTransferService.hpp"

namespace lanternmoss {

namespace {

// Whole-second ISO 8601 in UTC both ways: the writer drops the fraction and the reader
// refuses one, as well as a date without a time-zone designator.
const JsonCoding kDocumentCoding{.dates = JsonDateForm::iso8601};

}  // namespace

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
  return document;
}

}  // namespace lanternmoss
