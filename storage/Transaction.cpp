#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {
// Savepoints of the same name nest: RELEASE and ROLLBACK TO act on the innermost one,
// which is the one a scope-bound Transaction opened.
constexpr const char* kSavepointName = "lanternmoss_nested";
}  // namespace

Transaction::Transaction(Database& database) : database_(database), nested_(database.inTransaction()) {
  database_.execute(nested_ ? std::string("SAVEPOINT ") + kSavepointName + ";" : "BEGIN IMMEDIATE TRANSACTION;");
}

Transaction::~Transaction() {
  if (!open_) return;
  // Errors are ignored: SQLite may already have rolled back on its own (a full disk, an
  // I/O error), and the error that brought us here is the one the caller must see.
  const auto attempt = [this](const std::string& sql) {
    try {
      database_.execute(sql);
    } catch (...) {
    }
  };
  if (nested_) {
    attempt(std::string("ROLLBACK TO ") + kSavepointName + ";");
    attempt(std::string("RELEASE ") + kSavepointName + ";");
  } else {
    attempt("ROLLBACK TRANSACTION;");
  }
}

void Transaction::commit() {
  database_.execute(nested_ ? std::string("RELEASE ") + kSavepointName + ";" : "COMMIT TRANSACTION;");
  open_ = false;
}

}  // namespace lanternmoss
