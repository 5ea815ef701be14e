#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/Date.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "platform/Clock.hpp"
#include "platform/MainLoop.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

// The application in front and the title of its focused window.
struct FrontmostAppSnapshot {
  std::string bundleID;  // never empty
  std::string appName;   // trimmed; never empty
  std::int32_t processID = 0;
  std::optional<std::string> windowTitle;  // trimmed; absent when unknown or empty
  Date observedAt = 0;

  // The same application, process and title are the same snapshot, whenever observed.
  bool operator==(const FrontmostAppSnapshot& other) const {
    return bundleID == other.bundleID && appName == other.appName && processID == other.processID &&
           windowTitle == other.windowTitle;
  }
};

// Tells its owner which application is in front: at once when another window is
// activated, and, because a title can change without any activation, from a sample every
// 1.5 seconds that reports only what changed. The desktop's own furniture (docks,
// desktops, notification bubbles and the like) never counts. Titles are read only while
// the source is trusted for them.
//
// Activations are handed over from a task of the main loop, one task at a time: when they
// come faster than the loop takes them (a window that flaps, a script), the waiting task hands
// over only the latest, since the windows in between were in front for no measurable time. A
// source that tells an activation from such a task of its own (its burst over) has it handed
// over there, without another turn of the loop.
//
// When the source loses the desktop's word (its connection, window manager, extension or
// script), the application in front is unknown from that moment: onUnknown is told so at once,
// with the time, after any activation still waiting to be handed over; and when the source is
// restored it is sampled at once, the window in front then being reported even if it is the one
// from before. A source that cannot tell at start (untrusted, no window) is unknown from then.
//
// Main thread only; onChange and onUnknown are called on the main loop. Created idle: start()
// and stop() follow the session, and a watcher can be started again after stop().
class FrontmostAppWatcher {
 public:
  using ChangeHandler = std::function<void(const FrontmostAppSnapshot&)>;
  using UnknownHandler = std::function<void(Date since)>;

  static constexpr double kTitleSampleIntervalSeconds = 1.5;

  // Identifiers of system overlays that are never the application in front.
  static const std::set<std::string, std::less<>>& excludedBundleIDs();

  // The source and the loop must outlive the watcher.
  FrontmostAppWatcher(ActiveWindowSource& source, MainLoop& loop, const Clock& clock, ChangeHandler onChange,
                      UnknownHandler onUnknown = {});
  FrontmostAppWatcher(const FrontmostAppWatcher&) = delete;
  FrontmostAppWatcher& operator=(const FrontmostAppWatcher&) = delete;
  ~FrontmostAppWatcher();

  // Observes activations, starts the 1.5-second sample and samples at once; does nothing
  // while running.
  void start();
  // Ends both and forgets the last sample, so the first sample after the next start is
  // always reported; does nothing while idle.
  void stop();
  bool isRunning() const { return running_; }

  // The snapshot of the window, observed now; none when it does not count as an
  // application in front (no identifier or name, an overlay, the desktop's furniture).
  std::optional<FrontmostAppSnapshot> makeSnapshot(const ActiveWindow& window);

 private:
  void handleEvent(const ActiveWindowEvent& event);
  void handleActivation(const ActiveWindow& window, bool fromLoopTask);
  void handleLoss();
  void deliverActivation();
  // Whether the source named a window (one that counts or not).
  bool sampleFrontmostApp();
  void publish(const FrontmostAppSnapshot& snapshot);
  std::optional<std::string> focusedWindowTitle(const ActiveWindow& window);

  ActiveWindowSource& source_;
  MainLoop& loop_;
  const Clock& clock_;
  ChangeHandler onChange_;
  UnknownHandler onUnknown_;
  bool running_ = false;
  Subscription activationObserver_;
  TimerHandle titlePollTimer_;
  std::optional<FrontmostAppSnapshot> lastSnapshot_;
  // The latest activation not yet handed over; set while its task waits on the loop.
  std::optional<FrontmostAppSnapshot> pendingActivation_;
  // Tasks left on the loop find the watcher through this, and nothing once it is gone.
  std::shared_ptr<FrontmostAppWatcher*> self_;
};

}  // namespace lanternmoss
