#pragma once

// Makes a write of several statements happen whole or not at all.
//
// The outermost one is "BEGIN IMMEDIATE TRANSACTION;" (the write lock is taken at once)
// and ends with "COMMIT TRANSACTION;". Opened while another transaction is already open
// on the connection, it becomes a savepoint instead, so an operation that protects itself
// still works inside a caller's larger transaction. Leaving the scope without commit()
// (an exception on the way, or a failing commit) rolls back; errors of the rollback
// itself are ignored so that the first error is the one passed on.
//
//   Transaction transaction(database);
//   ... statements ...
//   transaction.commit();

#include "storage/Database.hpp"

namespace lanternmoss {

class Transaction {
 public:
  explicit Transaction(Database& database);
  ~Transaction();

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& database_;
  bool nested_;
  bool open_ = true;
};

}  // namespace lanternmoss
