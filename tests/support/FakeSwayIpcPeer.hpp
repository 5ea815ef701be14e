#pragma once

// sway's side of its IPC socket, played by a test on one end of a socket pair, and a descriptor
// watch whose every serve() is one turn of a main loop: what a turn handles is what the test sees.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DescriptorWatch.hpp"
#include "platform/wayland/SwayIpcClient.hpp"
#include "platform/wayland/SwayIpcFrameReader.hpp"

namespace lanternmoss::test {

class TurnedDescriptorWatch final : public DescriptorWatch {
 public:
  Subscription watchReadable(int descriptor, std::function<void()> onReadable) override {
    const int id = ++lastId_;
    watches_[id] = {descriptor, std::make_shared<std::function<void()>>(std::move(onReadable))};
    return Subscription([this, id] { watches_.erase(id); });
  }

  // One turn: each descriptor that has something to read (or has ended) is served once.
  void serve() {
    std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> ready;
    for (const auto& [id, watch] : watches_) {
      pollfd readable{watch.first, POLLIN, 0};
      if (::poll(&readable, 1, 0) > 0) ready.emplace_back(id, watch.second);
    }
    for (const auto& [id, handler] : ready)
      if (watches_.contains(id)) (*handler)();
  }
  std::size_t watched() const { return watches_.size(); }

 private:
  int lastId_ = 0;
  std::map<int, std::pair<int, std::shared_ptr<std::function<void()>>>> watches_;
};

class FakeSwayIpcPeer {
 public:
  // The program's end, for a connector to return.
  int programEnd = -1;

  FakeSwayIpcPeer() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
      throw std::runtime_error("no socket pair");
    programEnd = ends[0];
    end_ = ends[1];
    // Room for more than one turn's share, so that a program reading more per turn would show.
    const int room = 1 << 20;
    ::setsockopt(end_, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  }
  FakeSwayIpcPeer(const FakeSwayIpcPeer&) = delete;
  FakeSwayIpcPeer& operator=(const FakeSwayIpcPeer&) = delete;
  ~FakeSwayIpcPeer() { ::close(end_); }

  void send(SwayIpcType type, const std::string& payload) { sendBytes(swayIpcFrame(type, payload)); }
  // Queued, and written as far as the socket takes it now and at each flush().
  void sendBytes(const std::string& bytes) {
    output_ += bytes;
    flush();
  }
  void flush() {
    while (!output_.empty()) {
      const ssize_t written = ::send(end_, output_.data(), output_.size(), MSG_NOSIGNAL);
      if (written <= 0) return;
      output_.erase(0, static_cast<std::size_t>(written));
    }
  }
  std::size_t unsent() const { return output_.size(); }

  // The requests the program has sent so far, in order.
  const std::vector<SwayIpcFrame>& requests() {
    readAll();
    return requests_;
  }
  std::size_t requestsOf(SwayIpcType type) {
    std::size_t count = 0;
    for (const SwayIpcFrame& frame : requests())
      if (frame.is(type)) ++count;
    return count;
  }
  // Whether the program has closed its end.
  bool closedByProgram() {
    readAll();
    return closed_;
  }

 private:
  void readAll() {
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::recv(end_, buffer, sizeof buffer, 0);
      if (count == 0) closed_ = true;
      if (count <= 0) break;
      reader_.append(std::string_view(buffer, static_cast<std::size_t>(count)));
      while (auto frame = reader_.next()) requests_.push_back(std::move(*frame));
    }
  }

  int end_ = -1;
  std::string output_;
  SwayIpcFrameReader reader_;
  std::vector<SwayIpcFrame> requests_;
  bool closed_ = false;
};

}  // namespace lanternmoss::test
