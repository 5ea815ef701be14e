#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lanternmoss {

class XdgDirectoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $HOME when it holds an absolute path, else the user's entry in the password database;
// throws XdgDirectoryError when neither names one.
std::filesystem::path homeFolder();

// The user's base folders by the XDG rules: the variable when it holds an absolute
// path, else the usual folder under the home folder ($HOME, or the password database
// when HOME is unset). Throws XdgDirectoryError when no home folder can be found.
std::filesystem::path xdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path xdgDataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path xdgCacheHome();   // $XDG_CACHE_HOME or ~/.cache

// The user's data folder first (when there is a home folder), then the system's data folders
// ($XDG_DATA_DIRS, its absolute paths only, else /usr/local/share and /usr/share): where
// shared data such as desktop entries and desktop extensions are looked up, in that order.
std::vector<std::filesystem::path> xdgDataFolders();

// $XDG_RUNTIME_DIR when it holds an absolute path; it has no fallback.
std::optional<std::filesystem::path> xdgRuntimeDir();

}  // namespace lanternmoss
