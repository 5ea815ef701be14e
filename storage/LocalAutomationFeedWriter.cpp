#include "storage/LocalAutomationFeedWriter.hpp"

#include <utility>

namespace lanternmoss {

namespace {

// A trailing separator marks a path as a folder.
std::filesystem::path asFolder(std::filesystem::path path) {
  if (path.has_filename()) path /= "";
  return path;
}

}  // namespace

std::filesystem::path LocalAutomationFeedWriter::feedDirectory(const std::filesystem::path& supportDirectory) {
  return asFolder(supportDirectory / "AutomationFeed" / "v1");
}

LocalAutomationFeedWriter::LocalAutomationFeedWriter(std::filesystem::path directory, LocaleContext calendar)
    : directoryURL_(asFolder(std::move(directory))),
      manifestURL_(directoryURL_ / "manifest.json"),
      recordsDirectoryURL_(asFolder(directoryURL_ / "records")),
      calendar_(std::move(calendar)),
      encoder_{.pretty = false, .sortKeys = true, .escapeSlashes = true} {}

std::string LocalAutomationFeedWriter::encode(const LocalAutomationFeedRecord& record) const {
  JsonObjectWriter out;
  encodeJson(out, record);
  return writeJson(out.take(), encoder_);
}

}  // namespace lanternmoss
