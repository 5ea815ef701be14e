#include "storage/ColumnReaders.hpp"

#include <cmath>
#include <limits>

namespace lanternmoss {

namespace {

std::int64_t truncateToInteger(double value) {
  using Limits = std::numeric_limits<std::int64_t>;
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
  constexpr double kUpperBound = 9223372036854775808.0;
  if (value >= kUpperBound) return Limits::max();
  if (value < -kUpperBound) return Limits::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::string readText(const SQLiteRow& row, std::string_view column) {
  return readOptionalText(row, column).value_or(std::string());
}

std::optional<std::string> readOptionalText(const SQLiteRow& row, std::string_view column) {
  const SQLiteValue* value = row.find(column);
  if (value && value->text()) return *value->text();
  return std::nullopt;
}

double readReal(const SQLiteRow& row, std::string_view column) { return readOptionalReal(row, column).value_or(0); }

std::optional<double> readOptionalReal(const SQLiteRow& row, std::string_view column) {
  const SQLiteValue* value = row.find(column);
  if (!value) return std::nullopt;
  if (value->real()) return *value->real();
  if (value->integer()) return static_cast<double>(*value->integer());
  return std::nullopt;
}

std::int64_t readInteger(const SQLiteRow& row, std::string_view column) {
  const SQLiteValue* value = row.find(column);
  if (!value) return 0;
  if (value->integer()) return *value->integer();
  if (value->real()) return truncateToInteger(*value->real());
  return 0;
}

bool readFlag(const SQLiteRow& row, std::string_view column) { return readInteger(row, column) == 1; }

}  // namespace lanternmoss
