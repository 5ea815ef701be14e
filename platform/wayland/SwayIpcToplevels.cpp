#include "platform/wayland/SwayIpcToplevels.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "model/Json.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

// The IPC's frame: this magic, the payload's length and the message's type, both in the
// machine's own byte order, then the payload (JSON).
constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeaderLength = kMagic.size() + 8;
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kEvent = 0x80000000u;
constexpr std::uint32_t kWorkspaceEvent = kEvent | 0;
constexpr std::uint32_t kWindowEvent = kEvent | 3;

ToplevelActivity::Handle handleOf(const Json& node) {
  return static_cast<ToplevelActivity::Handle>(node.value("id", std::int64_t{0}));
}

// A window of sway's (a view): a container with a shell. Splits, workspaces and outputs have none.
bool isWindow(const Json& node) { return node.is_object() && node.contains("shell") && node.contains("id"); }

std::string textOf(const Json& node, const char* key) {
  const auto found = node.find(key);
  return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A native window's app id; an X window has none, and its class is what the toplevel list gives.
std::string appIDOf(const Json& node) {
  std::string appID = textOf(node, "app_id");
  if (appID.empty())
    if (const auto properties = node.find("window_properties"); properties != node.end() && properties->is_object())
      appID = textOf(*properties, "class");
  return appID;
}

void collectWindows(const Json& node, std::vector<const Json*>& windows) {
  if (!node.is_object()) return;
  if (isWindow(node)) windows.push_back(&node);
  for (const char* children : {"nodes", "floating_nodes"})
    if (const auto found = node.find(children); found != node.end() && found->is_array())
      for (const Json& child : *found) collectWindows(child, windows);
}

}  // namespace

SwayIpcToplevels::SwayIpcToplevels(std::string socketPath, DescriptorWatch& watch, ToplevelActivity& activity,
                                   Logger logger)
    : socketPath_(std::move(socketPath)), watch_(watch), activity_(activity), logger_(std::move(logger)) {
  observation_ = activity_.whileObserved([this](bool observed) {
    if (observed) {
      connect();
    } else {
      disconnect();
      activity_.stoppedListening();
    }
  });
}

SwayIpcToplevels::~SwayIpcToplevels() {
  observation_.cancel();
  disconnect();
}

void SwayIpcToplevels::connect() {
  if (connected()) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.empty() || socketPath_.size() >= sizeof address.sun_path) return lose("names no socket");
  std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0 || ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::fcntl(socket_, F_SETFL, O_NONBLOCK) != 0)
    return lose(std::string("cannot be reached (") + std::strerror(errno) + ")");
  readable_ = watch_.watchReadable(socket_, [this] { readMessages(); });
  treeAnswered_ = false;
  treesAsked_ = 0;
  // Subscribed before the tree is asked for: no change after its answer is missed.
  if (!send(kSubscribe, R"(["window","workspace"])") || !send(kGetTree, {})) return;
  ++treesAsked_;
  // The tree is in before the first question, unless sway does not answer in time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFirstAnswerSeconds);
  while (connected() && !treeAnswered_) {
    const auto left = std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      logger_.notice("sway's IPC did not answer within " + std::to_string(static_cast<int>(kFirstAnswerSeconds)) +
                     " seconds");
      return;
    }
    pollfd readable{socket_, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::ceil(left.count())));
    if (ready < 0 && errno != EINTR) return lose(std::string("failed (") + std::strerror(errno) + ")");
    if (ready > 0 && !readMessages()) return;
  }
}

void SwayIpcToplevels::disconnect() {
  readable_.cancel();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  received_.clear();
  focused_.reset();
  treeAnswered_ = false;
}

void SwayIpcToplevels::lose(const std::string& why) {
  const bool wasConnected = treeAnswered_;
  disconnect();
  if (wasConnected || !saidUnreachable_)
    logger_.notice("sway's IPC socket " + why + "; it tells no window from now on");
  saidUnreachable_ = !wasConnected;
  activity_.setOffered(false);
}

bool SwayIpcToplevels::send(std::uint32_t type, std::string_view payload) {
  std::string message(kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(&type), sizeof type);
  message.append(payload);
  std::string_view left = message;
  while (!left.empty()) {
    const ssize_t written = ::send(socket_, left.data(), left.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      // A request is a few bytes: a socket that takes none of them is one sway no longer reads.
      pollfd writable{socket_, POLLOUT, 0};
      if (::poll(&writable, 1, static_cast<int>(kFirstAnswerSeconds * 1000)) > 0) continue;
    }
    if (written <= 0) {
      lose(std::string("failed (") + std::strerror(errno) + ")");
      return false;
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool SwayIpcToplevels::readMessages() {
  if (!connected()) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(socket_, buffer, sizeof buffer);
    if (count > 0) {
      received_.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    lose(count == 0 ? std::string("was closed") : std::string("failed (") + std::strerror(errno) + ")");
    return false;
  }
  std::size_t at = 0;
  while (received_.size() - at >= kHeaderLength) {
    if (std::string_view(received_).substr(at, kMagic.size()) != kMagic) {
      lose("sent a message that is not sway's");
      return false;
    }
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, received_.data() + at + kMagic.size(), sizeof length);
    std::memcpy(&type, received_.data() + at + kMagic.size() + 4, sizeof type);
    if (length > kLongestPayload) {
      lose("sent a message longer than any of sway's");
      return false;
    }
    if (received_.size() - at - kHeaderLength < length) break;
    const std::string payload = received_.substr(at + kHeaderLength, length);
    at += kHeaderLength + length;
    handle(type, payload);
    if (!connected()) return false;
  }
  received_.erase(0, at);
  return true;
}

void SwayIpcToplevels::handle(std::uint32_t type, const std::string& payload) {
  if (type == kGetTree) {
    --treesAsked_;
    // The answer to a tree asked before a later change is older than that change's event,
    // which the next answer has.
    if (treesAsked_ > 0) return;
    return takeTree(payload);
  }
  // Before the tree, the events are older than it.
  if (!treeAnswered_) return;
  if (type == kWindowEvent) return takeWindowEvent(payload);
  if (type == kWorkspaceEvent) {
    // A workspace without windows may have taken the focus, which no window event tells: the
    // tree says where the focus is.
    if (send(kGetTree, {})) ++treesAsked_;
  }
}

void SwayIpcToplevels::takeTree(const std::string& payload) {
  Json tree;
  try {
    tree = parseJson(isValidUtf8(payload) ? payload : repairUtf8(payload));
  } catch (const JsonError&) {
    return lose("sent a tree that is not JSON");
  }
  std::vector<const Json*> windows;
  collectWindows(tree, windows);
  if (!treeAnswered_) {
    treeAnswered_ = true;
    saidUnreachable_ = false;
    activity_.setOffered(true);
  }
  // What the tree no longer holds has closed; what it holds is as it says.
  std::set<ToplevelActivity::Handle> present;
  for (const Json* window : windows) present.insert(handleOf(*window));
  activity_.closedAllBut(present);
  focused_.reset();
  for (const Json* window : windows) {
    const ToplevelActivity::Handle handle = handleOf(*window);
    activity_.present(handle);
    activity_.appIDChanged(handle, appIDOf(*window));
    activity_.titleChanged(handle, textOf(*window, "name"));
    const bool focused = window->value("focused", false);
    activity_.stateChanged(handle, focused);
    if (focused) focused_ = handle;
  }
  // Taken away first, then given: the window that loses the focus is done before the one that
  // gets it.
  for (const Json* window : windows)
    if (handleOf(*window) != focused_) activity_.done(handleOf(*window));
  if (focused_) activity_.done(*focused_);
}

void SwayIpcToplevels::takeWindowEvent(const std::string& payload) {
  Json event;
  try {
    event = parseJson(isValidUtf8(payload) ? payload : repairUtf8(payload));
  } catch (const JsonError&) {
    logger_.notice("sway's IPC sent a window event that is not JSON; it is left out");
    return;
  }
  const std::string change = textOf(event, "change");
  const auto container = event.find("container");
  if (container == event.end() || !isWindow(*container)) return;
  const ToplevelActivity::Handle handle = handleOf(*container);
  if (change == "close") {
    if (focused_ == handle) focused_.reset();
    activity_.closed(handle);
    return;
  }
  if (change != "new" && change != "focus" && change != "title") return;
  activity_.present(handle);
  activity_.appIDChanged(handle, appIDOf(*container));
  activity_.titleChanged(handle, textOf(*container, "name"));
  if (change == "focus") {
    if (focused_ && *focused_ != handle) {
      activity_.stateChanged(*focused_, false);
      activity_.done(*focused_);
    }
    focused_ = handle;
    activity_.stateChanged(handle, true);
  }
  activity_.done(handle);
}

}  // namespace lanternmoss
