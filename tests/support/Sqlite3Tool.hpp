#pragma once

// The sqlite3 command-line tool as a reader (and writer) independent of the store.

#include <filesystem>
#include <string>

#include "model/Json.hpp"

namespace lanternmoss::test {

// What the tool prints for the statements (list mode, "|" between columns, one line per
// row), failing the test when the tool fails.
std::string sqlite3Tool(const std::filesystem::path& database, const std::string& sql);

// The rows the tool returns, as a JSON array of objects keyed by column name.
Json sqlite3ToolRows(const std::filesystem::path& database, const std::string& sql);

}  // namespace lanternmoss::test
