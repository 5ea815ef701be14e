#pragma once

// The file format of the store: six tables, six indexes, the additive migration of
// older files and the fixed rows of bucket_definitions.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "platform/Logger.hpp"
#include "storage/Database.hpp"

namespace lanternmoss {

// The newest file format this program knows, as the file's user_version holds it. Files of this
// format keep SQLite's default, 0; a later program that changes the format raises it, and this
// one then refuses the file rather than read or write a format it does not know.
inline constexpr std::int64_t kSchemaVersion = 0;

// The tables whose rows the store decodes, by name.
namespace StoreTable {
inline constexpr std::string_view focusSessions = "focus_sessions";
inline constexpr std::string_view bucketEvents = "bucket_events";
inline constexpr std::string_view stateSegments = "state_segments";
inline constexpr std::string_view rules = "rules";
}  // namespace StoreTable

// The rows of the application and browser buckets, in the words of the partial index that
// holds their events with their payloads: a query finds that index only when its condition
// names the rows in exactly these words.
inline constexpr std::string_view kActivityEventsCondition = "bucket_id IN ('raw.frontmost_app', 'raw.browser_domain')";

// Fails with BucketStoreError::newerSchema (naming this program's version, when given) when the
// file's format is newer than kSchemaVersion, and logs both formats. Only reads, so it may run
// before anything is written to the file.
void requireKnownSchemaVersion(Database& database, const Logger& logger, const std::string& programVersion = {});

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
