#include "platform/wayland/SwayIpcClient.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lanternmoss {
namespace {

std::string failure(int error) { return std::string(std::strerror(error)); }

}  // namespace

SwayIpcClient::SwayIpcClient(SwayIpcAddress address, MainLoop& loop, DescriptorWatch& watch, Logger logger,
                             Handlers handlers)
    : SwayIpcClient(Connector([address = std::move(address)](std::string& why) { return connectTo(address, why); }),
                    loop, watch, std::move(logger), std::move(handlers)) {}

SwayIpcClient::SwayIpcClient(Connector connector, MainLoop& loop, DescriptorWatch& watch, Logger logger,
                             Handlers handlers)
    : connector_(std::move(connector)),
      loop_(loop),
      watch_(watch),
      logger_(std::move(logger)),
      handlers_(std::move(handlers)) {}

SwayIpcClient::~SwayIpcClient() {
  *alive_ = false;
  close();
}

int SwayIpcClient::connectTo(const SwayIpcAddress& address, std::string& why) {
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  if (address.path.empty() || address.path.size() >= sizeof name.sun_path) {
    why = "is not named";
    return -1;
  }
  std::memcpy(name.sun_path, address.path.data(), address.path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) {
    why = "cannot be reached (" + failure(errno) + ")";
    return -1;
  }
  // A listener whose queue is full answers EAGAIN at once: that is tried again later, never
  // waited for.
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&name), sizeof name) != 0) {
    why = "cannot be reached (" + failure(errno) + ")";
    ::close(socket);
    return -1;
  }
  if (address.owner) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid != *address.owner) {
      why = "is not the compositor's (another process listens on it)";
      ::close(socket);
      return -1;
    }
  }
  return socket;
}

void SwayIpcClient::open() {
  if (open_) return;
  open_ = true;
  retryDelay_ = kFirstReconnectSeconds;
  connect();
}

void SwayIpcClient::close() {
  open_ = false;
  if (retry_) loop_.cancel(std::exchange(retry_, TimerHandle()));
  readable_.cancel();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  reader_ = SwayIpcFrameReader();
}

void SwayIpcClient::connect() {
  if (!open_ || connected()) return;
  std::string why;
  const int socket = connector_(why);
  if (socket < 0) {
    if (!toldAway_) logger_.notice("sway's IPC socket " + why);
    toldAway_ = true;
    return reconnectLater();
  }
  socket_ = socket;
  reader_ = SwayIpcFrameReader();
  if (toldAway_) logger_.notice("sway's IPC socket is reached again");
  toldAway_ = false;
  readable_ = watch_.watchReadable(socket_, [this] { readTurn(); });
  if (handlers_.connected) handlers_.connected();
}

void SwayIpcClient::reconnectLater() {
  if (!open_ || retry_) return;
  retry_ = loop_.after(retryDelay_, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    retry_ = TimerHandle();
    connect();
  });
  retryDelay_ = std::min(retryDelay_ * 2, kLongestReconnectSeconds);
}

void SwayIpcClient::lose(const std::string& why) {
  const bool wasConnected = connected();
  readable_.cancel();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  reader_ = SwayIpcFrameReader();
  if (!wasConnected) return;
  logger_.notice("sway's IPC socket " + why);
  toldAway_ = true;
  const std::weak_ptr<bool> alive = alive_;
  if (handlers_.lost) handlers_.lost();
  if (alive.expired()) return;
  reconnectLater();
}

bool SwayIpcClient::send(SwayIpcType type, std::string_view payload) {
  if (!connected()) return false;
  const std::string frame = swayIpcFrame(type, payload);
  std::string_view left = frame;
  while (!left.empty()) {
    const ssize_t written = ::send(socket_, left.data(), left.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A request is a few bytes: a socket that has no room for them is one sway no longer reads.
      lose(written < 0 && errno == EAGAIN ? std::string("takes no request (sway does not read it)")
                                          : "failed (" + failure(errno) + ")");
      return false;
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void SwayIpcClient::readTurn() {
  if (!connected()) return;
  char buffer[65536];
  std::size_t taken = 0;
  std::vector<SwayIpcFrame> frames;
  while (taken < kBytesPerTurn) {
    const ssize_t count = ::read(socket_, buffer, std::min(sizeof buffer, kBytesPerTurn - taken));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (count <= 0) {
      // What came whole before the end is still told.
      if (!frames.empty() && handlers_.received) {
        const std::weak_ptr<bool> alive = alive_;
        handlers_.received(frames);
        if (alive.expired() || !connected()) return;
      }
      return lose(count == 0 ? std::string("was closed") : "failed (" + failure(errno) + ")");
    }
    taken += static_cast<std::size_t>(count);
    reader_.append(std::string_view(buffer, static_cast<std::size_t>(count)));
    while (auto frame = reader_.next()) frames.push_back(std::move(*frame));
    if (reader_.fault() != SwayIpcFrameReader::Fault::none) break;
  }
  if (reader_.fault() == SwayIpcFrameReader::Fault::notSways)
    return lose("sent a message that is not sway's; it is closed");
  if (reader_.fault() == SwayIpcFrameReader::Fault::tooLong)
    return lose("announced a message longer than any of sway's; it is closed");
  // Whatever is left in the socket is read at the next turn: the watch wakes again while the
  // socket has data, and the main loop serves the window in between.
  if (!frames.empty() && handlers_.received) handlers_.received(frames);
}

}  // namespace lanternmoss
