#pragma once

// The export files the user takes the data out in: their texts, as the settings screen shows
// them, and the files they are saved to. Owned by the coordinator; main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "coordinator/ExportFileKind.hpp"

namespace lanternmoss {

class SessionCoordinator;

class ExportFiles {
 public:
  // The coordinator owns the part and outlives it.
  explicit ExportFiles(SessionCoordinator& coordinator) : coordinator_(coordinator) {}
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;

  // Recomputes the kind's text into its export field and returns it; throws the store's errors.
  std::string refreshExportText(ExportFileKind kind);
  // Computes the text, asks where to save it and writes it; the outcome goes to the banner.
  // The archive is written to the file as it is read instead, and is not kept.
  void saveExportFile(ExportFileKind kind);
  // The session the archive covers: the one shown in detail, else the current one, else none
  // (the whole store).
  std::optional<std::string> archiveScope() const;
  // Removes from `folder` what exports that were killed before their end left there: the
  // temporary files of the chosen name and of every name the save panels suggest.
  static void removeLeftoverExports(const std::filesystem::path& folder, const std::string& chosenName = {});

 private:
  SessionCoordinator& coordinator_;
};

}  // namespace lanternmoss
