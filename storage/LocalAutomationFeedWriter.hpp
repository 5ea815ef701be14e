#pragma once

// The writer object of the local automation feed. It fixes where the feed lives and how its
// records are encoded; nothing writes through it yet, so it touches no file.
//
// Layout: <support directory>/AutomationFeed/v1/manifest.json and .../v1/records/.

#include <filesystem>
#include <string>

#include "model/Json.hpp"
#include "model/LocaleContext.hpp"
#include "storage/LocalAutomationFeedRecord.hpp"

namespace lanternmoss {

class LocalAutomationFeedWriter {
 public:
  // The feed folder of a support directory: AutomationFeed/v1, as a folder.
  static std::filesystem::path feedDirectory(const std::filesystem::path& supportDirectory);

  // Keeps the folder, its two derived paths and the calendar (the user's locale and time zone).
  // Creates, reads and writes nothing.
  LocalAutomationFeedWriter(std::filesystem::path directory, LocaleContext calendar);

  LocalAutomationFeedWriter(const LocalAutomationFeedWriter&) = delete;
  LocalAutomationFeedWriter& operator=(const LocalAutomationFeedWriter&) = delete;

  const std::filesystem::path& directoryURL() const { return directoryURL_; }
  const std::filesystem::path& manifestURL() const { return manifestURL_; }
  const std::filesystem::path& recordsDirectoryURL() const { return recordsDirectoryURL_; }
  const LocaleContext& calendar() const { return calendar_; }
  const JsonWriteOptions& encoder() const { return encoder_; }

  // One compact JSON object, keys sorted at every level.
  std::string encode(const LocalAutomationFeedRecord& record) const;

 private:
  std::filesystem::path directoryURL_;
  std::filesystem::path manifestURL_;
  std::filesystem::path recordsDirectoryURL_;
  LocaleContext calendar_;
  JsonWriteOptions encoder_;
};

}  // namespace lanternmoss
