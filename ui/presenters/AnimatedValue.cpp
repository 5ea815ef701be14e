#include "ui/presenters/AnimatedValue.hpp"

#include <utility>

namespace lanternmoss {

AnimatedValue::AnimatedValue(MainLoop& loop, const Clock& clock, Components initial, std::function<void()> changed)
    : loop_(loop), clock_(clock), changed_(std::move(changed)), value_(initial), from_(initial), to_(initial) {}

AnimatedValue::~AnimatedValue() { stopTimer(); }

void AnimatedValue::animateTo(Components target, Motion motion) {
  if (target == to_ && (moving_ || value_ == to_) && target.size() == value_.size()) return;
  Components from = value_;
  animate(std::move(from), std::move(target), motion);
}

void AnimatedValue::animate(Components from, Components target, Motion motion) {
  // Values of another shape have no way between them.
  if (motion.isInstant() || target.size() != from.size()) {
    jumpTo(std::move(target));
    return;
  }
  value_ = from_ = std::move(from);
  to_ = std::move(target);
  motion_ = motion;
  startedAt_ = clock_.now();
  progress_ = 0;
  moving_ = true;
  if (!timer_) timer_ = loop_.every(kFrameInterval, [this] { frame(); });
}

void AnimatedValue::jumpTo(Components target) {
  stopTimer();
  const bool changed = target != value_;
  from_ = to_ = value_ = std::move(target);
  progress_ = 1;
  if (changed) notify();
}

void AnimatedValue::finish() {
  if (!moving_) return;
  jumpTo(to_);
}

void AnimatedValue::frame() {
  Date now = clock_.now();
  // A clock set back starts the way again from here rather than stalling.
  if (now < startedAt_) startedAt_ = now;
  progress_ = motion_.progress(now - startedAt_);
  if (progress_ >= 1) {
    jumpTo(to_);
    return;
  }
  for (std::size_t i = 0; i < value_.size(); ++i) value_[i] = from_[i] + (to_[i] - from_[i]) * progress_;
  notify();
}

void AnimatedValue::stopTimer() {
  moving_ = false;
  if (!timer_) return;
  loop_.cancel(timer_);
  timer_ = TimerHandle{};
}

void AnimatedValue::notify() const {
  if (changed_) changed_();
}

}  // namespace lanternmoss
