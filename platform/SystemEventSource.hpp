#pragma once

#include <functional>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// Changes of the machine's and the user session's state that a recording must follow.
enum class SystemEvent {
  willSleep,               // the machine is about to suspend or hibernate
  didWake,                 // it resumed
  sessionDidResignActive,  // another session took the seat (user or console switch)
  sessionDidBecomeActive,  // this session has the seat again
  screensDidSleep,         // the display server blanked the screens
  screensDidWake,          // and unblanked them
  screenLocked,
  screenUnlocked,
  screensaverDidStart,
  screensaverDidStop,
};

// One place such events come from (the login manager, the screen saver, the display
// server). Each source delivers the events it can see and nothing else.
class SystemEventSource {
 public:
  using Handler = std::function<void(SystemEvent)>;

  virtual ~SystemEventSource() = default;

  // Calls the handler on the main loop with every event from now on, until the
  // subscription ends. A source that can delay sleep holds it off from the first
  // subscription on, and lets the machine sleep only once every handler of willSleep has
  // returned. Main thread only.
  virtual Subscription observe(Handler handler) = 0;
};

}  // namespace lanternmoss
