#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/IdleTimeSource.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss {

// How long the user has not touched keyboard or pointer, and whether that makes them
// away from the keyboard.
struct IdleSnapshot {
  bool afk = false;
  std::int64_t idleSeconds = 0;  // whole seconds, 0 or more

  bool operator==(const IdleSnapshot&) const = default;
};

// Samples the idle time on a repeating timer whose interval follows the session's
// sampling mode, and once at every (re)start, and reports every sample, changed or not. A
// desktop that cannot tell the idle time gives no sample: nothing is reported that it did not
// say.
//
// The user's return is seen at once, whatever the interval: a desktop that tells it (the
// source's observeReturn) is sampled as soon as it does while the last sample said the user is
// away (a return after a pause too short to be away would sample an idle time of nothing, and
// the desktop tells one after every pause of a second); one that is only asked is asked every
// kReturnCheckSeconds while the last sample said the user is away, and sampled at the first
// answer below the threshold (the answers before it are not reported). The interval stays what
// the samples cost, and a sample's idle time tells when the user left or came back.
// Main thread only; onSample is called on the main loop. Created idle.
class IdleWatcher {
 public:
  using SampleHandler = std::function<void(const IdleSnapshot&)>;

  static constexpr std::int64_t kAfkThresholdSeconds = 60;
  // Intervals closer than this count as the same: restarting with one changes nothing.
  static constexpr double kIntervalTolerance = 0.001;
  // How often a desktop that does not tell the user's return is asked while the user is away.
  static constexpr double kReturnCheckSeconds = 1.0;

  // The source and the loop must outlive the watcher. No timer runs until start().
  IdleWatcher(IdleTimeSource& source, MainLoop& loop, SampleHandler onSample, double sampleIntervalSeconds,
              std::int64_t afkThresholdSeconds = kAfkThresholdSeconds);
  IdleWatcher(const IdleWatcher&) = delete;
  IdleWatcher& operator=(const IdleWatcher&) = delete;
  ~IdleWatcher();

  // (Re)starts sampling every `intervalSeconds` (positive) and samples at once, unless
  // already running at practically that interval.
  void start(double intervalSeconds);
  // Ends the timer; takes no sample and keeps the interval.
  void stop();
  // One sample, reported through onSample; none while the source cannot tell.
  void sample();

  // The source's idle time in whole seconds (the fraction dropped); none while it cannot tell.
  std::optional<std::int64_t> systemIdleSeconds();

  bool isRunning() const { return static_cast<bool>(timer_); }
  // Whether the desktop is being asked for the user's return.
  bool isCheckingForReturn() const { return static_cast<bool>(returnCheck_); }
  double sampleIntervalSeconds() const { return sampleIntervalSeconds_; }
  std::int64_t afkThresholdSeconds() const { return afkThresholdSeconds_; }

 private:
  IdleTimeSource& source_;
  MainLoop& loop_;
  SampleHandler onSample_;
  std::int64_t afkThresholdSeconds_;
  // After a sample: asks for the return while the user is away and the desktop does not tell it.
  void followReturn(bool away);
  void checkForReturn();

  TimerHandle timer_;
  TimerHandle returnCheck_;
  bool lastSampleAway_ = false;
  Subscription returns_;
  double sampleIntervalSeconds_;
  std::shared_ptr<IdleWatcher*> self_;
};

}  // namespace lanternmoss
