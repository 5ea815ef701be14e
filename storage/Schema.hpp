#pragma once

// The file format of the store: six tables, five indexes, the additive migration of
// older files and the fixed rows of bucket_definitions.

#include <string>

#include "model/Date.hpp"
#include "storage/Database.hpp"

namespace lanternmoss {

// Brings the file to the current schema; idempotent, so it runs on every launch.
// Stops at the first failing statement (those before it stay applied).
void createSchema(Database& database);

// Adds a column unless the table has one of that name. Table, column and definition are
// fixed identifiers of createSchema, pasted into the statement unquoted; never pass
// anything that comes from outside.
void addColumnIfMissing(Database& database, const std::string& table, const std::string& column,
                        const std::string& definition);

// Inserts the missing bucket_definitions rows, one per BucketID in declaration order, all
// with created_at = now; existing rows keep their first created_at.
void seedBucketDefinitions(Database& database, Date now);

}  // namespace lanternmoss
