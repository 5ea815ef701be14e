#pragma once

#include <functional>
#include <vector>

#include "platform/Subscription.hpp"
#include "platform/SystemEventSource.hpp"

namespace lanternmoss {

// Turns the system's changes around sleep, session switches, display blanking, screen
// lock and the screen saver into four callbacks: the machine will sleep, it woke, the
// screen became unavailable to the user, and available again. Repeated changes are not
// merged: a lock followed by the screens blanking calls onScreenDidBecomeInactive twice.
//
// Main thread only; the callbacks run on the main loop. A willSleep callback runs while
// the login manager still holds the machine awake. Runs from start() for the watcher's
// life; destroying it ends every observation.
class SleepWatcher {
 public:
  struct Callbacks {
    std::function<void()> onWillSleep;
    std::function<void()> onDidWake;
    std::function<void()> onScreenDidBecomeInactive;
    std::function<void()> onScreenDidBecomeActive;
  };

  // What each change means to the owner.
  enum class Event { willSleep, didWake, screenInactive, screenActive };
  static Event eventFor(SystemEvent change);

  // The sources (the login manager, the screen savers, the display server) must outlive
  // the watcher. Nothing is observed until start().
  SleepWatcher(Callbacks callbacks, std::vector<SystemEventSource*> sources);

  // Observes every source; does nothing once started.
  void start();
  bool isRunning() const { return started_; }

  // Calls the callback of the event (an absent callback does nothing).
  void dispatchEvent(Event event);

 private:
  Callbacks callbacks_;
  std::vector<SystemEventSource*> sources_;
  std::vector<Subscription> observers_;
  bool started_ = false;
};

}  // namespace lanternmoss
