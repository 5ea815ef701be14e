#pragma once

// The floor every input pays: one camera-sized row through a statement prepared once,
// committed on its own.

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "model/Date.hpp"
#include "storage/Database.hpp"

namespace lanternmoss::bench {

class BareInsert {
 public:
  explicit BareInsert(Database& database)
      : statement_(database.prepare(
            "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, source_seq, created_at)\n"
            "VALUES (?, ?, ?, ?, ?, ?);")) {}

  void run(Date at, const std::string& payload) {
    sqlite3_stmt* handle = statement_.handle();
    sqlite3_reset(handle);
    // An unused bucket outside any session, so the live road never reads these rows.
    Database::bind(statement_, {"raw.override", nullptr, at, payload, nullptr, at});
    if (sqlite3_step(handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(handle)));
  }

 private:
  Statement statement_;
};

}  // namespace lanternmoss::bench
