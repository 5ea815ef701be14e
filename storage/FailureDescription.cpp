#include "storage/FailureDescription.hpp"

#include <sqlite3.h>

#include "storage/Database.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kKept = " What was saved before is kept.";

std::string describedForPeople(const DatabaseError& error) {
  switch (error.resultCode() & 0xFF) {
    case SQLITE_FULL:
      return std::string(
                 "The disk is full, so Lanternmoss could not save its data. Free some space on the disk and "
                 "try again.") +
             kKept;
    case SQLITE_IOERR:
      return std::string(
                 "Lanternmoss could not read or write its data: the disk reported an error. Check the disk "
                 "and try again.") +
             kKept;
    case SQLITE_READONLY:
      return std::string(
                 "Lanternmoss could not save its data: its data file is read-only. Make the file and its "
                 "folder writable for you and try again.") +
             kKept;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
      return std::string("Lanternmoss's data is in use by another program. Try again in a moment.") + kKept;
    case SQLITE_CANTOPEN:
      return "Lanternmoss could not open its data file. Check that its folder exists and that you may write to it.";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "Lanternmoss is not allowed to use its data file. Check the permissions of the file and its folder.";
    case SQLITE_CORRUPT:
      return "Lanternmoss's data file is damaged. Restore it from a backup, or move it aside to start afresh.";
    case SQLITE_NOTADB:
      return "Lanternmoss's data file is not one of its databases. Restore it from a backup, or move it aside to start "
             "afresh.";
    case SQLITE_NOMEM:
      return std::string(
                 "The computer ran out of memory while Lanternmoss worked with its data. Close some programs "
                 "and try again.") +
             kKept;
    default:
      return std::string(
                 "Lanternmoss could not read or save its data. Try again; if it keeps happening, the system "
                 "log says why.") +
             kKept;
  }
}

}  // namespace

std::string failureDescription(const std::exception& error) {
  if (const auto* database = dynamic_cast<const DatabaseError*>(&error)) return describedForPeople(*database);
  return error.what();
}

std::optional<std::string> failureDetail(const std::exception& error) {
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  if (!database) return std::nullopt;
  return "SQLite: " + std::string(database->what()) + " (result code " + std::to_string(database->resultCode()) + ")";
}

}  // namespace lanternmoss
