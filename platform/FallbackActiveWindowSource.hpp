#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ActiveWindowSource.hpp"
#include "platform/ActiveWindowTracker.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss {

// The active window from a first source and, while that one has lost the desktop's word, from
// a second that tells the same windows another way (sway's IPC beside the wlroots toplevel
// list, which cannot carry a title longer than one Wayland message).
//
// Observed, it observes the first. When the first is lost (or cannot tell as the observation
// starts), the first is let go (what it holds of the desktop, such as a list that only brings
// the connection down again, is released) and the second is observed: if it can tell, the
// observers hear that the source is back (the window in front is worth asking for: the same
// window told the other way is no news). A second that cannot tell yet (it connects without
// making the main thread wait) is given kSecondAnswerSeconds to; one that does not tell by then
// counts as unable: the observers hear of the loss and the first is observed again, to come
// back when it does; each later loss of it tries the second again. The second
// serves until it is lost itself or the observation ends; the next observation starts with the
// first again. Where neither tells, trustRemedy() says the desktop stopped telling. Main thread
// only.
class FallbackActiveWindowSource final : public ActiveWindowSource {
 public:
  // How long a second that cannot tell yet is waited for before the loss is told.
  static constexpr double kSecondAnswerSeconds = 2;

  struct Names {
    std::string first;   // for the log lines, e.g. "the compositor's toplevel list"
    std::string second;  // e.g. "sway's IPC"
  };

  // Both sources and the loop must outlive this one; no second: the first alone.
  FallbackActiveWindowSource(ActiveWindowSource& first, ActiveWindowSource* second, MainLoop& loop, Logger logger,
                             Names names);
  FallbackActiveWindowSource(const FallbackActiveWindowSource&) = delete;
  FallbackActiveWindowSource& operator=(const FallbackActiveWindowSource&) = delete;
  ~FallbackActiveWindowSource() override;

  Subscription observe(EventHandler handler) override;
  std::optional<ActiveWindow> activeWindow() override;
  bool accessibilityTrusted() override;
  TrustRemedy trustRemedy() const override;

  // Whether the second source tells the window now.
  bool usesSecond() const { return road_ == Road::second; }
  // Where the idle time comes from another source of the desktop: whether it tells it now, for
  // trustRemedy() (by default it is taken to).
  void setIdleTimeSeen(std::function<bool()> idleTimeSeen) { idleTimeSeen_ = std::move(idleTimeSeen); }

 private:
  enum class Road { first, second };

  void start();
  void stop();
  void observeFirst();
  void observeSecond();
  void heardFirst(const ActiveWindowEvent& event);
  void heardSecond(const ActiveWindowEvent& event);
  // Decided outside of the source that told the loss, which may be in the middle of it.
  void decideLater(Road lost);
  void firstLost();
  void secondServes();
  void secondUnable();
  void stopWaitingForSecond();
  void secondLost();
  void noRoadLeft();
  // What the road in use told: an activation is passed on as it came; its return is one here.
  void told(const ActiveWindowEvent& event);
  // A road tells the window again.
  void back();

  ActiveWindowSource& first_;
  ActiveWindowSource* second_;
  MainLoop& loop_;
  Logger logger_;
  Names names_;
  Road road_ = Road::first;
  // Counts the observations' starts and ends: a decision posted in one is void in the next.
  std::uint64_t run_ = 0;
  // Neither source tells, while observed.
  bool noRoad_ = false;
  std::function<bool()> idleTimeSeen_;
  // The second is observed and has not told yet whether it can tell.
  bool waitingForSecond_ = false;
  TimerHandle secondDeadline_;
  // Said in the log once per observation, or since the second last served: a first that comes
  // back for an instant and is lost again at each connection would say it again and again.
  bool saidNoRoad_ = false;
  Subscription firstObservation_;
  Subscription secondObservation_;
  ObserverList<const ActiveWindowEvent&> observers_{[this] { stop(); }};
  // Keeps the order of what the observers are told; the roads' own trackers decide activations.
  ActiveWindowTracker tracker_{logger_, observers_, {}};
  // Read by posted tasks, emptied at destruction.
  std::shared_ptr<FallbackActiveWindowSource*> self_ = std::make_shared<FallbackActiveWindowSource*>(this);
};

}  // namespace lanternmoss
