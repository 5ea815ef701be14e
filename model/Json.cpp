#include "model/Json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/Iso8601.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {

namespace {

std::string describeType(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number_float()) return "a number with a fraction";
  if (value.is_number()) return "an integer";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

std::string keyPrefix(std::string_view key) { return key.empty() ? std::string() : std::string(key) + ": "; }

// Whether the brackets outside strings nest deeper than kMaxJsonNesting. Exact for valid JSON;
// text that is not valid JSON fails in the parser, which itself never recurses.
bool nestsTooDeeply(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

class Writer {
 public:
  Writer(const JsonWriteOptions& options, std::string& out) : options_(options), out_(out) {}

  void value(const Json& v, int depth) {
    switch (v.type()) {
      case Json::value_t::null:
        out_ += "null";
        break;
      case Json::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        break;
      case Json::value_t::number_integer:
        out_ += std::to_string(v.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned:
        out_ += std::to_string(v.get<std::uint64_t>());
        break;
      case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw JsonError("Unable to encode the number " + std::to_string(d) + " in JSON");
        out_ += formatJsonDouble(d);
        break;
      }
      case Json::value_t::string:
        string(v.get_ref<const std::string&>());
        break;
      case Json::value_t::array:
        array(v, depth);
        break;
      case Json::value_t::object:
        object(v, depth);
        break;
      case Json::value_t::binary:
      case Json::value_t::discarded:
        throw JsonError("Unable to encode a binary value in JSON");
    }
  }

 private:
  void newline(int depth) {
    if (!options_.pretty) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  // Refused rather than recursed into: values parsed from text never nest this deep.
  static void checkNesting(int depth) {
    if (depth >= kMaxJsonNesting)
      throw JsonError("Unable to encode JSON nested more than " + std::to_string(kMaxJsonNesting) + " levels deep");
  }

  void array(const Json& v, int depth) {
    checkNesting(depth);
    out_ += '[';
    bool first = true;
    for (const auto& element : v) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      value(element, depth + 1);
    }
    if (!v.empty()) newline(depth);
    out_ += ']';
  }

  void object(const Json& v, int depth) {
    checkNesting(depth);
    std::vector<std::pair<const std::string*, const Json*>> members;
    members.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    if (options_.sortKeys)
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return *a.first < *b.first; });
    out_ += '{';
    bool first = true;
    for (const auto& [key, element] : members) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      string(*key);
      out_ += options_.pretty ? " : " : ":";
      value(*element, depth + 1);
    }
    if (!members.empty()) newline(depth);
    out_ += '}';
  }

  void string(const std::string& raw) {
    const std::string repaired = isValidUtf8(raw) ? std::string() : repairUtf8(raw);
    const std::string& text = repaired.empty() ? raw : repaired;
    out_ += '"';
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '/':
          out_ += options_.escapeSlashes ? "\\/" : "/";
          break;
        default:
          if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out_ += buffer;
          } else {
            out_ += ch;
          }
      }
    }
    out_ += '"';
  }

  const JsonWriteOptions& options_;
  std::string& out_;
};

}  // namespace

namespace detail {

void throwTypeMismatch(std::string_view key, std::string_view expected, const Json& found) {
  throw JsonError(keyPrefix(key) + "expected " + std::string(expected) + " but found " + describeType(found));
}

void throwMissing(std::string_view key) { throw JsonError("No value associated with key " + std::string(key)); }

std::int64_t readInteger(const Json& v, std::string_view key, std::int64_t min, std::int64_t max) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(max))
        throw JsonError(keyPrefix(key) + "number " + std::to_string(u) + " does not fit");
      return static_cast<std::int64_t>(u);
    }
    const auto i = v.get<std::int64_t>();
    if (i < min || i > max) throw JsonError(keyPrefix(key) + "number " + std::to_string(i) + " does not fit");
    return i;
  }
  if (v.is_number_float()) {
    // A whole number written with an exponent or ".0" is still an integer; a fraction is not.
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(min) && d < -static_cast<double>(min) &&
        d <= static_cast<double>(max))
      return static_cast<std::int64_t>(d);
    throw JsonError(keyPrefix(key) + "number " + formatJsonDouble(std::isfinite(d) ? d : 0) +
                    " is not an integer that fits");
  }
  throwTypeMismatch(key, "an integer", v);
}

Json checkedDouble(double value, std::string_view key) {
  if (!std::isfinite(value))
    throw JsonError(keyPrefix(key) + "Unable to encode the non-finite number " + std::to_string(value) + " in JSON");
  return Json(value);
}

}  // namespace detail

namespace {

// The reader's own builder of the parsed value, with each element shown to the watch before it is
// built in (so a watch that throws leaves the rest of the text unread).
class WatchedBuilder {
 public:
  WatchedBuilder(Json& result, const JsonParseWatch& watch) : builder_(result, true), watch_(watch) {}

  bool null() { return value(nullptr) && builder_.null(); }
  bool boolean(bool flag) { return value(flag) && builder_.boolean(flag); }
  bool number_integer(Json::number_integer_t number) { return value(number) && builder_.number_integer(number); }
  bool number_unsigned(Json::number_unsigned_t number) { return value(number) && builder_.number_unsigned(number); }
  bool number_float(Json::number_float_t number, const Json::string_t& text) {
    return value(number) && builder_.number_float(number, text);
  }
  bool string(Json::string_t& text) { return value(text) && builder_.string(text); }
  bool binary(Json::binary_t& bytes) { return builder_.binary(bytes); }
  bool start_object(std::size_t elements) {
    watch_(depth_++, JsonParseEvent::objectStart, Json());
    return builder_.start_object(elements);
  }
  bool key(Json::string_t& name) {
    watch_(depth_, JsonParseEvent::key, Json(name));
    return builder_.key(name);
  }
  bool end_object() {
    watch_(--depth_, JsonParseEvent::objectEnd, Json());
    return builder_.end_object();
  }
  bool start_array(std::size_t elements) {
    watch_(depth_++, JsonParseEvent::arrayStart, Json());
    return builder_.start_array(elements);
  }
  bool end_array() {
    watch_(--depth_, JsonParseEvent::arrayEnd, Json());
    return builder_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  template <class Value>
  bool value(const Value& parsed) {
    watch_(depth_, JsonParseEvent::value, Json(parsed));
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> builder_;
  const JsonParseWatch& watch_;
  int depth_ = 0;
};

Json parseJsonText(std::string_view text, const JsonParseWatch* watch) {
  if (nestsTooDeeply(text))
    throw JsonError("The data couldn't be read because it is nested more than " + std::to_string(kMaxJsonNesting) +
                    " levels deep");
  try {
    if (!watch) return Json::parse(text.begin(), text.end());
    Json result;
    WatchedBuilder builder(result, *watch);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return result;
  } catch (const nlohmann::json::parse_error& error) {
    // Where, in the words a person reads; the parser's own text names its internals.
    const std::size_t end = std::min<std::size_t>(error.byte, text.size());
    const std::string_view before = text.substr(0, end > 0 ? end - 1 : 0);
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    throw JsonError("The data couldn't be read because it isn't valid JSON (line " + std::to_string(line) +
                    ", column " + std::to_string(column) + ").");
  } catch (const nlohmann::json::exception&) {
    throw JsonError("The data couldn't be read because it isn't valid JSON.");
  }
}

}  // namespace

Json parseJson(std::string_view text) { return parseJsonText(text, nullptr); }

Json parseJson(std::string_view text, const JsonParseWatch& watch) { return parseJsonText(text, &watch); }

std::string writeJson(const Json& value, const JsonWriteOptions& options) {
  std::string out;
  appendJson(out, value, options);
  return out;
}

void appendJson(std::string& out, const Json& value, const JsonWriteOptions& options) {
  Writer(options, out).value(value, options.depth);
}

std::string formatJsonDouble(double value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

Json encodeDate(Date date, JsonDateForm form) {
  if (!std::isfinite(date)) throw JsonError("Unable to encode a non-finite date in JSON");
  switch (form) {
    case JsonDateForm::referenceSeconds:
      return Json(toReferenceSeconds(date));
    case JsonDateForm::unixSeconds:
      return Json(date);
    case JsonDateForm::iso8601:
    case JsonDateForm::iso8601Fractional:
      if (!isRepresentableDate(date))
        throw JsonError("Unable to encode the date " + formatJsonDouble(date) +
                        " in ISO 8601: it lies outside the years 0000 to 9999");
      return Json(form == JsonDateForm::iso8601 ? formatIso8601(date) : formatIso8601Fractional(date));
  }
  return Json(date);
}

namespace {

Date representableDate(Date date, std::string_view key) {
  if (!isRepresentableDate(date)) throw JsonError(keyPrefix(key) + "The date lies outside the years 0000 to 9999.");
  return date;
}

}  // namespace

Date decodeDate(const Json& v, JsonDateForm form, std::string_view key) {
  switch (form) {
    case JsonDateForm::referenceSeconds:
      if (!v.is_number()) detail::throwTypeMismatch(key, "a number", v);
      return representableDate(fromReferenceSeconds(v.get<double>()), key);
    case JsonDateForm::unixSeconds:
      if (!v.is_number()) detail::throwTypeMismatch(key, "a number", v);
      return representableDate(v.get<double>(), key);
    case JsonDateForm::iso8601:
    case JsonDateForm::iso8601Fractional: {
      if (!v.is_string()) detail::throwTypeMismatch(key, "a string", v);
      const auto parsed =
          parseIso8601(v.get_ref<const std::string&>(), {.allowFraction = form == JsonDateForm::iso8601Fractional,
                                                         .requireFraction = form == JsonDateForm::iso8601Fractional});
      if (!parsed) throw JsonError(keyPrefix(key) + "Expected date string to be ISO8601-formatted.");
      return *parsed;
    }
  }
  return 0;
}

JsonObjectReader::JsonObjectReader(const Json& value, const JsonCoding& coding, std::string_view context)
    : object_(value), coding_(coding) {
  if (!value.is_object()) detail::throwTypeMismatch(context, "an object", value);
}

const Json* JsonObjectReader::find(std::string_view key) const {
  const auto it = object_.find(std::string(key));
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool JsonObjectReader::has(std::string_view key) const { return find(key) != nullptr; }

Date JsonObjectReader::requiredDate(std::string_view key) const {
  const Json* v = find(key);
  if (!v) detail::throwMissing(key);
  return decodeDate(*v, coding_.dates, key);
}

std::optional<Date> JsonObjectReader::optionalDate(std::string_view key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  return decodeDate(*v, coding_.dates, key);
}

}  // namespace lanternmoss
