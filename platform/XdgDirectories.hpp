#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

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

// $XDG_RUNTIME_DIR when it holds an absolute path; it has no fallback.
std::optional<std::filesystem::path> xdgRuntimeDir();

}  // namespace lanternmoss
