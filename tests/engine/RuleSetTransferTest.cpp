#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/RuleSetTransferService.hpp"
#include "model/Iso8601.hpp"
#include "model/TextLimits.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {
namespace {

using Service = RuleSetTransferService;

// 2025-01-31T09:30:00Z and three quarters of a second.
const Date kExportTime = *parseIso8601("2025-01-31T09:30:00Z") + 0.75;

const std::vector<RuleRecord> kRules{
    {"catalog.bundle_id.exact.com.apple.safari", RuleKind::bundleID, RuleMatchType::exact, "com.apple.Safari",
     RuleClassification::neutral, true},
    {"2F1C7A4E-9B0D-4C1E-8F3A-5D6B7C8E9F01", RuleKind::appFamily, RuleMatchType::suffix, "AC/DC Tüner \"Pro\"",
     RuleClassification::distracting, false},
    {"overlay.screen_focus.domain.suffix.whatsapp.com", RuleKind::domain, RuleMatchType::suffix, "whatsapp.com",
     RuleClassification::productive, true},
};

// A JSON object of the given members, with the member named key given the raw JSON text value
// instead (an empty value leaves the member out).
std::string objectWith(std::vector<std::pair<std::string, std::string>> members, const std::string& key,
                       const std::string& value) {
  std::string body;
  for (auto& [name, text] : members) {
    if (name == key) text = value;
    if (!text.empty()) body += (body.empty() ? "" : ",") + ("\"" + name + "\":" + text);
  }
  return "{" + body + "}";
}

// A rules array of one valid rule with one field changed.
std::string rulesWith(const std::string& field, const std::string& value) {
  return "[" +
         objectWith({{"classification", "\"neutral\""},
                     {"enabled", "true"},
                     {"id", "\"r1\""},
                     {"kind", "\"domain\""},
                     {"matchType", "\"suffix\""},
                     {"matchValue", "\"a.com\""}},
                    field, value) +
         "]";
}

// A valid document with one member changed.
std::string documentWith(const std::string& key, const std::string& value) {
  return objectWith({{"version", "1"},
                     {"exportedAt", "\"2025-01-31T09:30:00Z\""},
                     {"scoringMode", "\"strict\""},
                     {"rules", rulesWith("", "")}},
                    key, value);
}

TEST(RuleSetTransferEncoding, WritesThePrettySortedDocumentByteForByte) {
  const std::string expected = R"({
  "exportedAt" : "2025-01-31T09:30:00Z",
  "rules" : [
    {
      "classification" : "neutral",
      "enabled" : true,
      "id" : "catalog.bundle_id.exact.com.apple.safari",
      "kind" : "bundle_id",
      "matchType" : "exact",
      "matchValue" : "com.apple.Safari"
    },
    {
      "classification" : "distracting",
      "enabled" : false,
      "id" : "2F1C7A4E-9B0D-4C1E-8F3A-5D6B7C8E9F01",
      "kind" : "app_family",
      "matchType" : "suffix",
      "matchValue" : "AC\/DC Tüner \"Pro\""
    },
    {
      "classification" : "productive",
      "enabled" : true,
      "id" : "overlay.screen_focus.domain.suffix.whatsapp.com",
      "kind" : "domain",
      "matchType" : "suffix",
      "matchValue" : "whatsapp.com"
    }
  ],
  "scoringMode" : "strict",
  "version" : 1
})";
  EXPECT_EQ(Service::encodeRuleSetTransferDocument(kRules, FocusScoringMode::strict, kExportTime), expected);
}

TEST(RuleSetTransferEncoding, EmptyRuleListExportsAnEmptyArrayAndReadsBack) {
  const std::string bytes = Service::encodeRuleSetTransferDocument({}, FocusScoringMode::permissive, kExportTime);
  const Json json = parseJson(bytes);
  ASSERT_TRUE(json.at("rules").is_array());
  EXPECT_TRUE(json.at("rules").empty());
  EXPECT_EQ(json.at("scoringMode"), "permissive");
  const auto document = Service::decodeRuleSetTransferDocument(bytes);
  EXPECT_TRUE(document.rules.empty());
  EXPECT_EQ(document.scoringMode, FocusScoringMode::permissive);
}

TEST(RuleSetTransferRoundTrip, GivesBackTheRulesInOrderAndTheTimeToTheSecond) {
  for (auto mode : allCases<FocusScoringMode>()) {
    const auto document =
        Service::decodeRuleSetTransferDocument(Service::encodeRuleSetTransferDocument(kRules, mode, kExportTime));
    EXPECT_EQ(document, (RuleSetTransferDocument{1, kExportTime - 0.75, mode, kRules}));
  }
  // The whole default catalog survives the trip unchanged.
  const auto catalog = RuleCatalogLibrary::rules(RuleCatalogTemplate::default_, LocaleContext{});
  const auto document = Service::decodeRuleSetTransferDocument(
      Service::encodeRuleSetTransferDocument(catalog, FocusScoringMode::strict, 1'700'000'000));
  EXPECT_EQ(document.rules, catalog);
  EXPECT_EQ(document.exportedAt, 1'700'000'000);
}

TEST(RuleSetTransferDecoding, AcceptsAnyLayoutKeyOrderEscapingAndExtraKeys) {
  const std::string bytes = R"(  {"version":1.0,"extra":{"nested":[1,2]},
      "rules":[{"matchValue":"a\/b \u00fc","matchType":"exact","kind":"app_family","id":"x","enabled":false,
                "classification":"productive","note":"ignored"}],
      "scoringMode":"permissive","exportedAt":"2025-01-31T10:30:00+01:00"}  )";
  const auto document = Service::decodeRuleSetTransferDocument(bytes);
  EXPECT_EQ(document.version, 1);
  EXPECT_EQ(document.exportedAt, *parseIso8601("2025-01-31T09:30:00Z"));
  EXPECT_EQ(document.scoringMode, FocusScoringMode::permissive);
  EXPECT_EQ(document.rules, (std::vector<RuleRecord>{{"x", RuleKind::appFamily, RuleMatchType::exact, "a/b ü",
                                                      RuleClassification::productive, false}}));
}

TEST(RuleSetTransferDecoding, OtherVersionsGiveTheVersionError) {
  for (const auto& [version, description] : std::vector<std::pair<std::string, std::string>>{
           {"0", "Unsupported rule set version 0."},
           {"2", "Unsupported rule set version 2."},
           {"-1", "Unsupported rule set version -1."},
           {"9223372036854775807", "Unsupported rule set version 9223372036854775807."}}) {
    try {
      Service::decodeRuleSetTransferDocument(documentWith("version", version));
      ADD_FAILURE() << "version " << version << " was accepted";
    } catch (const RuleSetTransferError& error) {
      EXPECT_EQ(RuleSetTransferError::domain, "RuleSetTransferService");
      EXPECT_EQ(error.code(), 1);
      EXPECT_EQ(error.errorDescription(), description);
      EXPECT_STREQ(error.what(), description.c_str());
    }
  }
}

// One rule object with the value and id given (plain text: no quotes in them).
std::string ruleObject(const std::string& value, const std::string& id = "r") {
  return R"({"classification":"neutral","enabled":true,"id":")" + id +
         R"(","kind":"domain","matchType":"suffix","matchValue":")" + value + R"("})";
}

// A rule set of `count` rules, each with the value and id given.
std::string ruleSetOf(std::size_t count, const std::string& value, const std::string& id = "r") {
  const std::string rule = ruleObject(value, id);
  std::string rules;
  for (std::size_t i = 0; i < count; ++i) rules += (i == 0 ? "" : ",") + rule;
  return documentWith("rules", "[" + rules + "]");
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

TEST(RuleSetTransferDecoding, ASetBeyondWhatCanBeTypedOrUsedIsRefusedWholeAndSaysWhy) {
  const std::size_t most = TextLimit::ruleValue;
  constexpr std::size_t kMostRules = 10'000;
  const std::string tooLong =
      "Rule 1 of this rule set has a value longer than 253 characters, the most a rule's value can have.";
  struct Case {
    std::string what;
    std::string bytes;
    std::optional<std::string> refusal;  // none: read
  };
  const std::vector<Case> cases = {
      {"values as long as a typed one", ruleSetOf(3, std::string(most, 'v')), std::nullopt},
      {"a value one longer", ruleSetOf(3, std::string(most + 1, 'v')), tooLong},
      // Counted as the rule editor's field counts: "ü" is one unit (two bytes), "𝔘" two.
      {"accented values as long as typed ones", ruleSetOf(2, std::string(most - 100, 'a') + repeated("\u00fc", 100)),
       std::nullopt},
      {"characters beyond the basic plane count twice", ruleSetOf(1, "aa" + repeated("\U0001D518", most / 2)), tooLong},
      {"an id of a thousand characters", ruleSetOf(2, "a.com", std::string(1000, 'i')),
       "Rule 1 of this rule set has an id longer than 512 characters, the most a rule's id can have."},
      {"one rule more", ruleSetOf(kMostRules + 1, "a.com"),
       "This rule set holds more than 10000 rules; a rule set can hold at most 10000."},
  };
  for (const Case& test : cases) {
    try {
      const auto document = Service::decodeRuleSetTransferDocument(test.bytes);
      EXPECT_EQ(test.refusal, std::nullopt) << test.what << " was read";
      EXPECT_FALSE(document.rules.empty()) << test.what;
    } catch (const RuleSetTransferError& error) {
      EXPECT_EQ(std::optional<std::string>(error.what()), test.refusal) << test.what;
      EXPECT_GT(error.code(), 1) << test.what;
    }
  }
  // The position named is the first rule past the bound.
  std::string mixed = ruleSetOf(3, "a.com");
  mixed.replace(mixed.rfind("a.com"), 5, std::string(most + 1, 'w'));
  try {
    Service::decodeRuleSetTransferDocument(mixed);
    ADD_FAILURE() << "a long third value was read";
  } catch (const RuleSetTransferError& error) {
    EXPECT_EQ(std::string(error.what()).substr(0, 7), "Rule 3 ");
  }
}

TEST(RuleSetTransferDecoding, ARuleBeyondTheBoundsIsRefusedBeforeTheRestOfTheBytesIsRead) {
  // What follows the rule past the bound is not even JSON: the refusal comes before it is read.
  const std::string junk = std::string(",") + std::string(100'000, '%') + "]}";
  const auto withoutEnd = [](std::string document) { return document.substr(0, document.rfind("]}")); };
  const struct {
    const char* what;
    std::string bytes;
    std::string refusal;
  } cases[] = {
      {"one rule more", withoutEnd(ruleSetOf(10'001, "a.com")) + junk,
       "This rule set holds more than 10000 rules; a rule set can hold at most 10000."},
      {"a value of fifteen megabytes", withoutEnd(ruleSetOf(1, std::string(15 * 1024 * 1024, 'v'))) + junk,
       "Rule 1 of this rule set has a value longer than 253 characters, the most a rule's value can have."},
      {"a long id in the fifth rule",
       withoutEnd(ruleSetOf(4, "a.com")) + "," + ruleObject("b.com", std::string(600, 'i')) + junk,
       "Rule 5 of this rule set has an id longer than 512 characters, the most a rule's id can have."},
  };
  for (const auto& c : cases) {
    try {
      Service::decodeRuleSetTransferDocument(c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const RuleSetTransferError& error) {
      EXPECT_EQ(std::string(error.what()), c.refusal) << c.what;
    } catch (const JsonError& error) {
      ADD_FAILURE() << c.what << " was read to its end: " << error.what();
    }
  }
}

TEST(RuleSetTransferDecoding, MalformedDocumentsGiveTheReadersErrorNotTheVersionError) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not JSON", "{\"version\":1,"},
      {"empty bytes", ""},
      {"invalid UTF-8",
       "{\"version\":1,\"exportedAt\":\"2025-01-31T09:30:00Z\",\"scoringMode\":\"strict\",\"rules\":[\xff]}"},
      {"top level array", "[]"},
      {"missing version", documentWith("version", "")},
      {"version as text", documentWith("version", "\"1\"")},
      {"version with fraction", documentWith("version", "1.5")},
      {"version null", documentWith("version", "null")},
      {"missing exportedAt", documentWith("exportedAt", "")},
      {"exportedAt with fraction", documentWith("exportedAt", "\"2025-01-31T09:30:00.250Z\"")},
      {"exportedAt without zone", documentWith("exportedAt", "\"2025-01-31T09:30:00\"")},
      {"exportedAt date only", documentWith("exportedAt", "\"2025-01-31\"")},
      {"exportedAt as number", documentWith("exportedAt", "759922200")},
      {"missing scoringMode", documentWith("scoringMode", "")},
      {"scoringMode in other case", documentWith("scoringMode", "\"Strict\"")},
      {"unknown scoringMode", documentWith("scoringMode", "\"lenient\"")},
      {"missing rules", documentWith("rules", "")},
      {"rules not an array", documentWith("rules", "{}")},
      {"rule not an object", documentWith("rules", "[1]")},
      {"rule without matchValue", documentWith("rules", rulesWith("matchValue", ""))},
      {"rule without id", documentWith("rules", rulesWith("id", ""))},
      {"rule id as number", documentWith("rules", rulesWith("id", "7"))},
      {"enabled as number", documentWith("rules", rulesWith("enabled", "1"))},
      {"enabled null", documentWith("rules", rulesWith("enabled", "null"))},
      {"kind in other case", documentWith("rules", rulesWith("kind", "\"Domain\""))},
      {"unknown matchType", documentWith("rules", rulesWith("matchType", "\"prefix\""))},
      {"unknown classification", documentWith("rules", rulesWith("classification", "\"bad\""))},
      // Decoding comes before the version check.
      {"version 2 without rules", R"({"version":2,"exportedAt":"2025-01-31T09:30:00Z","scoringMode":"strict"})"},
  };
  for (const auto& [name, bytes] : cases) {
    try {
      Service::decodeRuleSetTransferDocument(bytes);
      ADD_FAILURE() << name << " was accepted";
    } catch (const RuleSetTransferError& error) {
      ADD_FAILURE() << name << " gave the version error: " << error.what();
    } catch (const JsonError& error) {
      EXPECT_STRNE(error.what(), "") << name;
    }
  }
}

}  // namespace
}  // namespace lanternmoss
