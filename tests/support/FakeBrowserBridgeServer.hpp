#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Watchers/bridge/BrowserBridgeServer.hpp"

namespace lanternmoss::test {

// A loopback server that opens no socket: it keeps what it was made with and says it listens
// on a made-up port while started. A test plays the extension with deliver() and fail(), which
// call the handlers on the test's thread as the real server would on its own.
class FakeBrowserBridgeServer final : public BrowserBridgeServer {
 public:
  static constexpr std::uint16_t kPort = 41073;

  FakeBrowserBridgeServer(std::set<std::string> origins, EventHandler onEvent, ErrorHandler onError)
      : allowedOrigins(std::move(origins)), onEvent_(std::move(onEvent)), onError_(std::move(onError)) {}

  void start() override { started_ = true; }
  void stop() override { started_ = false; }
  std::optional<std::uint16_t> port() const override { return started_ ? std::optional(kPort) : std::nullopt; }

  void deliver(const SafariBridge::DomainEvent& event) const { onEvent_(event); }
  void fail(const LocalBrowserBridgeServerError& error) const { onError_(error); }

  const std::set<std::string> allowedOrigins;

 private:
  EventHandler onEvent_;
  ErrorHandler onError_;
  bool started_ = false;
};

}  // namespace lanternmoss::test
