// Whatever a peer on sway's IPC socket sends, the frames read from it are exactly the bytes it
// sent up to the first fault, every payload is read as sway's or refused with JsonError (never
// another exception, a crash or undefined behaviour), and the active window told through the
// socket takes it all without ending the program.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/wayland/SwayIpcToplevels.hpp"
#include "platform/wayland/SwayIpcWindow.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

namespace {

using namespace lanternmoss;
using fuzz::require;

// Posted tasks run at each turn; timers never fall due (the input is one connection's life).
class TurnLoop final : public MainLoop {
 public:
  void post(Task task) override { tasks_.push_back(std::move(task)); }
  TimerHandle every(double, Task) override { return TimerHandle(++timers_); }
  TimerHandle after(double, Task) override { return TimerHandle(++timers_); }
  void cancel(TimerHandle) override {}
  bool isMainThread() const override { return true; }
  void drain() {
    while (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      task();
    }
  }

 private:
  std::deque<Task> tasks_;
  std::uint64_t timers_ = 0;
};

class PollWatch final : public DescriptorWatch {
 public:
  Subscription watchReadable(int descriptor, std::function<void()> onReadable) override {
    descriptor_ = descriptor;
    handler_ = std::move(onReadable);
    return Subscription([this] {
      descriptor_ = -1;
      handler_ = nullptr;
    });
  }
  void serve() {
    pollfd readable{descriptor_, POLLIN, 0};
    if (descriptor_ >= 0 && ::poll(&readable, 1, 0) > 0) {
      const auto handler = handler_;
      handler();
    }
  }

 private:
  int descriptor_ = -1;
  std::function<void()> handler_;
};

// Reads each payload as the program's readers do.
void readPayload(const SwayIpcFrame& frame) {
  try {
    if (frame.is(SwayIpcType::getTree)) {
      const Json tree = SwayIpcWindow::parsePayload(frame.payload);
      SwayIpcWindow::inTree(tree);
      SwayIpcWindow::xWindowVisible(tree, 1);
    } else if (frame.is(SwayIpcType::windowEvent)) {
      SwayIpcWindowEvent::read(SwayIpcWindow::parsePayload(frame.payload));
    }
  } catch (const JsonError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Logger quiet(kLogSubsystem, "Wayland", ::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (size == 0) return 0;
  // The first byte sets how many bytes each read gives, as a socket may split its data.
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The frames are the bytes sent, up to the first fault, and nothing after it.
  SwayIpcFrameReader reader;
  std::string framed;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.append(input.substr(at, piece));
    require(reader.held() <= SwayIpcFrameReader::kHeaderLength + SwayIpcFrameReader::kLongestPayload);
    // (A frame is handed out whole even when the header after it is already at fault.)
    while (auto frame = reader.next()) {
      framed += swayIpcFrame(static_cast<SwayIpcType>(frame->type), frame->payload);
      readPayload(*frame);
    }
  }
  require(input.substr(0, framed.size()) == framed);
  if (reader.fault() != SwayIpcFrameReader::Fault::none) require(!reader.next() && reader.held() == 0);

  // The same bytes from a peer of the active window, a piece per turn.
  int ends[2];
  require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) == 0);
  TurnLoop loop;
  PollWatch watch;
  ToplevelActivity activity(loop, DesktopEntries({}), quiet);
  bool given = false;
  SwayIpcToplevels ipc(SwayIpcClient::Connector([&](std::string& why) {
                         if (given) {
                           why = "is gone";
                           return -1;
                         }
                         given = true;
                         return ends[0];
                       }),
                       loop, watch, activity, quiet);
  const Subscription observed = activity.observe([](const ActiveWindowEvent&) {});
  // Whole frames and their pieces arrive together in a turn here, up to several of them.
  const std::size_t turnBytes = piece * 61;
  for (std::size_t at = 0; at < input.size() && ipc.connected(); at += turnBytes) {
    const std::string_view bytes = input.substr(at, turnBytes);
    require(::send(ends[1], bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()));
    watch.serve();
    loop.drain();
  }
  activity.activeWindow();
  ::close(ends[1]);
  return 0;
}
