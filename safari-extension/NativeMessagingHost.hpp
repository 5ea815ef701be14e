#pragma once

// The browser's end of a native-messaging host: every message, both ways, is a 4-byte
// length in this machine's byte order followed by that many bytes of UTF-8 JSON. The
// browser starts the host, writes messages to its standard input and reads one reply per
// message from its standard output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/Json.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

class NativeMessagingHost {
 public:
  // A longer message is refused before anything is allocated for it.
  static constexpr std::uint32_t maximumMessageLength = 1024 * 1024;

  // Reads at most `size` bytes into `into`; 0 at the end of the input.
  using ByteSource = std::function<std::size_t(char* into, std::size_t size)>;
  // Writes all the bytes; false when the output is gone.
  using ByteSink = std::function<bool(std::string_view bytes)>;
  // The reply to one message: the message as parsed, or null when it is not JSON.
  using Handler = std::function<Json(const Json& message)>;

  enum class ReadStatus {
    message,     // `payload` holds one message
    endOfInput,  // the input ended, perhaps inside a message
    tooLarge,    // the length is above maximumMessageLength
  };
  struct Read {
    ReadStatus status = ReadStatus::endOfInput;
    std::string payload;
  };

  static Read readMessage(const ByteSource& source);
  // The length prefix followed by the payload.
  static std::string frame(std::string_view payload);

  NativeMessagingHost(ByteSource source, ByteSink sink, Handler handler,
                      Logger logger = Logger(kLogSubsystem, "BrowserBridgeExtension"));

  // Answers message after message until the input ends. The exit status: 0 when the input
  // ended, 1 when a message was too long (it is answered {"accepted":false}, but what
  // follows it can no longer be found) or the output went away.
  int run();

 private:
  ByteSource source_;
  ByteSink sink_;
  Handler handler_;
  Logger logger_;
};

}  // namespace lanternmoss
