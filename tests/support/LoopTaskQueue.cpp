#include "tests/support/LoopTaskQueue.hpp"

#include <utility>

namespace lanternmoss::test {

TaskQueue::Task LoopTaskQueue::unlessStopped(Task task) const {
  return [stopped = stopped_, task = std::move(task)] {
    if (!*stopped) task();
  };
}

bool LoopTaskQueue::post(Task task) {
  if (*stopped_) return false;
  loop_.post(unlessStopped(std::move(task)));
  return true;
}

TimerHandle LoopTaskQueue::after(double seconds, Task task) {
  if (*stopped_) return {};
  return loop_.after(seconds, unlessStopped(std::move(task)));
}

}  // namespace lanternmoss::test
