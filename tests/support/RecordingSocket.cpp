#include "tests/support/RecordingSocket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace lanternmoss::test {
namespace {

constexpr int kPatienceMilliseconds = 10'000;

bool readable(int descriptor, int milliseconds) {
  pollfd watched{descriptor, POLLIN, 0};
  return ::poll(&watched, 1, milliseconds) > 0;
}

// The body length a request head announces, 0 without one.
std::size_t announcedLength(const std::string& head) {
  std::string lowered;
  for (const char c : head) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::size_t at = lowered.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return static_cast<std::size_t>(std::stoul(head.substr(at + 17)));
}

}  // namespace

RecordingSocket::RecordingSocket(std::string reply) : reply_(std::move(reply)) {
  listener_ = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_.valid()) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), 4) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::system_error(errno, std::generic_category(), "listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RecordingSocket::~RecordingSocket() {
  if (thread_.joinable()) thread_.join();
}

std::string RecordingSocket::request() {
  if (thread_.joinable()) thread_.join();
  return request_;
}

void RecordingSocket::serve() {
  if (!readable(listener_.get(), kPatienceMilliseconds)) return;
  const FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection.valid()) return;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  std::string received;
  char buffer[4096];
  for (;;) {
    const std::size_t headEnd = received.find("\r\n\r\n");
    if (headEnd != std::string::npos && received.size() >= headEnd + 4 + announcedLength(received.substr(0, headEnd)))
      break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readable(connection.get(), static_cast<int>(left.count()))) break;
    const ssize_t count = ::recv(connection.get(), buffer, sizeof buffer, 0);
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  request_ = received;
  std::size_t sent = 0;
  while (sent < reply_.size()) {
    const ssize_t count = ::send(connection.get(), reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += static_cast<std::size_t>(count);
  }
  ::shutdown(connection.get(), SHUT_WR);
  // Until the client has read the answer and closed its end.
  while (readable(connection.get(), kPatienceMilliseconds) && ::recv(connection.get(), buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace lanternmoss::test
