#include "platform/wayland/SwayIpcFrameReader.hpp"

#include <algorithm>
#include <cstring>

namespace lanternmoss {
namespace {

constexpr std::string_view kMagic = "i3-ipc";

}  // namespace

std::string swayIpcFrame(SwayIpcType type, std::string_view payload) {
  std::string frame(kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  const auto raw = static_cast<std::uint32_t>(type);
  frame.append(reinterpret_cast<const char*>(&length), sizeof length);
  frame.append(reinterpret_cast<const char*>(&raw), sizeof raw);
  frame.append(payload);
  return frame;
}

bool SwayIpcFrameReader::append(std::string_view bytes) {
  if (fault_ != Fault::none) return false;
  // What was taken is dropped once it is most of the buffer, so that appending stays cheap.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  buffer_.append(bytes);
  checkHeader();
  return fault_ == Fault::none;
}

void SwayIpcFrameReader::checkHeader() {
  const std::string_view pending = std::string_view(buffer_).substr(at_);
  const std::size_t magic = std::min(pending.size(), kMagic.size());
  if (pending.substr(0, magic) != kMagic.substr(0, magic)) {
    fault_ = Fault::notSways;
  } else if (pending.size() >= kHeaderLength) {
    std::uint32_t length = 0;
    std::memcpy(&length, pending.data() + kMagic.size(), sizeof length);
    if (length > kLongestPayload) fault_ = Fault::tooLong;
  }
  if (fault_ != Fault::none) clear();
}

std::optional<SwayIpcFrame> SwayIpcFrameReader::next() {
  if (fault_ != Fault::none || held() < kHeaderLength) return std::nullopt;
  std::uint32_t length = 0;
  SwayIpcFrame frame;
  std::memcpy(&length, buffer_.data() + at_ + kMagic.size(), sizeof length);
  std::memcpy(&frame.type, buffer_.data() + at_ + kMagic.size() + 4, sizeof frame.type);
  if (held() - kHeaderLength < length) return std::nullopt;
  frame.payload.assign(buffer_, at_ + kHeaderLength, length);
  at_ += kHeaderLength + length;
  // The frame after it is judged as soon as its header is in, not when it is asked for.
  checkHeader();
  return frame;
}

void SwayIpcFrameReader::clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  at_ = 0;
}

}  // namespace lanternmoss
