#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/TaskQueue.hpp"
#include "platform/TimerHandle.hpp"

namespace lanternmoss {

// One worker thread that runs tasks one at a time: posted tasks in the order they were
// posted, delayed tasks once their time has come (measured on a monotonic clock, so a
// change of the wall clock moves nothing). The camera and the bridge listener do their
// work on one each and hand results to the main loop.
//
// stop() lets the running task finish, drops every task still waiting and joins the
// thread; a task posted after that is dropped, not run. Tasks must not throw.
class SerialQueue final : public TaskQueue {
 public:
  // How the thread competes for a processor. A background queue's work (a long read nobody
  // waits for) yields to the program's other threads and to other programs: its thread runs
  // at a lower scheduling priority (a higher nice value), so on a busy machine it takes the
  // processor time the interface would otherwise wait for.
  enum class Priority { normal, background };

  // `label` names the queue, for example "com.velmora.Lanternmoss.camera"; the thread
  // carries its last fifteen characters as its name.
  explicit SerialQueue(std::string label, Priority priority = Priority::normal);
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;
  // Stops the queue.
  ~SerialQueue() override;

  const std::string& label() const { return label_; }

  // Queues the task; false, with the task dropped, once the queue has stopped.
  bool post(Task task) override;

  // Runs the task on the queue `seconds` from now (a negative delay counts as none); the
  // default handle, with the task dropped, once the queue has stopped.
  TimerHandle after(double seconds, Task task) override;

  // Drops a delayed task that has not started.
  void cancel(TimerHandle handle) override;

  // Waits for the running task, drops the waiting ones and ends the thread. Called from
  // one of the queue's own tasks it only marks the queue stopped; the thread ends when
  // that task returns.
  void stop() override;

  // Whether the calling thread is this queue's worker.
  bool isCurrent() const override;

 private:
  struct State;

  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace lanternmoss
