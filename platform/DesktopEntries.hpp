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

  explicit DesktopEntries(std::vector<std::filesystem::path> applicationFolders);
  DesktopEntries(DesktopEntries&&) noexcept;
  DesktopEntries& operator=(DesktopEntries&&) noexcept;
  ~DesktopEntries();

  // The entry for a window's application: the one with the desktop id the window names,
  // else the one whose StartupWMClass is the window's class or instance, else the one
  // whose id is the class or instance; names compare without regard to ASCII case.
  std::optional<DesktopEntry> find(const std::optional<std::string>& desktopID, std::string_view instanceName,
                                   std::string_view className) const;
  // The entries a menu of applications shows (those marked NoDisplay are left out), by name
  // without regard to ASCII case, then by id.
  std::vector<DesktopEntry> listed() const;

 private:
  struct Index;
  const Index& index() const;

  std::vector<std::filesystem::path> folders_;
  mutable std::unique_ptr<Index> index_;
};

// The keys of a .desktop file's [Desktop Entry] group with their values unescaped; none when
// the file cannot be read (too large, missing). A link is followed.
std::optional<std::map<std::string, std::string>> readDesktopEntryGroup(const std::filesystem::path& file);

// The program and arguments an Exec value (already unescaped) runs for `arguments`: split by
// the Exec quoting rules, the first of %f, %F, %u or %U replaced by `arguments` (appended when
// there is none), "%%" read as "%" and the other field codes dropped. Empty for a value that
// names no program or leaves a quote open.
std::vector<std::string> desktopEntryCommand(std::string_view exec, const std::vector<std::string>& arguments);

}  // namespace lanternmoss
