#pragma once

// The open and save panels. The application shell implements them with its windowing
// toolkit; the coordinator only asks and waits for the answer (the panels are modal).

#include <filesystem>
#include <optional>
#include <string>

namespace lanternmoss {

struct SavePanelRequest {
  std::string title;
  std::string suggestedFileName;
  bool canCreateDirectories = true;

  bool operator==(const SavePanelRequest&) const = default;
};

struct OpenPanelRequest {
  std::string title;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;

  bool operator==(const OpenPanelRequest&) const = default;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The file the user chose to write, or none when the panel was cancelled.
  virtual std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest& request) = 0;
  // The file the user chose to read, or none when the panel was cancelled.
  virtual std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest& request) = 0;
};

}  // namespace lanternmoss
