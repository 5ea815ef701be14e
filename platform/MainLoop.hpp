#pragma once

#include <functional>

#include "platform/TimerHandle.hpp"

namespace lanternmoss {

// The main thread's event loop: everything the coordinator and the watchers do runs on
// it. Work finished on another thread comes back through post().
//
// The loop keeps only the tasks it is given and nothing else, so a task must not keep
// its owner alive: capture a weak reference and do nothing once the owner is gone.
class MainLoop {
 public:
  using Task = std::function<void()>;

  virtual ~MainLoop() = default;

  // Runs the task on the main thread soon after. Safe to call from any thread; tasks
  // posted from one thread run in the order they were posted.
  virtual void post(Task task) = 0;

  // Runs the task every `seconds` (which must be positive) until cancelled; throws
  // std::invalid_argument otherwise. Main thread only, like after() and cancel().
  virtual TimerHandle every(double seconds, Task task) = 0;

  // Runs the task once, `seconds` from now (a negative delay counts as none).
  virtual TimerHandle after(double seconds, Task task) = 0;

  // Stops the timer; a task it has not yet started never runs. Safe from inside the
  // timer's own task.
  virtual void cancel(TimerHandle handle) = 0;

  virtual bool isMainThread() const = 0;
};

}  // namespace lanternmoss
