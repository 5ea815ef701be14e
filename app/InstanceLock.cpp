#include "app/InstanceLock.hpp"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "app/InstanceClient.hpp"
#include "platform/PrivateFolder.hpp"

namespace lanternmoss {

namespace {

// How often a start that found the program still starting asks again.
constexpr std::chrono::milliseconds kHandOverRetry{100};

}  // namespace

InstanceLock InstanceLock::take() {
  const auto folder = instanceFolder();
  if (!folder) return InstanceLock(State::unavailable);
  // Checked again as opened: the folder could have been put back another way since.
  PrivateFolderCheck opened = checkPrivateFolder(*folder, {.holdOpen = true});
  if (!opened) return InstanceLock(State::unavailable);
  while (::flock(opened.folder.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return InstanceLock(errno == EWOULDBLOCK ? State::heldElsewhere : State::unavailable);
  }
  return InstanceLock(State::held, std::move(opened.folder));
}

InstanceClaim claimInstance(const std::vector<std::string>& arguments, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    InstanceLock lock = InstanceLock::take();
    if (lock.state() != InstanceLock::State::heldElsewhere) return {InstanceClaim::Outcome::program, std::move(lock)};
    if (sendInstanceOpen(arguments)) return {InstanceClaim::Outcome::handedOver, {}};
    if (std::chrono::steady_clock::now() >= deadline) return {InstanceClaim::Outcome::unanswered, {}};
    std::this_thread::sleep_for(kHandOverRetry);
  }
}

}  // namespace lanternmoss
