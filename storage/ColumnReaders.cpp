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

// A real unchanged, an integer converted, else none.
std::optional<double> realOf(const double* real, const std::int64_t* integer) {
  if (real) return *real;
  if (integer) return static_cast<double>(*integer);
  return std::nullopt;
}

// An integer unchanged, a real truncated, else 0.
std::int64_t integerOf(const std::int64_t* integer, const double* real) {
  if (integer) return *integer;
  if (real) return truncateToInteger(*real);
  return 0;
}

template <class T>
const T* pointer(const std::optional<T>& value) {
  return value ? &*value : nullptr;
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
  return value ? realOf(value->real(), value->integer()) : std::nullopt;
}

std::int64_t readInteger(const SQLiteRow& row, std::string_view column) {
  const SQLiteValue* value = row.find(column);
  return value ? integerOf(value->integer(), value->real()) : 0;
}

bool readFlag(const SQLiteRow& row, std::string_view column) { return readInteger(row, column) == 1; }

std::string_view readTextView(const RowView& row, int column) { return row.text(column).value_or(std::string_view()); }

std::string readText(const RowView& row, int column) { return std::string(readTextView(row, column)); }

std::optional<std::string> readOptionalText(const RowView& row, int column) {
  const std::optional<std::string_view> text = row.text(column);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

double readReal(const RowView& row, int column) {
  return realOf(pointer(row.real(column)), pointer(row.integer(column))).value_or(0);
}

std::int64_t readInteger(const RowView& row, int column) {
  return integerOf(pointer(row.integer(column)), pointer(row.real(column)));
}

}  // namespace lanternmoss
