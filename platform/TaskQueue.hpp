#pragma once

#include <functional>

#include "platform/TimerHandle.hpp"

namespace lanternmoss {

// A place where tasks run one at a time, in the order they were posted, with delayed tasks
// once their time has come. SerialQueue is the real one; owners take this interface so that a
// test can run the same work on a loop it turns by hand.
class TaskQueue {
 public:
  using Task = std::function<void()>;

  virtual ~TaskQueue() = default;

  // Queues the task; false, with the task dropped, once the queue has stopped.
  virtual bool post(Task task) = 0;
  // Runs the task `seconds` from now (a negative delay counts as none); the default handle,
  // with the task dropped, once the queue has stopped.
  virtual TimerHandle after(double seconds, Task task) = 0;
  // Drops a delayed task that has not started.
  virtual void cancel(TimerHandle handle) = 0;
  // Lets the running task finish and drops everything still waiting; later posts are dropped.
  virtual void stop() = 0;
  // Whether the calling thread is running this queue's tasks.
  virtual bool isCurrent() const = 0;
};

}  // namespace lanternmoss
