#pragma once

// What the coordinator holds of the loopback server for the Chrome extension, and the errors
// that server reports: the application builds the real one (Watchers/desktop/, on Qt), tests a
// fake, so the coordinator links no Qt.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "Watchers/bridge/SafariBridge.hpp"

namespace lanternmoss {

// What went wrong in the server. The description never quotes what a peer sent.
class LocalBrowserBridgeServerError : public std::runtime_error {
 public:
  enum class Kind {
    listenerUnavailable,  // the port could not be opened
    listenerFailed,       // the open listener stopped accepting
    connectionFailed,     // reading a request failed before it was complete
    bodyNotJson,          // a POST body that is not a JSON object or array
  };

  LocalBrowserBridgeServerError(Kind kind, const std::string& description)
      : std::runtime_error(description), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The loopback server as its owner sees it.
class BrowserBridgeServer {
 public:
  using EventHandler = std::function<void(const SafariBridge::DomainEvent&)>;
  using ErrorHandler = std::function<void(const LocalBrowserBridgeServerError&)>;
  // Makes a server, not yet started, for the allowed origins with the two handlers.
  using Maker = std::function<std::unique_ptr<BrowserBridgeServer>(std::set<std::string> allowedOrigins,
                                                                   EventHandler onEvent, ErrorHandler onError)>;

  virtual ~BrowserBridgeServer() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  // The port listened on, while listening.
  virtual std::optional<std::uint16_t> port() const = 0;
};

}  // namespace lanternmoss
