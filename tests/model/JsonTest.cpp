#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(JsonReader, RejectsInvalidText) {
  for (const char* text : {"", "{", "{\"a\":NaN}", "{\"a\":1,}", "\"\xff\""}) EXPECT_THROW(parseJson(text), JsonError);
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
