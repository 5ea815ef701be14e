#pragma once

#include <memory>

#include "platform/MainLoop.hpp"

namespace lanternmoss {

// The main loop on Qt's event loop: timers are QTimers on the main thread, and post()
// queues the task on the application object, so it may be called from any thread.
// Create it on the main thread after the QCoreApplication; tasks and timers still
// pending when it is destroyed never run. Scheduling or cancelling a timer from another
// thread throws std::logic_error.
class QtMainLoop final : public MainLoop {
 public:
  QtMainLoop();
  QtMainLoop(const QtMainLoop&) = delete;
  QtMainLoop& operator=(const QtMainLoop&) = delete;
  ~QtMainLoop() override;

  void post(Task task) override;
  TimerHandle every(double seconds, Task task) override;
  TimerHandle after(double seconds, Task task) override;
  void cancel(TimerHandle handle) override;
  bool isMainThread() const override;

 private:
  struct Impl;
  TimerHandle schedule(double seconds, bool repeating, Task task);

  std::unique_ptr<Impl> impl_;
};

}  // namespace lanternmoss
