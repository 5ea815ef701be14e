#pragma once

// The rule-set transfer document: the user's rules and scoring mode as a JSON file that
// can be exported and imported again, here or on another machine.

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

 private:
  int code_;
};

class RuleSetTransferService {
 public:
  static constexpr std::int64_t kCurrentVersion = 1;

  // The document's bytes: pretty-printed, keys sorted, "/" escaped, export time cut to the second.
  static std::string encodeRuleSetTransferDocument(const std::vector<RuleRecord>& rules, FocusScoringMode scoringMode,
                                                   Date exportedAt);

  // Malformed JSON, missing keys, wrong types, unknown raw values and dates in any other form
  // fail with the JSON reader's JsonError; a readable document of another version fails with
  // RuleSetTransferError. Rules are returned as they come, unchecked.
  static RuleSetTransferDocument decodeRuleSetTransferDocument(std::string_view bytes);
};

}  // namespace lanternmoss
