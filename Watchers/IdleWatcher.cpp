#include "Watchers/IdleWatcher.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {

namespace {

// Far beyond any idle time a machine can have; keeps the conversion defined.
constexpr double kIdleCeiling = 9.0e15;
// The shortest wait for a look: a reading a hair below the threshold is looked at again just
// after, not in a loop at the same instant.
constexpr double kShortestLook = 0.01;

std::int64_t wholeSeconds(double seconds) { return static_cast<std::int64_t>(std::trunc(seconds)); }

}  // namespace

IdleWatcher::IdleWatcher(IdleTimeSource& source, MainLoop& loop, const Clock& clock, SampleHandler onSample,
                         double sampleIntervalSeconds, std::int64_t afkThresholdSeconds)
    : source_(source),
      loop_(loop),
      clock_(clock),
      onSample_(std::move(onSample)),
      afkThresholdSeconds_(afkThresholdSeconds),
      sampleIntervalSeconds_(sampleIntervalSeconds),
      self_(std::make_shared<IdleWatcher*>(this)) {}

IdleWatcher::~IdleWatcher() {
  *self_ = nullptr;
  stop();
}

void IdleWatcher::start(double intervalSeconds) {
  const double previous = sampleIntervalSeconds_;
  sampleIntervalSeconds_ = intervalSeconds;
  if (timer_) {
    if (std::abs(intervalSeconds - previous) <= kIntervalTolerance) return;
    stop();
  }
  timer_ = loop_.every(sampleIntervalSeconds_, [self = self_] {
    if (IdleWatcher* watcher = *self) watcher->sample();
  });
  // Told from within the desktop's own event handling: the sample follows on the loop.
  returns_ = source_.observeReturn([self = self_, &loop = loop_] {
    loop.post([self] {
      if (IdleWatcher* watcher = *self; watcher && watcher->isRunning()) watcher->toldReturn();
    });
  });
  sample();
}

void IdleWatcher::stop() {
  loop_.cancel(timer_);
  timer_ = TimerHandle();
  loop_.cancel(returnCheck_);
  returnCheck_ = TimerHandle();
  loop_.cancel(thresholdLook_);
  thresholdLook_ = TimerHandle();
  returns_.cancel();
}

void IdleWatcher::sample() {
  const std::optional<double> idle = readIdle();
  if (idle) report(*idle);
}

void IdleWatcher::report(double idle) {
  lastInputAt_ = clock_.now() - idle;
  const std::int64_t seconds = wholeSeconds(idle);
  const bool away = seconds >= afkThresholdSeconds_;
  lastSampleAway_ = away;
  const std::shared_ptr<IdleWatcher*> self = self_;
  onSample_(IdleSnapshot{.afk = away, .idleSeconds = seconds});
  // The owner may have stopped the watcher meanwhile.
  if (!*self) return;
  followReturn(away);
  followThreshold(away ? static_cast<double>(afkThresholdSeconds_) : idle);
}

void IdleWatcher::followThreshold(double idle) {
  loop_.cancel(thresholdLook_);
  thresholdLook_ = TimerHandle();
  const double remaining = static_cast<double>(afkThresholdSeconds_) - idle;
  // Reached already, or not before the next sample, which follows it by itself.
  if (!isRunning() || remaining <= 0 || remaining >= sampleIntervalSeconds_) return;
  thresholdLook_ = loop_.after(std::max(remaining, kShortestLook), [self = self_] {
    if (IdleWatcher* watcher = *self) watcher->lookAtThreshold();
  });
}

void IdleWatcher::lookAtThreshold() {
  thresholdLook_ = TimerHandle();
  const std::optional<double> idle = readIdle();
  if (!idle) return;  // the next sample tells, when the desktop can
  if (wholeSeconds(*idle) >= afkThresholdSeconds_) {
    report(*idle);
    return;
  }
  if (reportMissedAway(clock_.now() - *idle)) {
    report(*idle);
    return;
  }
  // Input came meanwhile: looked at again when the new spell would reach the threshold.
  lastInputAt_ = clock_.now() - *idle;
  followThreshold(*idle);
}

void IdleWatcher::toldReturn() {
  if (lastSampleAway_ || reportMissedAway(clock_.now())) {
    sample();
    return;
  }
  // Input now, after a pause too short to be away: nothing to report.
  lastInputAt_ = clock_.now();
}

bool IdleWatcher::reportMissedAway(Date newestInput) {
  if (lastSampleAway_ || !returns_.active() || !lastInputAt_) return false;
  const double spell = newestInput - *lastInputAt_;
  if (spell < static_cast<double>(afkThresholdSeconds_)) return false;
  lastSampleAway_ = true;
  const std::shared_ptr<IdleWatcher*> self = self_;
  // Its idle time says when the spell began, so the owner dates away from the threshold's moment.
  onSample_(
      IdleSnapshot{.afk = true, .idleSeconds = wholeSeconds(std::min(clock_.now() - *lastInputAt_, kIdleCeiling))});
  return static_cast<bool>(*self);
}

void IdleWatcher::followReturn(bool away) {
  if (away && isRunning() && !returns_.active()) {
    if (!returnCheck_)
      returnCheck_ = loop_.every(kReturnCheckSeconds, [self = self_] {
        if (IdleWatcher* watcher = *self) watcher->checkForReturn();
      });
    return;
  }
  loop_.cancel(returnCheck_);
  returnCheck_ = TimerHandle();
}

void IdleWatcher::checkForReturn() {
  const std::optional<std::int64_t> seconds = systemIdleSeconds();
  if (seconds && *seconds < afkThresholdSeconds_) sample();
}

std::optional<std::int64_t> IdleWatcher::systemIdleSeconds() {
  const std::optional<double> seconds = readIdle();
  if (!seconds) return std::nullopt;
  return wholeSeconds(*seconds);
}

std::optional<double> IdleWatcher::readIdle() {
  const std::optional<double> seconds = source_.idleSeconds();
  if (!seconds) return std::nullopt;
  if (!(*seconds > 0)) return 0.0;
  return std::min(*seconds, kIdleCeiling);
}

}  // namespace lanternmoss
