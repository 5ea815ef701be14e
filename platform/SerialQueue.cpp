#include "platform/SerialQueue.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace lanternmoss {

using SteadyClock = std::chrono::steady_clock;

// How much a background queue's thread yields: at nice 10 it gets about a tenth of what a thread
// at the usual nice 0 gets from a processor both want.
constexpr int kBackgroundNiceness = 10;

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> tasks;
  // Keyed by due time; tasks due at the same time keep the order they were added in.
  std::multimap<SteadyClock::time_point, std::pair<std::uint64_t, Task>> delayed;
  std::uint64_t nextId = 1;
  bool stopping = false;
  std::thread worker;
  std::thread::id workerId;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stopping) break;
      Task task;
      if (!delayed.empty() && delayed.begin()->first <= SteadyClock::now()) {
        task = std::move(delayed.begin()->second.second);
        delayed.erase(delayed.begin());
      } else if (!tasks.empty()) {
        task = std::move(tasks.front());
        tasks.pop_front();
      } else if (!delayed.empty()) {
        wake.wait_until(lock, delayed.begin()->first);
        continue;
      } else {
        wake.wait(lock);
        continue;
      }
      lock.unlock();
      task();
      task = nullptr;  // whatever the task captured is released outside the lock
      lock.lock();
    }
    // What is still waiting is dropped; it is destroyed without the lock held, since
    // what a task captured may post to this queue as it goes.
    auto dropped = std::move(tasks);
    auto droppedDelayed = std::move(delayed);
    lock.unlock();
  }
};

SerialQueue::SerialQueue(std::string label, Priority priority)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  std::unique_lock lock(state_->mutex);
  state_->worker = std::thread([state = state_, priority] {
    // Linux gives each thread its own nice value; raising it needs no privilege. A failure
    // leaves the thread as it was, which only costs the interface some time on a busy machine.
    if (priority == Priority::background)
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()),
                    std::min(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())) + kBackgroundNiceness, 19));
    state->run();
  });
  state_->workerId = state_->worker.get_id();
  const std::string threadName = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
  ::pthread_setname_np(state_->worker.native_handle(), threadName.c_str());
}

SerialQueue::~SerialQueue() { stop(); }

bool SerialQueue::post(Task task) {
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->stopping) return false;
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
  return true;
}

TimerHandle SerialQueue::after(double seconds, Task task) {
  const auto delay =
      std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  TimerHandle handle;
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->stopping) return {};
    handle = TimerHandle(state_->nextId++);
    state_->delayed.emplace(SteadyClock::now() + delay, std::make_pair(handle.id(), std::move(task)));
  }
  state_->wake.notify_one();
  return handle;
}

void SerialQueue::cancel(TimerHandle handle) {
  Task dropped;
  const std::lock_guard lock(state_->mutex);
  for (auto it = state_->delayed.begin(); it != state_->delayed.end(); ++it) {
    if (it->second.first == handle.id()) {
      dropped = std::move(it->second.second);
      state_->delayed.erase(it);
      break;
    }
  }
}

void SerialQueue::stop() {
  std::thread worker;
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    if (std::this_thread::get_id() == state_->workerId) {
      // The worker cannot join itself; it leaves its loop once this task returns. (A second
      // stop from the same task finds it detached already.)
      if (state_->worker.joinable()) state_->worker.detach();
    } else {
      worker = std::move(state_->worker);
    }
  }
  state_->wake.notify_all();
  if (worker.joinable()) worker.join();
}

bool SerialQueue::isCurrent() const {
  const std::lock_guard lock(state_->mutex);
  return std::this_thread::get_id() == state_->workerId;
}

}  // namespace lanternmoss
