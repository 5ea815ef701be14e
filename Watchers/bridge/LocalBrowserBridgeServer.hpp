#pragma once

// The application's receiving end for the Chrome extension: HTTP/1.1 on a loopback TCP
// port. Only loopback peers and origins on the allow-list are served; the body becomes a
// SafariBridge::DomainEvent through the same message parser the native host uses. This
// road carries no signature: the loopback binding and the origin list are its guards.
// The coordinator holds it through BrowserBridgeServer (Watchers/bridge/), without Qt.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Watchers/bridge/BridgeHTTP.hpp"
#include "Watchers/bridge/BrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariBridge.hpp"
#include "platform/Clock.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

struct LocalBrowserBridgeServerOptions {
  static constexpr std::uint16_t kStandardPort = 41073;

  // 0 takes a free port (tests); port() tells which.
  std::uint16_t port = kStandardPort;
  // From a connection's start until its whole request (head and body) is in; a silent or slow
  // peer is closed without an answer when it runs out. The extension sends its few hundred
  // bytes at once, so a peer that holds a place without finishing gives it up soon.
  double requestTimeoutSeconds = 1.0;
  // Connections open at once and still reading or answering. A new connection beyond them
  // takes the place of one still reading: what each has sent is read first (a request whole by
  // then is answered and frees its place), then the oldest that has not sent its request's head
  // is closed, or, when every one has, the oldest of those. Only when every place is answering
  // is the new one closed at once. One that has its answer and only waits for its peer to close
  // does not count.
  std::size_t maximumConnections = 16;
  // How often a loopback address that another program holds is tried again while the
  // server serves on the other.
  double listenRetrySeconds = 30.0;
};

// What one request comes to: the answer, and what the owner is told.
struct BridgeExchange {
  BridgeHTTPResponse response;
  std::optional<SafariBridge::DomainEvent> event;
  std::optional<LocalBrowserBridgeServerError> error;
};

class LocalBrowserBridgeServer final : public BrowserBridgeServer {
 public:
  // `allowedOrigins` are "chrome-extension://<id>" texts, lowercased; an empty set
  // accepts no origin. Both handlers are called on the server's own thread (the
  // listener-creation error on the thread that calls start()), must hand their work to
  // the main loop themselves and must not throw. The clock stamps events that carry no time and must
  // outlive the server. Nothing is opened until start().
  LocalBrowserBridgeServer(std::set<std::string> allowedOrigins, EventHandler onEvent, ErrorHandler onError,
                           const Clock& clock, LocalBrowserBridgeServerOptions options = {},
                           Logger logger = Logger(kLogSubsystem, "ChromeBridge"));
  LocalBrowserBridgeServer(const LocalBrowserBridgeServer&) = delete;
  LocalBrowserBridgeServer& operator=(const LocalBrowserBridgeServer&) = delete;
  // Stops the server; no handler runs after this.
  ~LocalBrowserBridgeServer() override;

  // Opens the listener on 127.0.0.1 and ::1 and returns once it listens. Does nothing
  // while a listener is open. When another program holds the port on one of the two
  // addresses, the server serves on the other, logs it, and takes the held one when it
  // comes free. When it can take neither, onError is called (on this thread) and the
  // server stays closed; a later start() tries again. Needs a QCoreApplication
  // (std::logic_error without one).
  void start() override;

  // Closes the listener and every connection and joins the server's thread.
  void stop() override;

  // The port listened on, while listening.
  std::optional<std::uint16_t> port() const override;

  // ---- the server's steps, free of sockets ----------------------------------------

  // The origin a request may act for: its "origin" header when that is allowed, overridden
  // by an allowed "x-lanternmoss-bridge-origin"; none when "origin" is present but not
  // allowed. The text "null" and any text with "*" are never an accepted origin.
  static std::optional<std::string> resolveOrigin(const std::map<std::string, std::string>& headers,
                                                  const std::set<std::string>& allowedOrigins);

  // The answer to a complete request.
  static BridgeExchange route(const BridgeHTTPRequest& request, const std::set<std::string>& allowedOrigins,
                              const Clock& clock);

  // What to do with the bytes a connection has sent so far: none while more are needed.
  // `peerFinished` tells that the peer will send nothing more.
  static std::optional<BridgeExchange> handleReceived(std::string_view buffer, bool peerFinished,
                                                      const std::set<std::string>& allowedOrigins, const Clock& clock);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes real servers with these options on the clock, which must outlive them (the
// application's, and the tests' that need a real port).
BrowserBridgeServer::Maker localBrowserBridgeServerMaker(const Clock& clock,
                                                         LocalBrowserBridgeServerOptions options = {},
                                                         Logger logger = Logger(kLogSubsystem, "ChromeBridge"));

}  // namespace lanternmoss
