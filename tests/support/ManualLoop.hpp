#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/MainLoop.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss::test {

// A main loop that runs only when the test turns it: drain() runs posted tasks, and
// advance() moves the fake clock forward, running each timer as it falls due.
class ManualLoop final : public MainLoop {
 public:
  explicit ManualLoop(FakeClock& clock);

  void post(Task task) override;
  TimerHandle every(double seconds, Task task) override;
  TimerHandle after(double seconds, Task task) override;
  void cancel(TimerHandle handle) override;
  // The thread that created the loop is its main thread.
  bool isMainThread() const override;

  // Runs posted tasks, and the tasks they post, until none is left; returns how many ran.
  std::size_t drain();

  // Moves the clock forward by `seconds`. Timers due by then run in order of their due
  // time (those due together in the order they were scheduled), each with the clock set
  // to its due time; posted tasks are drained first and after every timer. A repeating
  // timer falls due again one interval after its previous due time.
  void advance(double seconds);

  // Timers scheduled and not yet ended.
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Timer {
    Date due;
    std::uint64_t order;
    double interval;  // 0 for a one-shot timer
    std::shared_ptr<Task> task;
  };
  TimerHandle schedule(double seconds, double interval, Task task);

  FakeClock& clock_;
  std::thread::id mainThread_;
  std::mutex postedMutex_;
  std::deque<Task> posted_;
  std::map<std::uint64_t, Timer> timers_;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace lanternmoss::test
