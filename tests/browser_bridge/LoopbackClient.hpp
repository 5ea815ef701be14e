#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss::test {

// A plain TCP client for the bridge server's tests: it writes exactly what a test says,
// in the pieces the test chooses, and reads until the server closes the connection.
class LoopbackClient {
 public:
  static constexpr std::chrono::milliseconds kPatience{10'000};

  // Connects to host ("127.0.0.1", "::1" or another address) and port; throws
  // std::system_error when the connection is refused.
  LoopbackClient(const std::string& host, std::uint16_t port);

  // False when the connection is gone before all the bytes were sent.
  bool send(std::string_view bytes);
  // Tells the server that nothing more will come.
  void finishSending();
  // Ends the connection with a reset instead of an orderly close.
  void reset();

  // Everything the server sent until it closed the connection; none when it is still
  // open after `patience`.
  std::optional<std::string> readUntilClosed(std::chrono::milliseconds patience = kPatience);
  // Whether the server has closed the connection, waiting at most `patience` for it.
  bool closedWithin(std::chrono::milliseconds patience);

 private:
  FileDescriptor socket_;
  std::string received_;
};

// The errno of a connection attempt, 0 when it was accepted.
int connectionError(const std::string& host, std::uint16_t port);

// A plain listening socket that accepts nothing: it only holds its address and port, as
// another program on the machine might.
class PlainListener {
 public:
  // On a free port of host whose other loopback address (`alsoFree`) has the same port
  // free at the time; throws std::system_error when no such port turns up.
  PlainListener(const std::string& host, const std::string& alsoFree);

  std::uint16_t port() const { return port_; }

 private:
  FileDescriptor socket_;
  std::uint16_t port_ = 0;
};

}  // namespace lanternmoss::test
