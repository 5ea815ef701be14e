#include "tests/browser_bridge/LoopbackClient.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lanternmoss::test {
namespace {

struct SocketAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};

SocketAddress socketAddress(const std::string& host, std::uint16_t port) {
  SocketAddress result;
  if (auto* v4 = reinterpret_cast<sockaddr_in*>(&result.address);
      ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    result.length = sizeof(sockaddr_in);
  } else if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&result.address);
             ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    result.length = sizeof(sockaddr_in6);
  } else {
    throw std::invalid_argument("not an address: " + host);
  }
  return result;
}

FileDescriptor streamSocket(const SocketAddress& address) {
  FileDescriptor socket(::socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) throw std::system_error(errno, std::generic_category(), "socket");
  return socket;
}

// A socket bound to host and port (0 for any free one); invalid when the address is taken.
FileDescriptor boundSocket(const std::string& host, std::uint16_t port) {
  const SocketAddress address = socketAddress(host, port);
  FileDescriptor socket = streamSocket(address);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) return {};
  return socket;
}

std::uint16_t boundPort(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
}

FileDescriptor connectTo(const std::string& host, std::uint16_t port, int& error) {
  const SocketAddress target = socketAddress(host, port);
  FileDescriptor socket = streamSocket(target);
  const int one = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  error = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target.address), target.length) == 0 ? 0 : errno;
  return socket;
}

}  // namespace

LoopbackClient::LoopbackClient(const std::string& host, std::uint16_t port) {
  int error = 0;
  socket_ = connectTo(host, port, error);
  if (error != 0) throw std::system_error(error, std::generic_category(), "connect to " + host);
}

bool LoopbackClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void LoopbackClient::finishSending() { ::shutdown(socket_.get(), SHUT_WR); }

void LoopbackClient::reset() {
  const linger immediately{1, 0};
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
  socket_.reset();
}

bool LoopbackClient::closedWithin(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{socket_.get(), POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return false;
    char buffer[4096];
    const ssize_t count = ::recv(socket_.get(), buffer, sizeof buffer, 0);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return true;
    if (count > 0) received_.append(buffer, static_cast<std::size_t>(count));
  }
}

std::optional<std::string> LoopbackClient::readUntilClosed(std::chrono::milliseconds patience) {
  if (!closedWithin(patience)) return std::nullopt;
  return received_;
}

int connectionError(const std::string& host, std::uint16_t port) {
  int error = 0;
  connectTo(host, port, error);
  return error;
}

PlainListener::PlainListener(const std::string& host, const std::string& alsoFree) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    FileDescriptor socket = boundSocket(host, 0);
    if (!socket.valid()) throw std::system_error(errno, std::generic_category(), "bind " + host);
    const std::uint16_t port = boundPort(socket.get());
    if (!boundSocket(alsoFree, port).valid()) continue;
    if (::listen(socket.get(), 4) != 0) throw std::system_error(errno, std::generic_category(), "listen " + host);
    socket_ = std::move(socket);
    port_ = port;
    return;
  }
  throw std::system_error(EADDRINUSE, std::generic_category(), "no port free on both loopback addresses");
}

}  // namespace lanternmoss::test
