#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace lanternmoss {

// Where sway's IPC socket is, and which process must own it when it was found rather than given:
// a socket named like sway's is taken only from the compositor itself.
struct SwayIpcAddress {
  std::string path;
  std::optional<pid_t> owner = std::nullopt;

  bool operator==(const SwayIpcAddress&) const = default;

  // $SWAYSOCK, which sway gives the programs it starts; else, for a program started another way
  // (a user service, a launcher that does not pass it), the socket sway makes beside its Wayland
  // socket, named after its user and its process: those of the Wayland socket's peer,
  // `waylandSocket` (a connected descriptor). None without either.
  static std::optional<SwayIpcAddress> find(const std::optional<std::string>& swaySock, int waylandSocket,
                                            const std::string& waylandFolder);
  // The same, reaching the compositor named as WaylandConnection does (none: $WAYLAND_DISPLAY)
  // for a moment itself: for a program that draws on Xwayland and has no Wayland connection.
  static std::optional<SwayIpcAddress> find(const std::optional<std::string>& swaySock,
                                            const std::optional<std::string>& waylandDisplay = std::nullopt);
  // The folder a Wayland socket of that name is in: its own for a path, else $XDG_RUNTIME_DIR.
  static std::string waylandFolderOf(const std::optional<std::string>& waylandDisplay);
};

}  // namespace lanternmoss
