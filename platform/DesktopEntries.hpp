#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss {

// One installed application as its .desktop file describes it.
struct DesktopEntry {
  std::string id;  // the desktop file id: "org.gnome.Terminal", "firefox-esr"
  std::string name;
  std::optional<std::string> startupWMClass;

  bool operator==(const DesktopEntry&) const = default;
};

// The applications installed for this user: the .desktop files under the given
// "applications" folders, earlier folders taking precedence for the same id. The folders
// are read once, on the first lookup.
class DesktopEntries {
 public:
  // A file larger than this, or below this depth, is not read.
  static constexpr std::size_t maximumFileSize = 64 * 1024;
  static constexpr int maximumDepth = 3;

  // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default /usr/local/share,
  // /usr/share) with "applications" appended.
  static std::vector<std::filesystem::path> standardFolders();

  // The file that defines the desktop id ("google-chrome"): the one in the first folder
  // that has it, provided it describes an application that is not hidden (a hidden file
  // in an earlier folder removes the id). Read afresh on every call.
  static std::optional<std::filesystem::path> applicationFile(const std::vector<std::filesystem::path>& folders,
                                                              std::string_view desktopID);

  explicit DesktopEntries(std::vector<std::filesystem::path> applicationFolders);
  DesktopEntries(DesktopEntries&&) noexcept;
  DesktopEntries& operator=(DesktopEntries&&) noexcept;
  ~DesktopEntries();

  // The entry for a window's application: the one with the desktop id the window names,
  // else the one whose StartupWMClass is the window's class or instance, else the one
  // whose id is the class or instance; names compare without regard to ASCII case.
  std::optional<DesktopEntry> find(const std::optional<std::string>& desktopID, std::string_view instanceName,
                                   std::string_view className) const;

 private:
  struct Index;
  const Index& index() const;

  std::vector<std::filesystem::path> folders_;
  mutable std::unique_ptr<Index> index_;
};

}  // namespace lanternmoss
