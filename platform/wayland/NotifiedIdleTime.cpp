#include "platform/wayland/NotifiedIdleTime.hpp"

#include <algorithm>
#include <chrono>

namespace lanternmoss {

double NotifiedIdleTime::steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

NotifiedIdleTime::NotifiedIdleTime(MonotonicSeconds now) : now_(std::move(now)) {}

void NotifiedIdleTime::idled() {
  if (available_ && !idledAt_) idledAt_ = now_();
}

void NotifiedIdleTime::idleFor(double seconds) {
  if (!available_) return;
  if (!(seconds >= kTimeoutSeconds)) {
    resumed();
    return;
  }
  idledAt_ = now_() - (seconds - kTimeoutSeconds);
}

void NotifiedIdleTime::resumed() {
  if (!idledAt_) return;
  idledAt_.reset();
  returns_.notify();
}

Subscription NotifiedIdleTime::observeReturn(ReturnHandler handler) { return returns_.add(std::move(handler)); }

void NotifiedIdleTime::setAvailable(bool available) {
  available_ = available;
  // A notification asked for anew starts from an active user; so does one that is gone.
  idledAt_.reset();
}

std::optional<double> NotifiedIdleTime::idleSeconds() {
  if (!available_) return std::nullopt;
  if (!idledAt_) return 0.0;
  return kTimeoutSeconds + std::max(0.0, now_() - *idledAt_);
}

}  // namespace lanternmoss
