#pragma once

// The sqlite3 command-line tool as a reader (and writer) independent of the store.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "model/Json.hpp"

namespace lanternmoss::test {

// What the tool prints for the statements (list mode, "|" between columns, one line per
// row), failing the test when the tool fails.
std::string sqlite3Tool(const std::filesystem::path& database, const std::string& sql);

// The rows the tool returns, as a JSON array of objects keyed by column name.
Json sqlite3ToolRows(const std::filesystem::path& database, const std::string& sql);

// Asks for the rows until `ready` holds for them (a running program stores as it goes), for at
// most `patience`; the last rows either way.
Json sqlite3ToolRowsWhen(const std::filesystem::path& database, const std::string& sql,
                         const std::function<bool(const Json&)>& ready, std::chrono::milliseconds patience);

}  // namespace lanternmoss::test
