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

// Holds the document's rules to their bounds while the bytes are parsed: the document's own
// "rules" array (depth 1), each of its elements (depth 2) and their "id" and "matchValue" (depth 3).
class RuleSetBounds {
 public:
  void operator()(int depth, JsonParseEvent event, const Json& parsed) {
    if (depth == 1) {
      if (event == JsonParseEvent::key) documentKey_ = parsed.get<std::string>();
      if (event == JsonParseEvent::arrayStart) {
        inRules_ = documentKey_ == "rules";
        position_ = 0;
      }
      if (event == JsonParseEvent::arrayEnd) inRules_ = false;
      return;
    }
    if (!inRules_) return;
    if (depth == 2 && (event == JsonParseEvent::objectStart || event == JsonParseEvent::arrayStart ||
                       event == JsonParseEvent::value)) {
      if (++position_ > RuleSetTransferService::kMaximumRules)
        throw RuleSetTransferError::tooManyRules(RuleSetTransferService::kMaximumRules);
      ruleKey_.clear();
      return;
    }
    if (depth != 3) return;
    if (event == JsonParseEvent::key) ruleKey_ = parsed.get<std::string>();
    if (event != JsonParseEvent::value || !parsed.is_string()) return;
    const std::string& text = parsed.get_ref<const std::string&>();
    if (ruleKey_ == "matchValue" && longerThan(text, TextLimit::ruleValue))
      throw RuleSetTransferError::valueTooLong(position_, TextLimit::ruleValue);
    if (ruleKey_ == "id" && longerThan(text, RuleSetTransferService::kMaximumRuleIDLength))
      throw RuleSetTransferError::idTooLong(position_, RuleSetTransferService::kMaximumRuleIDLength);
  }

 private:
  std::string documentKey_;
  bool inRules_ = false;
  // Counts the rules from 1, as a person counts them.
  std::size_t position_ = 0;
  std::string ruleKey_;
};

}  // namespace

RuleSetTransferError RuleSetTransferError::tooManyRules(std::size_t maximum) {
  return {2, "This rule set holds more than " + std::to_string(maximum) + " rules; a rule set can hold at most " +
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
  // The bounds hold as the bytes are read, so a set far beyond them is refused at its first rule
  // past them. Decoding comes next, so a malformed document of another version reports the
  // decoding error.
  const Json parsed = parseJson(bytes, RuleSetBounds());
  auto document = fromJson<RuleSetTransferDocument>(parsed, kDocumentCoding);
  if (document.version != kCurrentVersion) throw RuleSetTransferError::unsupportedVersion(document.version);
  return document;
}

}  // namespace lanternmoss
