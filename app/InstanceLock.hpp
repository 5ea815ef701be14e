#pragma once

// Who is the program: of all the processes of one user, the one that holds an exclusive lock on
// the private folder of the instance socket (app/InstanceClient.hpp). A start takes it before it
// builds anything and keeps it for its whole life; the kernel lets it go however the process
// ends, so a crash leaves nothing behind that could keep the next start out. Only the holder
// listens on the socket (app/SingleInstance.hpp), so two starts at once can never both become the
// program, and two programs never write one store. The folder itself is locked, not a file in
// it: nothing put in a lock file's place could then part two starts.

#include <chrono>
#include <string>
#include <vector>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss {

class InstanceLock {
 public:
  enum class State {
    held,           // this process is the program
    heldElsewhere,  // another process is
    unavailable,    // no private folder to lock in: the process runs alone, reachable by no other
  };

  // Tries once, without waiting.
  static InstanceLock take();

  InstanceLock() = default;
  InstanceLock(InstanceLock&&) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) noexcept = default;

  State state() const { return state_; }
  bool held() const { return state_ == State::held; }

 private:
  explicit InstanceLock(State state, FileDescriptor file = {}) : state_(state), file_(std::move(file)) {}

  State state_ = State::unavailable;
  FileDescriptor file_;
};

// How a start of the program turns out.
struct InstanceClaim {
  enum class Outcome {
    program,     // this process is the program (`lock` is held, or there is none to hold)
    handedOver,  // the program took the arguments; this process is done
    unanswered,  // the program runs but did not take them in time; this process ends too
  };
  Outcome outcome = Outcome::program;
  InstanceLock lock;
};

// Becomes the program, or hands the arguments to the one that is. The program may still be
// starting (it holds the lock but does not listen yet), or may end meanwhile and leave its place
// to this one: both are tried again until `patience` runs out.
InstanceClaim claimInstance(const std::vector<std::string>& arguments, std::chrono::milliseconds patience);

}  // namespace lanternmoss
