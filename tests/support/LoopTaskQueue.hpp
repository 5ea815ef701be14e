#pragma once

#include <memory>

#include "platform/MainLoop.hpp"
#include "platform/TaskQueue.hpp"

namespace lanternmoss::test {

// A task queue that runs its tasks on a main loop: with a ManualLoop, a test turns a
// component's queue and the main loop together, by hand and on one fake clock.
class LoopTaskQueue final : public TaskQueue {
 public:
  // The loop must outlive the queue's tasks.
  explicit LoopTaskQueue(MainLoop& loop) : loop_(loop) {}
  LoopTaskQueue(const LoopTaskQueue&) = delete;
  LoopTaskQueue& operator=(const LoopTaskQueue&) = delete;
  // Stops the queue, as a SerialQueue does.
  ~LoopTaskQueue() override { stop(); }

  bool post(Task task) override;
  TimerHandle after(double seconds, Task task) override;
  void cancel(TimerHandle handle) override { loop_.cancel(handle); }
  void stop() override { *stopped_ = true; }
  bool isCurrent() const override { return loop_.isMainThread(); }

 private:
  // Tasks still on the loop when the queue stops are dropped when their turn comes.
  Task unlessStopped(Task task) const;

  MainLoop& loop_;
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
};

}  // namespace lanternmoss::test
