#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// The messages of sway's IPC (the i3-compatible protocol) the program sends or reads. An event's
// type has the high bit set.
enum class SwayIpcType : std::uint32_t {
  runCommand = 0,
  subscribe = 2,
  getTree = 4,
  workspaceEvent = 0x80000000u,
  windowEvent = 0x80000003u,
};

struct SwayIpcFrame {
  std::uint32_t type = 0;
  std::string payload;

  bool is(SwayIpcType expected) const { return type == static_cast<std::uint32_t>(expected); }
  bool operator==(const SwayIpcFrame&) const = default;
};

// One frame as sent: the magic "i3-ipc", the payload's length and the message's type, both in
// the machine's own byte order, then the payload.
std::string swayIpcFrame(SwayIpcType type, std::string_view payload = {});

// Cuts the bytes read from sway's socket into frames. A stream that does not start a frame with
// the magic, or announces a payload longer than any of sway's, is at fault from its header on:
// nothing after it is read, so a peer cannot make the program wait for (or hold) a payload it
// will never use.
class SwayIpcFrameReader {
 public:
  static constexpr std::size_t kHeaderLength = 14;
  // A payload longer than this is no answer of sway's (a tree of thousands of windows is a few
  // megabytes).
  static constexpr std::uint32_t kLongestPayload = 64u * 1024 * 1024;

  enum class Fault { none, notSways, tooLong };

  // Takes the next bytes of the stream; false once the stream is at fault.
  bool append(std::string_view bytes);
  // The next whole frame, if one is in; none at fault.
  std::optional<SwayIpcFrame> next();
  Fault fault() const { return fault_; }
  // What is held: the frames not taken yet and the one under way.
  std::size_t held() const { return buffer_.size() - at_; }
  void clear();

 private:
  // Checks the header at at_ as far as it is in.
  void checkHeader();

  std::string buffer_;
  std::size_t at_ = 0;
  Fault fault_ = Fault::none;
};

}  // namespace lanternmoss
