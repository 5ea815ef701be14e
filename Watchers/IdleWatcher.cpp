#include "Watchers/IdleWatcher.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {

IdleWatcher::IdleWatcher(IdleTimeSource& source, MainLoop& loop, SampleHandler onSample, double sampleIntervalSeconds,
                         std::int64_t afkThresholdSeconds)
    : source_(source),
      loop_(loop),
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
      if (IdleWatcher* watcher = *self; watcher && watcher->isRunning() && watcher->lastSampleAway_) watcher->sample();
    });
  });
  sample();
}

void IdleWatcher::stop() {
  loop_.cancel(timer_);
  timer_ = TimerHandle();
  loop_.cancel(returnCheck_);
  returnCheck_ = TimerHandle();
  returns_.cancel();
}

void IdleWatcher::sample() {
  const std::optional<std::int64_t> seconds = systemIdleSeconds();
  if (!seconds) return;
  const bool away = *seconds >= afkThresholdSeconds_;
  lastSampleAway_ = away;
  const std::shared_ptr<IdleWatcher*> self = self_;
  onSample_(IdleSnapshot{.afk = away, .idleSeconds = *seconds < 1 ? 0 : *seconds});
  // The owner may have stopped the watcher meanwhile.
  if (*self) followReturn(away);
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
  const std::optional<double> seconds = source_.idleSeconds();
  if (!seconds) return std::nullopt;
  // Far beyond any idle time a machine can have; keeps the conversion defined.
  constexpr double kCeiling = 9.0e15;
  if (!(*seconds > 0)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::min(*seconds, kCeiling)));
}

}  // namespace lanternmoss
