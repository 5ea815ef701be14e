#include "ui/presenters/LiveHeroAnimator.hpp"

namespace lanternmoss {

LiveHeroAnimator::LiveHeroAnimator(MainLoop& loop, bool dark, PresentationSource presentation, Listener listener)
    : loop_(loop), dark_(dark), presentation_(std::move(presentation)), listener_(std::move(listener)) {}

LiveHeroAnimator::~LiveHeroAnimator() {
  listener_ = nullptr;
  cancel();
}

void LiveHeroAnimator::handleLiveHeroChange(const LiveHeroObservationKey& key) {
  std::optional<LiveHeroObservationKey> previous = std::move(lastObservedKey_);
  lastObservedKey_ = key;

  const bool pulse = key.sessionStatusRawValue == "running" && presentation_(showsRecoveryCallout_).pulses;
  if (pulse != pulseActive_) {
    pulseActive_ = pulse;
    notify(HeroAnimatedValue::pulse, {});
  }
  flashTintIfStateChanged(previous, key);
  if (isFocusRecovery(previous, key)) {
    showRecoveryCallout();
    return;
  }
  // Still focused in the same running session: a recovery form that shows keeps its time.
  if (key.sessionStatusRawValue == "running" && key.stateRawValue == "focused" && key.sessionID && previous &&
      previous->sessionID == key.sessionID)
    return;
  hideRecoveryCallout();
}

void LiveHeroAnimator::cancel() {
  cancelTask(recoveryDismissTask_);
  cancelTask(flashTask_);
}

void LiveHeroAnimator::flashTintIfStateChanged(const std::optional<LiveHeroObservationKey>& previous,
                                               const LiveHeroObservationKey& current) {
  if (!previous || !previous->sessionID || !current.sessionID || previous->sessionID != current.sessionID) return;
  // A change of the reason alone does not flash.
  if (previous->sessionStatusRawValue == current.sessionStatusRawValue &&
      previous->stateRawValue == current.stateRawValue)
    return;
  startTintFlash(presentation_(showsRecoveryCallout_).flashTint());
}

void LiveHeroAnimator::startTintFlash(PresentedColor tint) {
  cancelTask(flashTask_);
  flashTint_ = tint;
  setFlashOpacity(0, {});
  flashTask_ = std::make_unique<Task>();
  Task& task = *flashTask_;
  setFlashOpacity(dark_ ? kFlashOpacityDark : kFlashOpacityLight, {MotionCurve::easeOut, kFlashRise, 0});
  wait(task, kFlashRise, [this, &task] {
    setFlashOpacity(0, {MotionCurve::easeOut, kFlashFade, 0});
    wait(task, kFlashFade, [this] { flashTask_.reset(); });
  });
}

void LiveHeroAnimator::showRecoveryCallout() {
  cancelTask(recoveryDismissTask_);
  setRecoveryCallout(true);
  recoveryDismissTask_ = std::make_unique<Task>();
  wait(*recoveryDismissTask_, kRecoverySeconds, [this] {
    setRecoveryCallout(false);
    recoveryDismissTask_.reset();
  });
}

void LiveHeroAnimator::hideRecoveryCallout() {
  if (!showsRecoveryCallout_ && !recoveryDismissTask_) return;
  cancelTask(recoveryDismissTask_);
  setRecoveryCallout(false);
}

void LiveHeroAnimator::cancelTask(std::unique_ptr<Task>& task) {
  if (!task) return;
  *task->cancelled = true;
  loop_.cancel(task->wait);
  task.reset();
}

void LiveHeroAnimator::wait(Task& task, double seconds, std::function<void()> then) {
  task.wait = loop_.after(seconds, [cancelled = task.cancelled, then = std::move(then)] {
    if (*cancelled) return;
    then();
  });
}

void LiveHeroAnimator::setFlashOpacity(double opacity, Motion animation) {
  flashOpacity_ = opacity;
  notify(HeroAnimatedValue::flashOpacity, animation);
}

void LiveHeroAnimator::setRecoveryCallout(bool shows) {
  // Set even when unchanged, as the hero's spring runs on every write.
  showsRecoveryCallout_ = shows;
  notify(HeroAnimatedValue::recoveryCallout, kRecoverySpring);
}

void LiveHeroAnimator::notify(HeroAnimatedValue value, Motion animation) const {
  if (listener_) listener_(value, animation);
}

}  // namespace lanternmoss
