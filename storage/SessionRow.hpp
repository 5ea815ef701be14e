#pragma once

// The sessions table's one insert: every write of a new session row, the store's own start of a
// session and a history seeded whole, names the columns here.

#include "model/Records.hpp"
#include "storage/Database.hpp"

namespace lanternmoss {

// Writes the session's row with every column as the record holds it (its id, times and
// settings). A time that is not finite or lies outside the years 0000 to 9999 is refused with
// std::invalid_argument before anything is written; an id already stored fails the insert.
void insertSessionRow(Database& database, const FocusSessionRecord& session);

}  // namespace lanternmoss
