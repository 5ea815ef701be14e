#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/Iso8601.hpp"
#include "model/Json.hpp"

namespace lanternmoss {
namespace {

TEST(JsonWriter, RefusesNonFiniteNumbers) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(writeJson(Json{{"x", bad}}), JsonError);
    JsonObjectWriter writer;
    EXPECT_THROW(writer.set("x", bad), JsonError);
  }
}

TEST(JsonWriter, CompactPrettySortedAndSlashes) {
  Json value = Json::object();
  value["b"] = "a/b";
  value["a"] = Json::array({1, 2.5});
  value["c"] = Json::object();
  EXPECT_EQ(writeJson(value), R"({"b":"a\/b","a":[1,2.5],"c":{}})");
  EXPECT_EQ(writeJson(value, {.pretty = false, .sortKeys = true, .escapeSlashes = false}),
            R"({"a":[1,2.5],"b":"a/b","c":{}})");
  EXPECT_EQ(writeJson(value, {.pretty = true, .sortKeys = true}),
            "{\n  \"a\" : [\n    1,\n    2.5\n  ],\n  \"b\" : \"a\\/b\",\n  \"c\" : {}\n}");
}

TEST(JsonWriter, DoublesReadBackExactly) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{3.0, "3"}, Case{-2.0, "-2"}, Case{0.1, "0.1"}, Case{1.0 / 3.0, "0.3333333333333333"},
                        Case{1e20, "1e+20"}, Case{733000000.125, "733000000.125"}}) {
    const std::string text = formatJsonDouble(c.value);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(parseJson(text).get<double>(), c.value);
  }
}

TEST(JsonWriter, EscapesControlCharactersAndRepairsInvalidUtf8) {
  EXPECT_EQ(writeJson(Json("a\"\\\n\x01")), R"("a\"\\\n\u0001")");
  EXPECT_EQ(writeJson(Json(std::string("ok\xff\xc3"))), "\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(writeJson(Json("Grüße ✓")), "\"Grüße ✓\"");
}

TEST(JsonReader, StrictTypes) {
  const Json object = parseJson(R"({"b":true,"i":5,"f":2.5,"whole":3.0,"s":"x","n":null,"big":2147483648})");
  const JsonObjectReader in(object);
  EXPECT_TRUE(in.required<bool>("b"));
  EXPECT_EQ(in.required<std::int64_t>("i"), 5);
  EXPECT_EQ(in.required<std::int32_t>("whole"), 3);
  EXPECT_EQ(in.required<double>("i"), 5.0);
  EXPECT_FALSE(in.optional<std::string>("n").has_value());
  EXPECT_FALSE(in.optional<std::string>("missing").has_value());
  EXPECT_THROW(in.required<std::string>("n"), JsonError);
  EXPECT_THROW(in.required<std::string>("missing"), JsonError);
  EXPECT_THROW(in.required<bool>("i"), JsonError);            // a number is not a boolean
  EXPECT_THROW(in.required<std::int64_t>("f"), JsonError);    // fraction in an integer field
  EXPECT_THROW(in.required<std::int32_t>("big"), JsonError);  // out of 32-bit range
  EXPECT_EQ(in.required<std::int64_t>("big"), 2147483648LL);
  EXPECT_THROW(in.optional<std::string>("i"), JsonError);  // wrong type fails for an optional too
  EXPECT_THROW(JsonObjectReader(parseJson("[1]")), JsonError);
}

TEST(JsonReader, RejectsInvalidTextSayingWhereInWordsOfItsOwn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "line 1, column 1"},
      {"{", "line 1, column 1"},
      {"{\"a\":NaN}", "line 1, column 6"},
      {"{\"a\":1,}", "line 1, column 8"},
      {"\"\xff\"", "line 1, column 2"},
      {"{\n  \"a\": 1,\n  \"b\": tru\n}", "line 3, column 11"},
  };
  for (const auto& [text, where] : cases) {
    try {
      parseJson(text);
      ADD_FAILURE() << text << " was read";
    } catch (const JsonError& error) {
      // The parser's own text ("[json.exception.parse_error.101] ...") is not shown to anyone.
      EXPECT_EQ(std::string(error.what()), "The data couldn't be read because it isn't valid JSON (" + where + ").")
          << text;
    }
  }
}

// An array nested `depth` deep, its innermost holding one value.
std::string nestedArrays(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

TEST(JsonWatchedReader, ShowsEachElementAsItIsReadAndStopsWhereTheWatchThrows) {
  std::vector<std::string> seen;
  const JsonParseWatch watch = [&](int depth, JsonParseEvent event, const Json& parsed) {
    const char* names[] = {"{", "}", "[", "]", "key", "value"};
    seen.push_back(std::to_string(depth) + names[static_cast<int>(event)] + (parsed.is_null() ? "" : parsed.dump()));
    if (parsed == "stop") throw std::runtime_error("stopped");
  };
  const std::string text = R"({"a": [1, {"b": null}], "c": "d"})";
  EXPECT_EQ(parseJson(text, watch), parseJson(text));
  EXPECT_EQ(seen, (std::vector<std::string>{"0{", "1key\"a\"", "1[", "2value1", "2{", "3key\"b\"", "3value", "2}", "1]",
                                            "1key\"c\"", "1value\"d\"", "0}"}));
  // What the watch throws comes out at once: the rest, not JSON, is never read.
  seen.clear();
  EXPECT_THROW(parseJson(R"(["go", "stop", %%%%)", watch), std::runtime_error);
  EXPECT_EQ(seen.back(), "1value\"stop\"");
  // Text that is not JSON is refused as without a watch.
  EXPECT_THROW(parseJson("[1,", watch), JsonError);
}

TEST(JsonNesting, TextNestedBeyondTheLimitIsRefusedBeforeItBecomesAValue) {
  EXPECT_EQ(parseJson(nestedArrays(kMaxJsonNesting)).dump().size(), nestedArrays(kMaxJsonNesting).size());
  const struct {
    const char* name;
    std::string text;
    bool refused;
  } cases[] = {
      {"one level too deep", nestedArrays(kMaxJsonNesting + 1), true},
      {"a hundred thousand levels", nestedArrays(100000), true},
      {"objects and arrays mixed",
       [] {
         std::string text;
         for (int i = 0; i <= kMaxJsonNesting; ++i) text += i % 2 ? "[" : "{\"k\":";
         for (int i = kMaxJsonNesting; i >= 0; --i) text += i % 2 ? "]" : "}";
         return text;
       }(),
       true},
      // Brackets inside strings, escaped quotes among them, are text and nest nothing.
      {"brackets in strings", "[\"" + std::string(1000, '[') + "\\\"{{{\"," + nestedArrays(10) + "]", false},
      {"truncated deep text", std::string(600, '['), true},
      {"shallow text with an error", "[[[1,]]]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused)
      EXPECT_THROW(parseJson(c.text), JsonError);
    else
      EXPECT_NO_THROW(parseJson(c.text));
  }
  try {
    parseJson(nestedArrays(100000));
  } catch (const JsonError& error) {
    EXPECT_NE(std::string(error.what()).find("nested more than 512 levels"), std::string::npos) << error.what();
  }
}

TEST(JsonNesting, AValueBuiltDeeperThanTheLimitIsRefusedRatherThanWritten) {
  // Built in place: copying so deep a value would itself recurse.
  Json deep = Json::array();
  Json* innermost = &deep;
  for (int i = 1; i < 100000; ++i) {
    Json next = i % 2 ? Json::object() : Json::array();
    innermost =
        innermost->is_array() ? &innermost->emplace_back(std::move(next)) : &((*innermost)["k"] = std::move(next));
  }
  for (const bool pretty : {false, true}) EXPECT_THROW(writeJson(deep, {.pretty = pretty}), JsonError);

  Json limit = Json::array();
  innermost = &limit;
  for (int i = 1; i < kMaxJsonNesting; ++i) innermost = &innermost->emplace_back(Json::array());
  EXPECT_EQ(writeJson(limit), std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']'));
  innermost->emplace_back(Json::array());
  EXPECT_THROW(writeJson(limit), JsonError);
}

TEST(JsonDates, FormsRoundTrip) {
  const Date date = 1714555800.25;  // 2024-05-01T09:30:00.25Z
  EXPECT_EQ(encodeDate(date, JsonDateForm::referenceSeconds).get<double>(), date - 978307200.0);
  EXPECT_EQ(encodeDate(date, JsonDateForm::iso8601), "2024-05-01T09:30:00Z");
  EXPECT_EQ(encodeDate(date, JsonDateForm::iso8601Fractional), "2024-05-01T09:30:00.250Z");
  for (auto form : {JsonDateForm::referenceSeconds, JsonDateForm::unixSeconds, JsonDateForm::iso8601Fractional})
    EXPECT_DOUBLE_EQ(decodeDate(encodeDate(date, form), form, "d"), date);
  EXPECT_EQ(decodeDate(encodeDate(date, JsonDateForm::iso8601), JsonDateForm::iso8601, "d"), 1714555800.0);
}

TEST(JsonDates, DatesWithoutAFourDigitYearAreRefusedInBothDirections) {
  for (const Date date : {253402300800.0, 1e12, -62167219200.001, 1e300, -1e300}) {
    SCOPED_TRACE(date);
    EXPECT_THROW(encodeDate(date, JsonDateForm::iso8601), JsonError);
    EXPECT_THROW(encodeDate(date, JsonDateForm::iso8601Fractional), JsonError);
    EXPECT_THROW(decodeDate(Json(date), JsonDateForm::unixSeconds, "d"), JsonError);
    EXPECT_THROW(decodeDate(Json(toReferenceSeconds(date)), JsonDateForm::referenceSeconds, "d"), JsonError);
    // A number may still carry such a time out: the store's archive lists old rows as they are.
    EXPECT_EQ(encodeDate(date, JsonDateForm::unixSeconds).get<double>(), date);
  }
  EXPECT_THROW(decodeDate(parseJson("[1e308]")[0], JsonDateForm::referenceSeconds, "d"), JsonError);
  EXPECT_EQ(encodeDate(-62167219200.0, JsonDateForm::iso8601), "0000-01-01T00:00:00Z");
  EXPECT_EQ(decodeDate(Json(253402300799.0), JsonDateForm::unixSeconds, "d"), 253402300799.0);
}

TEST(Iso8601, OnlyFourDigitYearsHaveATextAndNoDateOverflowsTheArithmetic) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    Date date;
    std::string whole;
    std::string fractional;
  } cases[] = {
      {-62167219200.0, "0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
      {253402300799.999, "9999-12-31T23:59:59Z", "9999-12-31T23:59:59.999Z"},
      // Rounding the last millisecond up would reach the year 10000.
      {253402300799.9999, "9999-12-31T23:59:59Z", "9999-12-31T23:59:59.999Z"},
      {253402300800.0, "", ""},
      {-62167219200.5, "", ""},
      {1e12, "", ""},
      {9.3e18, "", ""},  // beyond a 64-bit count of seconds
      {-1e300, "", ""},
      {infinity, "", ""},
      {-infinity, "", ""},
      {nan, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(formatIso8601(c.date), c.whole);
    EXPECT_EQ(formatIso8601Fractional(c.date), c.fractional);
  }
  EXPECT_EQ(parseIso8601("0000-01-01T00:00:00Z"), -62167219200.0);
  EXPECT_EQ(parseIso8601("9999-12-31T23:59:59Z"), 253402300799.0);
  // The civil helpers refuse what their arithmetic cannot hold instead of overflowing.
  EXPECT_THROW(daysFromCivil(std::numeric_limits<long long>::max(), 1, 1), std::out_of_range);
  EXPECT_THROW(daysFromCivil(std::numeric_limits<long long>::min(), 12, 31), std::out_of_range);
  EXPECT_THROW(civilFromDays(std::numeric_limits<long long>::max()), std::out_of_range);
  EXPECT_THROW(civilFromDays(std::numeric_limits<long long>::min()), std::out_of_range);
  EXPECT_EQ(civilFromDays(daysFromCivil(-5000000, 3, 1)).year, -5000000);
}

TEST(Iso8601, ParsesZonesAndRejectsMalformedText) {
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  for (const Case& c : {Case{"2024-05-01T09:30:00Z", 1714555800.0}, Case{"2024-05-01T11:30:00+02:00", 1714555800.0},
                        Case{"2024-05-01T04:30:00-0500", 1714555800.0}, Case{"2024-05-01T09:30:00", std::nullopt},
                        Case{"2024-05-01T09:30:00.5Z", std::nullopt}, Case{"2024-02-30T00:00:00Z", std::nullopt},
                        Case{"2024-05-01 09:30:00Z", std::nullopt}, Case{"2024-05-01T09:30:00Zjunk", std::nullopt}}) {
    EXPECT_EQ(parseIso8601(c.text), c.expected) << c.text;
  }
  EXPECT_EQ(parseIso8601("2024-05-01T09:30:00.5Z", {.allowFraction = true}), 1714555800.5);
  EXPECT_EQ(formatIso8601(-1.5), "1969-12-31T23:59:58Z");
}

}  // namespace
}  // namespace lanternmoss
