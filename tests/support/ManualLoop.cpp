#include "tests/support/ManualLoop.hpp"

#include <stdexcept>

namespace lanternmoss::test {

ManualLoop::ManualLoop(FakeClock& clock) : clock_(clock), mainThread_(std::this_thread::get_id()) {}

void ManualLoop::post(Task task) {
  const std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

TimerHandle ManualLoop::every(double seconds, Task task) {
  if (!(seconds > 0)) throw std::invalid_argument("A repeating timer needs a positive interval");
  return schedule(seconds, seconds, std::move(task));
}

TimerHandle ManualLoop::after(double seconds, Task task) {
  return schedule(seconds > 0 ? seconds : 0, 0, std::move(task));
}

TimerHandle ManualLoop::schedule(double seconds, double interval, Task task) {
  const std::uint64_t id = nextId_++;
  timers_.emplace(id, Timer{clock_.now() + seconds, nextOrder_++, interval, std::make_shared<Task>(std::move(task))});
  return TimerHandle(id);
}

void ManualLoop::cancel(TimerHandle handle) { timers_.erase(handle.id()); }

bool ManualLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

std::size_t ManualLoop::drain() {
  std::size_t count = 0;
  for (;;) {
    Task task;
    {
      const std::lock_guard lock(postedMutex_);
      if (posted_.empty()) return count;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
    ++count;
  }
}

void ManualLoop::advance(double seconds) {
  const Date target = clock_.now() + seconds;
  drain();
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order))
        next = it;
    }
    if (next == timers_.end()) break;
    if (next->second.due > clock_.now()) clock_.set(next->second.due);
    const std::shared_ptr<Task> task = next->second.task;
    if (next->second.interval > 0) {
      next->second.due += next->second.interval;
      next->second.order = nextOrder_++;
    } else {
      timers_.erase(next);
    }
    (*task)();
    drain();
  }
  if (target > clock_.now()) clock_.set(target);
}

}  // namespace lanternmoss::test
