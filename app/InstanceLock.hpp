#pragma once

// Who is the program: of all the processes that would use one store, the one that holds an
// exclusive lock on "Lanternmoss.lock" beside the database, in the store's own folder. A start
// takes it before the store is opened and keeps it for its whole life; the kernel lets it go
// however the process ends, so a crash leaves nothing behind that could keep the next start out.
// The runtime folder plays no part in it: whatever that folder is, or whether it can be made at
// all, two processes never write one store.
//
// The holder writes into the lock file where later starts may reach it:
//   {"process": 1234, "socket": "/run/user/1000/lanternmoss/instance.socket"}
// ("socket" is left out when it has no private runtime folder). A later start whose own socket is
// that one hands its arguments over there (app/SingleInstance.hpp); any other says the program
// runs and cannot be reached from where it was started.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss {

inline constexpr const char* kInstanceLockFileName = "Lanternmoss.lock";

// Where the program that holds the lock can be reached.
struct InstanceAnnouncement {
  pid_t process = 0;
  std::optional<std::filesystem::path> socket;

  bool operator==(const InstanceAnnouncement&) const = default;
};

class InstanceLock {
 public:
  enum class State {
    held,           // this process is the program
    heldElsewhere,  // another process is
    failed,         // the lock could not be taken: see failure()
  };

  // Tries once, without waiting, in the store's folder `dataFolder`.
  static InstanceLock take(const std::filesystem::path& dataFolder);

  InstanceLock() = default;
  InstanceLock(InstanceLock&&) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) noexcept = default;

  State state() const { return state_; }
  bool held() const { return state_ == State::held; }
  // Why the lock could not be taken, in plain words.
  const std::string& failure() const { return failure_; }

  // The holder tells later starts where it listens; false when the file cannot be written.
  bool announce(const std::optional<std::filesystem::path>& socket);
  // What the holder last announced: this process's own announcement while it holds the lock.
  const std::optional<std::filesystem::path>& announcedSocket() const { return socket_; }
  // Held elsewhere: what the holder announced; none while it has not yet (it is starting), or
  // when the announcement is not of a process that runs.
  std::optional<InstanceAnnouncement> announcement() const;

 private:
  InstanceLock(State state, FileDescriptor file, std::string failure = {})
      : state_(state), file_(std::move(file)), failure_(std::move(failure)) {}

  State state_ = State::failed;
  FileDescriptor file_;
  std::string failure_;
  std::optional<std::filesystem::path> socket_;
};

// How a start of the program turns out.
struct InstanceClaim {
  enum class Outcome {
    program,      // this process is the program (`lock` is held)
    handedOver,   // the program took the arguments; this process is done
    unanswered,   // the program runs here but did not take them in time; this process ends too
    unreachable,  // the program (`process`) runs where this start cannot reach it; it ends
    failed,       // the lock could not be taken (`failure`); the process ends without the store
  };
  Outcome outcome = Outcome::program;
  InstanceLock lock;
  pid_t process = 0;
  std::string failure;
};

// Becomes the program, or hands the arguments to the one that is. The program may still be
// starting (it holds the lock but has not announced itself or does not listen yet), or may end
// meanwhile and leave its place to this one: both are tried again until `patience` runs out.
// Once the arguments are sent, they are never sent again on another connection: a stopped
// program would otherwise find them queued many times over when it goes on.
InstanceClaim claimInstance(const std::filesystem::path& dataFolder, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds patience);

// The words a start that ends for `claim` says, none for a program or a hand-over.
std::optional<std::string> claimEndingWords(const InstanceClaim& claim);

}  // namespace lanternmoss
