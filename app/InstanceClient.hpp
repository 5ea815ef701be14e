#pragma once

// The client's side of the single-instance socket: what a second `lanternmoss` and the test
// hook's client send to the running one, one request line and one reply line, both JSON:
//   {"open": ["lanternmoss://…", "--show-panel"]}        → {"ok": true}
//   {"hook": ["dump-ui"]}                                  → {"ok": true, "output": "…"}
// Plain C++ over the socket, so that the small program in front of the application (see
// app/launcher/) answers a hook command without loading the application's libraries.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoss {

struct InstanceReply {
  bool ok = false;
  std::string output;

  bool operator==(const InstanceReply&) const = default;
};

// A request or a reply longer than this is refused: both are short.
inline constexpr std::size_t kMaximumInstanceLine = 4 * 1024 * 1024;

// The socket's path: "lanternmoss/instance.socket" in $XDG_RUNTIME_DIR, or in a private folder
// of the temporary folder without one. The folder is made private (0700) here; none when it is
// not this user's own, since a socket there could be anyone's.
std::optional<std::filesystem::path> instanceSocketPath();
// That folder alone, made private here as well; its lock decides who is the program
// (app/InstanceLock.hpp).
std::optional<std::filesystem::path> instanceFolder();

// Sends one request to the running instance and waits for its reply; none when no instance
// listens (or it does not answer in time).
std::optional<InstanceReply> sendInstanceOpen(const std::vector<std::string>& arguments);
std::optional<InstanceReply> sendInstanceHook(const std::vector<std::string>& command);

}  // namespace lanternmoss
