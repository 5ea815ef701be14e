#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "storage/Database.hpp"

namespace lanternmoss::test {

struct CaughtDatabaseError {
  DatabaseError::Kind kind;
  std::string description;

  bool operator==(const CaughtDatabaseError&) const = default;
  friend void PrintTo(const CaughtDatabaseError& error, std::ostream* out) {
    *out << "kind " << static_cast<int>(error.kind) << ": " << error.description;
  }
};

// The DatabaseError the action throws; fails the test when it throws none.
inline std::optional<CaughtDatabaseError> databaseError(const std::function<void()>& action) {
  try {
    action();
  } catch (const DatabaseError& error) {
    return CaughtDatabaseError{error.kind(), error.errorDescription()};
  }
  ADD_FAILURE() << "no DatabaseError was thrown";
  return std::nullopt;
}

}  // namespace lanternmoss::test
