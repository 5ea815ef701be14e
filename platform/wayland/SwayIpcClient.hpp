#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DescriptorWatch.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/Subscription.hpp"
#include "platform/wayland/SwayIpcAddress.hpp"
#include "platform/wayland/SwayIpcFrameReader.hpp"

namespace lanternmoss {

// One connection to sway's IPC socket, served on the main loop: the one place that connects,
// frames requests, reads answers and events, and connects again. Its users subscribe and ask
// in `connected`, and are handed what arrived in `received`.
//
// Connecting never waits: a socket that does not take the connection at once is tried again
// later. Each turn of the main loop reads at most kBytesPerTurn and hands over the whole frames
// among them as one batch, so a flood of events delays the window by one turn's worth, and what
// is held is one turn's frames and the frame under way. A stream that breaks the frame (no magic,
// a payload longer than sway sends) is dropped as soon as its header is in, with one log line.
// Lost, the connection is made again with a growing delay while the client is open. Main thread
// only.
class SwayIpcClient {
 public:
  static constexpr std::size_t kBytesPerTurn = 64 * 1024;
  static constexpr double kFirstReconnectSeconds = 0.5;
  static constexpr double kLongestReconnectSeconds = 16;

  // Makes a connected, non-blocking socket, or -1 with what went wrong in `why`; tests hand one
  // end of a socket pair.
  using Connector = std::function<int(std::string& why)>;

  struct Handlers {
    std::function<void()> connected;
    std::function<void(const std::vector<SwayIpcFrame>& frames)> received;
    std::function<void()> lost;
  };

  SwayIpcClient(SwayIpcAddress address, MainLoop& loop, DescriptorWatch& watch, Logger logger, Handlers handlers);
  SwayIpcClient(Connector connector, MainLoop& loop, DescriptorWatch& watch, Logger logger, Handlers handlers);
  SwayIpcClient(const SwayIpcClient&) = delete;
  SwayIpcClient& operator=(const SwayIpcClient&) = delete;
  ~SwayIpcClient();

  // Connects, and keeps connecting again after each loss, until close().
  void open();
  void close();
  bool isOpen() const { return open_; }
  bool connected() const { return socket_ >= 0; }

  // Sends a request; false (and the connection lost) when sway does not take it.
  bool send(SwayIpcType type, std::string_view payload = {});

  // Connects to the address; the connector of the first constructor.
  static int connectTo(const SwayIpcAddress& address, std::string& why);

 private:
  void connect();
  void lose(const std::string& why);
  void reconnectLater();
  void readTurn();

  Connector connector_;
  MainLoop& loop_;
  DescriptorWatch& watch_;
  Logger logger_;
  Handlers handlers_;
  bool open_ = false;
  int socket_ = -1;
  SwayIpcFrameReader reader_;
  Subscription readable_;
  TimerHandle retry_;
  double retryDelay_ = kFirstReconnectSeconds;
  // Whether the last attempt or loss was told: a socket that stays away is told once.
  bool toldAway_ = false;
  // Lets a handler close or destroy the client while a batch is handed over.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lanternmoss
