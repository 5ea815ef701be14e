#pragma once

// What a person is told of a failure that reaches the screen. A failure of the database is said in
// the program's words, what happened and what to do, since SQLite's own text ("database or disk is
// full", "disk I/O error") names its internals; that text stays for the log.

#include <exception>
#include <optional>
#include <string>

namespace lanternmoss {

// A database error in the program's words; any other failure's own description (what()).
std::string failureDescription(const std::exception& error);

// What the log keeps of a failure beyond its description: a database error's own text and
// result code; none for any other failure.
std::optional<std::string> failureDetail(const std::exception& error);

}  // namespace lanternmoss
