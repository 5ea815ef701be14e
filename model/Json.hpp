#pragma once

// The one JSON coding layer every record uses.
//
// Reads are strict: a value of the wrong type, a missing required key or an unknown
// enumeration text fails the whole read with JsonError. Absent optionals are left out
// when writing and read as absent when missing or null. Writing refuses NaN and
// infinities rather than silently turning them into null.
//
// A record type T takes part by declaring, next to T:
//   void encodeJson(JsonObjectWriter& out, const T& value);
//   T decodeJson(const JsonObjectReader& in, JsonTag<T>);

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/Date.hpp"
#include "model/RawValue.hpp"

namespace lanternmoss {

// Insertion-ordered, so records write their keys in declared order.
using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a date is written inside a record.
enum class JsonDateForm {
  referenceSeconds,   // number of seconds since 2001-01-01 00:00:00 UTC (the store's coder)
  unixSeconds,        // number of seconds since 1970
  iso8601,            // "2024-05-01T09:30:00Z", whole seconds
  iso8601Fractional,  // "2024-05-01T09:30:00.250Z"
};

struct JsonCoding {
  JsonDateForm dates = JsonDateForm::referenceSeconds;
};

struct JsonWriteOptions {
  bool pretty = false;        // two-space indentation, " : " between key and value
  bool sortKeys = false;      // keys in ascending byte order at every level
  bool escapeSlashes = true;  // "/" written as "\/", as the platform writer does by default
  // The nesting level the value stands at inside a pretty document written piece by piece: its
  // inner lines are indented one level deeper than this.
  int depth = 0;
};

template <class T>
struct JsonTag {};

// The deepest nesting of arrays and objects the layer reads or writes. Writing (and copying
// or comparing) a value recurses once per level, so text from outside nested deeper is refused
// before it becomes a value.
inline constexpr int kMaxJsonNesting = 512;

// Parses JSON text; invalid JSON, invalid UTF-8, NaN tokens and arrays or objects nested more
// than kMaxJsonNesting deep fail with JsonError.
Json parseJson(std::string_view text);

// What a parse meets, in the order of the text.
enum class JsonParseEvent { objectStart, objectEnd, arrayStart, arrayEnd, key, value };
// Shown each element as soon as the parse has read it, with its nesting depth (0 for the text's
// own value, 1 for what it holds directly, ...) and, for a key or a value, the key's text or the
// value. It may throw to end the parse there, before the rest of the text is read: what it throws
// reaches the caller of parseJson.
using JsonParseWatch = std::function<void(int depth, JsonParseEvent event, const Json& parsed)>;
// The same parse, showing the watch each element as it goes.
Json parseJson(std::string_view text, const JsonParseWatch& watch);

// Writes a JSON value; a NaN or infinite number, or nesting deeper than kMaxJsonNesting,
// fails with JsonError. Invalid UTF-8 inside strings is repaired with U+FFFD.
std::string writeJson(const Json& value, const JsonWriteOptions& options = {});
// Appends the same text to out, for a document written piece by piece.
void appendJson(std::string& out, const Json& value, const JsonWriteOptions& options = {});

// Formats a double the way the JSON writer does: shortest text that reads back the
// same value, whole values without a fraction. Requires a finite value.
std::string formatJsonDouble(double value);

// Throws JsonError for a non-finite date, and in the ISO 8601 forms for one outside the years
// 0000 to 9999 (isRepresentableDate).
Json encodeDate(Date date, JsonDateForm form);
// Throws JsonError when the value does not hold a date of the given form, or holds one outside
// the years 0000 to 9999.
Date decodeDate(const Json& value, JsonDateForm form, std::string_view key);

class JsonObjectReader;
class JsonObjectWriter;

template <class T>
concept JsonRecord = requires(JsonObjectWriter& out, const JsonObjectReader& in, const T& value) {
  encodeJson(out, value);
  { decodeJson(in, JsonTag<T>{}) } -> std::same_as<T>;
};

namespace detail {
[[noreturn]] void throwTypeMismatch(std::string_view key, std::string_view expected, const Json& found);
[[noreturn]] void throwMissing(std::string_view key);
std::int64_t readInteger(const Json& value, std::string_view key, std::int64_t min, std::int64_t max);
Json checkedDouble(double value, std::string_view key);
}  // namespace detail

template <class T>
Json toJson(const T& value, const JsonCoding& coding = {});
template <class T>
T fromJson(const Json& value, const JsonCoding& coding = {}, std::string_view key = {});

class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(const JsonCoding& coding = {}) : coding_(coding), object_(Json::object()) {}

  template <class T>
  void set(std::string_view key, const T& value) {
    object_[std::string(key)] = encodeValue(value, key);
  }
  template <class T>
  void set(std::string_view key, const std::optional<T>& value) {
    if (value) set(key, *value);
  }
  void setDate(std::string_view key, Date date) { object_[std::string(key)] = encodeDate(date, coding_.dates); }
  void setDate(std::string_view key, const std::optional<Date>& date) {
    if (date) setDate(key, *date);
  }
  // A value already in JSON form (for example a nested payload coded elsewhere).
  void setJson(std::string_view key, Json value) { object_[std::string(key)] = std::move(value); }

  const JsonCoding& coding() const { return coding_; }
  Json take() { return std::move(object_); }

  template <class T>
  Json encodeValue(const T& value, std::string_view key) const;

 private:
  JsonCoding coding_;
  Json object_;
};

class JsonObjectReader {
 public:
  // Fails unless value is a JSON object.
  JsonObjectReader(const Json& value, const JsonCoding& coding = {}, std::string_view context = {});

  // Present and not null.
  bool has(std::string_view key) const;
  const Json* find(std::string_view key) const;

  template <class T>
  T required(std::string_view key) const {
    const Json* v = find(key);
    if (!v) detail::throwMissing(key);
    return fromJson<T>(*v, coding_, key);
  }
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    return fromJson<T>(*v, coding_, key);
  }
  template <class T>
  T valueOr(std::string_view key, T fallback) const {
    auto v = optional<T>(key);
    return v ? std::move(*v) : std::move(fallback);
  }
  Date requiredDate(std::string_view key) const;
  std::optional<Date> optionalDate(std::string_view key) const;

  const JsonCoding& coding() const { return coding_; }
  const Json& json() const { return object_; }

 private:
  const Json& object_;
  JsonCoding coding_;
};

// ---- value coding -------------------------------------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

template <class T>
Json JsonObjectWriter::encodeValue(const T& value, std::string_view key) const {
  if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                       std::is_same_v<T, const char*>) {
    return Json(std::string(value));
  } else if constexpr (std::is_integral_v<T>) {
    return Json(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::checkedDouble(static_cast<double>(value), key);
  } else if constexpr (RawValueJsonEnum<T>) {
    return Json(std::string(rawValue(value)));
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& element : value) array.push_back(encodeValue(element, key));
    return array;
  } else if constexpr (IsStringMap<T>::value) {
    Json object = Json::object();
    for (const auto& [k, element] : value) object[k] = encodeValue(element, k);
    return object;
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else {
    static_assert(JsonRecord<T>, "type has no JSON coding");
    JsonObjectWriter nested(coding_);
    encodeJson(nested, value);
    return nested.take();
  }
}

template <class T>
Json toJson(const T& value, const JsonCoding& coding) {
  return JsonObjectWriter(coding).encodeValue(value, {});
}

template <class T>
T fromJson(const Json& v, const JsonCoding& coding, std::string_view key) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) detail::throwTypeMismatch(key, "a boolean", v);
    return v.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) detail::throwTypeMismatch(key, "a string", v);
    return v.get<std::string>();
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(detail::readInteger(v, key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) detail::throwTypeMismatch(key, "a number", v);
    return v.get<T>();
  } else if constexpr (RawValueJsonEnum<T>) {
    if (!v.is_string()) detail::throwTypeMismatch(key, "a string", v);
    const auto& text = v.get_ref<const std::string&>();
    if (auto parsed = readRawValue<T>(text)) return *parsed;
    // An enumeration with its own failure text gives the whole description.
    constexpr bool ownDescription = requires { RawValues<T>::readFailure(text); };
    throw JsonError(key.empty() || ownDescription ? rawValueReadFailure<T>(text)
                                                  : std::string(key) + ": " + rawValueReadFailure<T>(text));
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) detail::throwTypeMismatch(key, "an array", v);
    T result;
    result.reserve(v.size());
    for (const auto& element : v) result.push_back(fromJson<typename T::value_type>(element, coding, key));
    return result;
  } else if constexpr (IsStringMap<T>::value) {
    if (!v.is_object()) detail::throwTypeMismatch(key, "an object", v);
    T result;
    for (const auto& [k, element] : v.items()) result.emplace(k, fromJson<typename T::mapped_type>(element, coding, k));
    return result;
  } else if constexpr (std::is_same_v<T, Json>) {
    return v;
  } else {
    static_assert(JsonRecord<T>, "type has no JSON coding");
    return decodeJson(JsonObjectReader(v, coding, key), JsonTag<T>{});
  }
}

// Compact text of a value through its coding.
template <class T>
std::string encodeJsonText(const T& value, const JsonCoding& coding = {}, const JsonWriteOptions& options = {}) {
  return writeJson(toJson(value, coding), options);
}

template <class T>
T decodeJsonText(std::string_view text, const JsonCoding& coding = {}) {
  return fromJson<T>(parseJson(text), coding);
}

}  // namespace lanternmoss
