#pragma once

// Lenient readers of one column of a stored row, by name or by position. A missing column, a NULL or a
// value of another type reads as the empty or zero value, never as an error: the row
// decoders check only what must be one of a vocabulary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/Database.hpp"

namespace lanternmoss {

// The text, else the empty text.
std::string readText(const SQLiteRow& row, std::string_view column);
// The text, else absent.
std::optional<std::string> readOptionalText(const SQLiteRow& row, std::string_view column);
// A real unchanged, an integer converted, else 0.
double readReal(const SQLiteRow& row, std::string_view column);
// A real or integer as a double, else absent.
std::optional<double> readOptionalReal(const SQLiteRow& row, std::string_view column);
// An integer unchanged, a real truncated toward zero (NaN reads as 0, values beyond the
// 64-bit range as its nearest end), else 0.
std::int64_t readInteger(const SQLiteRow& row, std::string_view column);
// True exactly when the integer reader gives 1.
bool readFlag(const SQLiteRow& row, std::string_view column);

// The same readers by column position, for a row read in place. The text's view lasts as long
// as the row's.
std::string_view readTextView(const RowView& row, int column);
std::string readText(const RowView& row, int column);
std::optional<std::string> readOptionalText(const RowView& row, int column);
double readReal(const RowView& row, int column);
std::int64_t readInteger(const RowView& row, int column);

}  // namespace lanternmoss
