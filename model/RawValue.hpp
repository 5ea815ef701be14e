#pragma once

// Closed vocabularies: every enumeration has one table of raw values that serves
// storage, JSON and parsing alike.
//
//   template <> struct RawValues<SessionStatus> {
//     static constexpr std::string_view typeName = "SessionStatus";
//     static constexpr std::array table{rawCase(SessionStatus::running, "running"), ...};
//     // optional: static std::optional<SessionStatus> read(std::string_view text);   (legacy readings)
//     // optional: static std::string readFailure(std::string_view text);           (own error text)
//     // optional: static constexpr bool withoutCaseList = true;    (allCases() not offered)
//     // optional: static constexpr bool withoutJsonCoding = true;  (never written to or read from JSON)
//   };

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanternmoss {

template <class E>
struct RawValues;

// One row of a raw-value table: a case and its raw value.
template <class E>
constexpr std::pair<E, std::string_view> rawCase(E value, std::string_view raw) {
  return {value, raw};
}

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires {
  RawValues<E>::table;
  RawValues<E>::typeName;
};

// The raw value of a case.
template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [c, raw] : RawValues<E>::table)
    if (c == value) return raw;
  return {};
}

// Exact (case-sensitive, untrimmed) lookup of a raw value; no legacy readings.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
  for (const auto& [c, raw] : RawValues<E>::table)
    if (raw == text) return c;
  return std::nullopt;
}

// The reading used for stored and JSON text: the enumeration's own reading where it
// has one (legacy values), else the exact lookup.
template <RawValueEnum E>
std::optional<E> readRawValue(std::string_view text) {
  if constexpr (requires { RawValues<E>::read(text); })
    return RawValues<E>::read(text);
  else
    return fromRawValue<E>(text);
}

template <RawValueEnum E>
std::string rawValueReadFailure(std::string_view text) {
  if constexpr (requires { RawValues<E>::readFailure(text); })
    return RawValues<E>::readFailure(text);
  else
    return "Cannot initialize " + std::string(RawValues<E>::typeName) + " from invalid String value " +
           std::string(text);
}

// Enumerations that offer a list of all cases (all but those marked withoutCaseList).
template <class E>
concept RawValueCaseList = RawValueEnum<E> && !requires {
  RawValues<E>::withoutCaseList;
};

// Enumerations coded in JSON as their raw value (all but those marked withoutJsonCoding).
template <class E>
concept RawValueJsonEnum = RawValueEnum<E> && !requires {
  RawValues<E>::withoutJsonCoding;
};

// Every case, in declared order.
template <RawValueCaseList E>
std::vector<E> allCases() {
  std::vector<E> cases;
  cases.reserve(RawValues<E>::table.size());
  for (const auto& entry : RawValues<E>::table) cases.push_back(entry.first);
  return cases;
}

// Hashes a case like its raw value, so enumerations can key unordered containers.
struct RawValueHash {
  template <RawValueEnum E>
  std::size_t operator()(E value) const {
    return std::hash<std::string_view>{}(rawValue(value));
  }
};

}  // namespace lanternmoss
