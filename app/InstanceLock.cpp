#include "app/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

#include "app/InstanceClient.hpp"
#include "model/Json.hpp"

namespace lanternmoss {

namespace {

// How often a start that found the program still starting asks again.
constexpr std::chrono::milliseconds kHandOverRetry{100};
// An announcement is a process id and a socket path.
constexpr std::size_t kMaximumAnnouncement = 64 * 1024;

std::string cannotLock(const std::filesystem::path& dataFolder, const std::string& why) {
  return "Lanternmoss cannot start: its data in " + dataFolder.string() + " cannot be locked for it alone (" + why +
         ")";
}

bool runs(pid_t process) { return process > 0 && (::kill(process, 0) == 0 || errno == EPERM); }

InstanceClaim claimOf(InstanceClaim::Outcome outcome, pid_t process = 0, std::string failure = {}) {
  InstanceClaim claim;
  claim.outcome = outcome;
  claim.process = process;
  claim.failure = std::move(failure);
  return claim;
}

bool sameSocket(const std::filesystem::path& one, const std::filesystem::path& other) {
  if (one.lexically_normal() == other.lexically_normal()) return true;
  std::error_code error;
  return std::filesystem::equivalent(one, other, error) && !error;
}

}  // namespace

InstanceLock InstanceLock::take(const std::filesystem::path& dataFolder) {
  const FileDescriptor folder(::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return {State::failed, {}, cannotLock(dataFolder, std::strerror(errno))};
  // Not through a link, nor blocking on a pipe put in its place.
  FileDescriptor file(
      ::openat(folder.get(), kInstanceLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!file.valid()) {
    const int error = errno;
    return {State::failed,
            {},
            cannotLock(dataFolder, error == ELOOP ? "a link is in the place of its lock file" : std::strerror(error))};
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return {State::failed, {}, cannotLock(dataFolder, std::strerror(errno))};
  if (!S_ISREG(status.st_mode))
    return {State::failed, {}, cannotLock(dataFolder, "its lock file is not a regular file")};
  while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {State::heldElsewhere, std::move(file)};
    return {State::failed, {}, cannotLock(dataFolder, std::strerror(errno))};
  }
  return {State::held, std::move(file)};
}

bool InstanceLock::announce(const std::optional<std::filesystem::path>& socket) {
  if (!held()) return false;
  socket_ = socket;
  Json message = Json::object();
  message["process"] = static_cast<std::int64_t>(::getpid());
  if (socket) message["socket"] = socket->string();
  const std::string text = writeJson(message) + "\n";
  // Written in place: the lock is on this very file. A start that reads it halfway finds no
  // announcement yet and asks again.
  if (::ftruncate(file_.get(), 0) != 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::pwrite(file_.get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::optional<InstanceAnnouncement> InstanceLock::announcement() const {
  if (state_ != State::heldElsewhere) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (off_t offset = 0; text.size() <= kMaximumAnnouncement;) {
    const ssize_t got = ::pread(file_.get(), buffer, sizeof(buffer), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  if (text.size() > kMaximumAnnouncement || text.empty() || text.back() != '\n') return std::nullopt;
  try {
    const Json message = parseJson(text.substr(0, text.size() - 1));
    InstanceAnnouncement found;
    found.process = static_cast<pid_t>(message.at("process").get<std::int64_t>());
    if (message.contains("socket")) found.socket = std::filesystem::path(message.at("socket").get<std::string>());
    // Left by a program that has ended, and not yet replaced by the one that holds the lock now.
    if (!runs(found.process)) return std::nullopt;
    return found;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

InstanceClaim claimInstance(const std::filesystem::path& dataFolder, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const std::string startId = newStartId();
  const auto left = [&deadline] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  };
  for (;;) {
    InstanceLock lock = InstanceLock::take(dataFolder);
    switch (lock.state()) {
      case InstanceLock::State::held: {
        // Unwritten, later starts find the program still starting and say it did not answer.
        lock.announce(instanceSocketPath());
        InstanceClaim claim = claimOf(InstanceClaim::Outcome::program);
        claim.lock = std::move(lock);
        return claim;
      }
      case InstanceLock::State::failed:
        return claimOf(InstanceClaim::Outcome::failed, 0, lock.failure());
      case InstanceLock::State::heldElsewhere:
        break;
    }
    if (const auto program = lock.announcement()) {
      const auto own = instanceSocketPath();
      if (!program->socket || !own || !sameSocket(*program->socket, *own))
        return claimOf(InstanceClaim::Outcome::unreachable, program->process);
      // Sent once: what is not answered within the patience left stays unanswered.
      switch (handOverToInstance(*own, arguments, startId, left())) {
        case HandOver::taken:
          return claimOf(InstanceClaim::Outcome::handedOver);
        case HandOver::unanswered:
          return claimOf(InstanceClaim::Outcome::unanswered, program->process);
        case HandOver::notReached:
          break;
      }
    }
    if (left().count() == 0) return claimOf(InstanceClaim::Outcome::unanswered);
    std::this_thread::sleep_for(std::min(kHandOverRetry, left()));
  }
}

std::optional<std::string> claimEndingWords(const InstanceClaim& claim) {
  switch (claim.outcome) {
    case InstanceClaim::Outcome::program:
    case InstanceClaim::Outcome::handedOver:
      return std::nullopt;
    case InstanceClaim::Outcome::unanswered:
      return "Lanternmoss already runs for this user but did not answer; this start ends without running beside it";
    case InstanceClaim::Outcome::unreachable:
      return "Lanternmoss already runs for this user (process " + std::to_string(claim.process) +
             ") and cannot be reached from here; this start ends without running beside it";
    case InstanceClaim::Outcome::failed:
      return claim.failure + "; this start ends";
  }
  return std::nullopt;
}

}  // namespace lanternmoss
