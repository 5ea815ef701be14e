#include "safari-extension/NativeMessagingHost.hpp"

#include <cstring>

namespace lanternmoss {
namespace {

constexpr std::size_t kPrefixSize = sizeof(std::uint32_t);

// Fills `size` bytes; false when the input ends first.
bool readExactly(const NativeMessagingHost::ByteSource& source, char* into, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const std::size_t count = source(into + filled, size - filled);
    if (count == 0) return false;
    filled += count;
  }
  return true;
}

Json rejection() { return Json{{"accepted", false}}; }

}  // namespace

NativeMessagingHost::Read NativeMessagingHost::readMessage(const ByteSource& source) {
  char prefix[kPrefixSize];
  if (!readExactly(source, prefix, kPrefixSize)) return {ReadStatus::endOfInput, {}};
  std::uint32_t length = 0;
  std::memcpy(&length, prefix, kPrefixSize);
  if (length > maximumMessageLength) return {ReadStatus::tooLarge, {}};
  Read read{ReadStatus::message, std::string(length, '\0')};
  if (!readExactly(source, read.payload.data(), length)) return {ReadStatus::endOfInput, {}};
  return read;
}

std::string NativeMessagingHost::frame(std::string_view payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string bytes(kPrefixSize, '\0');
  std::memcpy(bytes.data(), &length, kPrefixSize);
  bytes.append(payload);
  return bytes;
}

NativeMessagingHost::NativeMessagingHost(ByteSource source, ByteSink sink, Handler handler, Logger logger)
    : source_(std::move(source)), sink_(std::move(sink)), handler_(std::move(handler)), logger_(std::move(logger)) {}

int NativeMessagingHost::run() {
  for (;;) {
    Read read = readMessage(source_);
    if (read.status == ReadStatus::endOfInput) return 0;
    if (read.status == ReadStatus::tooLarge) {
      logger_.error("Rejected a native message longer than the limit; the host stops");
      sink_(frame(writeJson(rejection())));
      return 1;
    }
    Json message;
    try {
      message = parseJson(read.payload);
    } catch (const JsonError&) {
      message = Json();
    }
    if (!sink_(frame(writeJson(handler_(message))))) return 1;
  }
}

}  // namespace lanternmoss
