#include "Watchers/SleepWatcher.hpp"

#include <array>
#include <utility>

namespace lanternmoss {
namespace {

// The ten changes and what each means. Where each comes from on this desktop:
//   willSleep, didWake                 logind PrepareForSleep(true / false), system bus
//   sessionDidResignActive, ...Become  logind: this session's Active property
//   screensDidSleep, screensDidWake    X server: MIT-SCREEN-SAVER notify, state On / Off
//   screenLocked, screenUnlocked       logind: this session's Lock / Unlock and LockedHint
//   screensaverDidStart, ...DidStop    org.freedesktop.ScreenSaver and org.gnome.ScreenSaver
//                                      ActiveChanged(true / false), session bus
using Event = SleepWatcher::Event;
constexpr std::array kMeanings = {
    std::pair{SystemEvent::willSleep, Event::willSleep},
    std::pair{SystemEvent::didWake, Event::didWake},
    std::pair{SystemEvent::sessionDidResignActive, Event::screenInactive},
    std::pair{SystemEvent::sessionDidBecomeActive, Event::screenActive},
    std::pair{SystemEvent::screensDidSleep, Event::screenInactive},
    std::pair{SystemEvent::screensDidWake, Event::screenActive},
    std::pair{SystemEvent::screenLocked, Event::screenInactive},
    std::pair{SystemEvent::screenUnlocked, Event::screenActive},
    std::pair{SystemEvent::screensaverDidStart, Event::screenInactive},
    std::pair{SystemEvent::screensaverDidStop, Event::screenActive},
};

}  // namespace

SleepWatcher::Event SleepWatcher::eventFor(SystemEvent change) {
  for (const auto& [systemEvent, event] : kMeanings)
    if (systemEvent == change) return event;
  return Event::willSleep;  // unreachable: every change has its row
}

SleepWatcher::SleepWatcher(Callbacks callbacks, std::vector<SystemEventSource*> sources)
    : callbacks_(std::move(callbacks)), sources_(std::move(sources)) {}

void SleepWatcher::start() {
  if (started_) return;
  started_ = true;
  for (SystemEventSource* source : sources_)
    observers_.push_back(source->observe([this](SystemEvent change) { dispatchEvent(eventFor(change)); }));
}

void SleepWatcher::dispatchEvent(Event event) {
  // In the order of Event.
  static constexpr std::array kCallbacks = {&Callbacks::onWillSleep, &Callbacks::onDidWake,
                                            &Callbacks::onScreenDidBecomeInactive, &Callbacks::onScreenDidBecomeActive};
  const std::function<void()>& callback = callbacks_.*kCallbacks.at(static_cast<std::size_t>(event));
  if (callback) callback();
}

}  // namespace lanternmoss
