#pragma once

// The rule-set transfer document: the user's rules and scoring mode as a JSON file that
// can be exported and imported again, here or on another machine.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct RuleSetTransferDocument {
  std::int64_t version = 1;
  Date exportedAt = 0;  // written and read as ISO 8601 to the whole second, UTC
  FocusScoringMode scoringMode{};
  std::vector<RuleRecord> rules;

  bool operator==(const RuleSetTransferDocument&) const = default;
};

void encodeJson(JsonObjectWriter& out, const RuleSetTransferDocument& document);
RuleSetTransferDocument decodeJson(const JsonObjectReader& in, JsonTag<RuleSetTransferDocument>);

// A document that decoded but cannot be imported.
class RuleSetTransferError : public std::runtime_error {
 public:
  static constexpr std::string_view domain = "RuleSetTransferService";

  RuleSetTransferError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}

  int code() const { return code_; }
  std::string errorDescription() const { return what(); }

  static RuleSetTransferError unsupportedVersion(std::int64_t version) {
    return {1, "Unsupported rule set version " + std::to_string(version) + "."};
  }
  static RuleSetTransferError tooManyRules(std::size_t maximum);
  // `position` counts from 1, as a person counts the rules of the file.
  static RuleSetTransferError valueTooLong(std::size_t position, std::size_t maximum);
  static RuleSetTransferError idTooLong(std::size_t position, std::size_t maximum);

 private:
  int code_;
};

class RuleSetTransferService {
 public:
  static constexpr std::int64_t kCurrentVersion = 1;
  // The most rules a rule set may hold: the whole built-in catalog (about 770) more than ten
  // times over, and years of one-click classification of a heavy user's own sources; far below
  // what makes the rules screen and every classification slow or the memory swell.
  static constexpr std::size_t kMaximumRules = 10'000;
  // The longest rule id: ours are UUIDs (36 characters) and the catalog's ("catalog.", the
  // kind, the match type and the catalog's value), all far shorter.
  static constexpr std::size_t kMaximumRuleIDLength = 512;

  // The document's bytes: pretty-printed, keys sorted, "/" escaped, export time cut to the second.
  static std::string encodeRuleSetTransferDocument(const std::vector<RuleRecord>& rules, FocusScoringMode scoringMode,
                                                   Date exportedAt);

  // A set of more than kMaximumRules rules, or with a rule whose value is longer than a typed one
  // can be (TextLimit::ruleValue, counted as a text field counts) or whose id is longer than
  // kMaximumRuleIDLength, is refused whole with RuleSetTransferError as soon as the rule past the
  // bound is read, before the rest of the bytes (which may be many, or not JSON at all). Then
  // malformed JSON, missing keys, wrong types, unknown raw values and dates in any other form fail
  // with the JSON reader's JsonError, and a readable document of another version with
  // RuleSetTransferError. Otherwise the rules are returned as they come: ids, values and
  // duplicates unchecked.
  static RuleSetTransferDocument decodeRuleSetTransferDocument(std::string_view bytes);
};

}  // namespace lanternmoss
