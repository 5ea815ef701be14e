#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Clock.hpp"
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
//
// Nor does the user's leaving wait for the interval: after a sample below the threshold whose
// idle time would reach it before the next sample, the desktop is looked at again when it
// would (quietly, and again if input came meanwhile), so away is told at the threshold's
// moment. A told return after a spell of no input that reached the threshold unseen (the look
// came late) is reported as the away sample it missed, then as the return, so no absence past
// the threshold goes unreported however short its away part.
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
  // The clock, too, must outlive it.
  IdleWatcher(IdleTimeSource& source, MainLoop& loop, const Clock& clock, SampleHandler onSample,
              double sampleIntervalSeconds, std::int64_t afkThresholdSeconds = kAfkThresholdSeconds);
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
  // Whether a look at the threshold's moment is due before the next sample.
  bool isWatchingForThreshold() const { return static_cast<bool>(thresholdLook_); }
  double sampleIntervalSeconds() const { return sampleIntervalSeconds_; }
  std::int64_t afkThresholdSeconds() const { return afkThresholdSeconds_; }

 private:
  IdleTimeSource& source_;
  MainLoop& loop_;
  const Clock& clock_;
  SampleHandler onSample_;
  std::int64_t afkThresholdSeconds_;
  // After a sample: asks for the return while the user is away and the desktop does not tell it.
  void followReturn(bool away);
  void checkForReturn();
  // After a reading of `idle` seconds below the threshold: a look when it would be reached, if
  // that is before the next sample.
  void followThreshold(double idle);
  void lookAtThreshold();
  void toldReturn();
  // Reports a reading of `idle` seconds taken now, and follows it.
  void report(double idle);
  // When the desktop tells returns, input seen at `newestInput` after none since the last
  // input known for a threshold's time ends an absence whose away sample no look reported: it
  // is reported now. Whether it was.
  bool reportMissedAway(Date newestInput);
  // The source's idle time, cleaned (0 for nothing or nonsense, capped).
  std::optional<double> readIdle();

  TimerHandle timer_;
  TimerHandle returnCheck_;
  TimerHandle thresholdLook_;
  // The last input the watcher knows of, from its readings and the told returns.
  std::optional<Date> lastInputAt_;
  bool lastSampleAway_ = false;
  Subscription returns_;
  double sampleIntervalSeconds_;
  std::shared_ptr<IdleWatcher*> self_;
};

}  // namespace lanternmoss
