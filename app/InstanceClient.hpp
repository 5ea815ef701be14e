#pragma once

// The client's side of the single-instance socket: what a second `lanternmoss` and the test
// hook's client send to the running one, one request line and one reply line, both JSON:
//   {"open": ["lanternmoss://…", "--show-panel"], "start": "9f…"}  → {"ok": true}
//   {"hook": ["dump-ui"]}                                  → {"ok": true, "output": "…"}
// Plain C++ over the socket, so that the small program in front of the application (see
// app/launcher/) answers a hook command without loading the application's libraries.
// "start" names one start of the program: the program opens what one start sends once, however
// often it arrives.

#include <chrono>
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

// A name for this start of the program, different for every start.
std::string newStartId();

// How handing the arguments over went.
enum class HandOver {
  taken,       // the program answered
  notReached,  // nobody took the request (no socket, nobody listening, or it went before it answered)
  unanswered,  // the request was sent and no answer came in time
};

// Sends the arguments of the start `startId` to the socket at `socket` and waits up to `wait` for
// the reply.
HandOver handOverToInstance(const std::filesystem::path& socket, const std::vector<std::string>& arguments,
                            const std::string& startId, std::chrono::milliseconds wait);

// Sends one request to the running instance and waits for its reply; none when no instance
// listens (or it does not answer in time). An open without a start id is one start of its own.
std::optional<InstanceReply> sendInstanceOpen(const std::vector<std::string>& arguments,
                                              const std::string& startId = {});
std::optional<InstanceReply> sendInstanceHook(const std::vector<std::string>& command);

}  // namespace lanternmoss
