#include "platform/TerminationSignals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lanternmoss {
namespace {

// The pipe's write end as the handler sees it; -1 while no instance exists.
std::atomic<int> signalPipe{-1};
std::map<int, struct sigaction>& previousActions() {
  static std::map<int, struct sigaction> actions;
  return actions;
}

void writeSignalNumber(int signal) {
  const int savedErrno = errno;
  const int fd = signalPipe.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; the signal is not lost to the owner.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

const std::vector<int>& TerminationSignals::handledSignals() {
  static const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
  return signals;
}

TerminationSignals::TerminationSignals(DescriptorWatch& watch, std::function<void(int signal)> onSignal)
    : onSignal_(std::move(onSignal)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "The pipe for termination signals could not be made");
  readEnd_ = FileDescriptor(ends[0]);
  writeEnd_ = FileDescriptor(ends[1]);
  int expected = -1;
  if (!signalPipe.compare_exchange_strong(expected, writeEnd_.get()))
    throw std::logic_error("Termination signals are already handled in this process");
  watch_ = watch.watchReadable(readEnd_.get(), [this] { readSignals(); });
  struct sigaction action {};
  action.sa_handler = writeSignalNumber;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : handledSignals()) {
    struct sigaction previous {};
    ::sigaction(signal, &action, &previous);
    previousActions()[signal] = previous;
  }
}

TerminationSignals::~TerminationSignals() {
  for (const auto& [signal, previous] : previousActions()) ::sigaction(signal, &previous, nullptr);
  previousActions().clear();
  signalPipe.store(-1);
  watch_.cancel();
}

void TerminationSignals::readSignals() {
  unsigned char received[64];
  for (;;) {
    const ssize_t count = ::read(readEnd_.get(), received, sizeof received);
    if (count <= 0) return;
    for (ssize_t i = 0; i < count; ++i) onSignal_(received[i]);
  }
}

}  // namespace lanternmoss
