#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss::test {

// A bare listening socket on 127.0.0.1 that takes one connection, keeps the bytes of its
// request exactly as they came (the head, and as much body as its Content-Length says), and
// answers with `reply` before closing. Nothing of HTTP is added or smoothed over, so a test
// sees every header a client sends.
class RecordingSocket {
 public:
  explicit RecordingSocket(std::string reply);
  RecordingSocket(const RecordingSocket&) = delete;
  RecordingSocket& operator=(const RecordingSocket&) = delete;
  ~RecordingSocket();

  std::uint16_t port() const { return port_; }
  // The request's bytes, once it has been answered (at most ten seconds after a connection
  // arrives); empty when none came.
  std::string request();

 private:
  void serve();

  FileDescriptor listener_;
  std::uint16_t port_ = 0;
  std::string reply_;
  std::string request_;
  std::thread thread_;
};

}  // namespace lanternmoss::test
