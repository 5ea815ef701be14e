#include "platform/FallbackActiveWindowSource.hpp"

#include <utility>

namespace lanternmoss {

FallbackActiveWindowSource::FallbackActiveWindowSource(ActiveWindowSource& first, ActiveWindowSource* second,
                                                       MainLoop& loop, Logger logger, Names names)
    : first_(first), second_(second), loop_(loop), logger_(std::move(logger)), names_(std::move(names)) {}

FallbackActiveWindowSource::~FallbackActiveWindowSource() {
  *self_ = nullptr;
  firstObservation_.cancel();
  secondObservation_.cancel();
}

Subscription FallbackActiveWindowSource::observe(EventHandler handler) {
  const bool starts = observers_.empty();
  Subscription subscription = observers_.add(std::move(handler));
  if (starts) start();
  return subscription;
}

void FallbackActiveWindowSource::start() {
  ++run_;
  road_ = Road::first;
  noRoad_ = false;
  saidNoRoad_ = false;
  observeFirst();
  // A first source that cannot tell as the observation starts (one lost while it was being
  // listened to) is lost for this one.
  if (!first_.accessibilityTrusted()) decideLater(Road::first);
}

void FallbackActiveWindowSource::stop() {
  ++run_;
  stopWaitingForSecond();
  firstObservation_.cancel();
  secondObservation_.cancel();
  road_ = Road::first;
  noRoad_ = false;
}

void FallbackActiveWindowSource::observeFirst() {
  firstObservation_ = first_.observe([this](const ActiveWindowEvent& event) { heardFirst(event); });
}

void FallbackActiveWindowSource::observeSecond() {
  secondObservation_ = second_->observe([this](const ActiveWindowEvent& event) { heardSecond(event); });
}

void FallbackActiveWindowSource::heardFirst(const ActiveWindowEvent& event) {
  if (road_ != Road::first) return;
  if (event.kind == ActiveWindowEvent::Kind::lost) return decideLater(Road::first);
  told(event);
}

void FallbackActiveWindowSource::heardSecond(const ActiveWindowEvent& event) {
  if (road_ != Road::second) return;
  if (waitingForSecond_) {
    // Not telling yet is what is waited out; anything else is the second telling.
    if (event.kind == ActiveWindowEvent::Kind::lost) return;
    stopWaitingForSecond();
    secondServes();
    if (event.kind == ActiveWindowEvent::Kind::activated) told(event);
    return;
  }
  if (event.kind == ActiveWindowEvent::Kind::lost) return decideLater(Road::second);
  told(event);
}

void FallbackActiveWindowSource::told(const ActiveWindowEvent& event) {
  if (event.kind != ActiveWindowEvent::Kind::activated) return back();
  noRoad_ = false;
  tracker_.relay(event);
}

void FallbackActiveWindowSource::back() {
  noRoad_ = false;
  // Each road taken up is worth asking, also when the one before never said it was lost.
  tracker_.relay(ActiveWindowEvent{ActiveWindowEvent::Kind::restored, {}});
}

void FallbackActiveWindowSource::decideLater(Road lost) {
  loop_.post([self = self_, lost, run = run_] {
    FallbackActiveWindowSource* source = *self;
    if (source == nullptr || source->run_ != run || source->road_ != lost || source->observers_.empty()) return;
    if (lost == Road::first)
      source->firstLost();
    else
      source->secondLost();
  });
}

void FallbackActiveWindowSource::firstLost() {
  // Back meanwhile: its return has been told.
  if (first_.accessibilityTrusted()) return;
  if (second_ != nullptr) {
    // Let go first: what it holds of the desktop may be what brings the connection down.
    firstObservation_.cancel();
    road_ = Road::second;
    observeSecond();
    if (second_->accessibilityTrusted()) return secondServes();
    waitingForSecond_ = true;
    secondDeadline_ = loop_.after(kSecondAnswerSeconds, [self = self_, run = run_] {
      FallbackActiveWindowSource* source = *self;
      if (source == nullptr || source->run_ != run || !source->waitingForSecond_) return;
      source->secondDeadline_ = TimerHandle();
      source->secondUnable();
    });
    return;
  }
  noRoadLeft();
}

void FallbackActiveWindowSource::secondServes() {
  saidNoRoad_ = false;
  logger_.notice("The active window is followed through " + names_.second + ", since " + names_.first +
                 " cannot be read");
  back();
}

void FallbackActiveWindowSource::secondUnable() {
  stopWaitingForSecond();
  secondObservation_.cancel();
  road_ = Road::first;
  observeFirst();
  // It came back while the second was tried.
  if (first_.accessibilityTrusted()) return back();
  noRoadLeft();
}

void FallbackActiveWindowSource::stopWaitingForSecond() {
  waitingForSecond_ = false;
  if (secondDeadline_) loop_.cancel(std::exchange(secondDeadline_, TimerHandle()));
}

void FallbackActiveWindowSource::secondLost() {
  stopWaitingForSecond();
  secondObservation_.cancel();
  road_ = Road::first;
  observeFirst();
  if (first_.accessibilityTrusted()) {
    logger_.notice("The active window is followed through " + names_.first + " again, since " + names_.second +
                   " was lost");
    return back();
  }
  noRoadLeft();
}

void FallbackActiveWindowSource::noRoadLeft() {
  if (!saidNoRoad_)
    logger_.notice(second_ != nullptr ? "Neither " + names_.first + " nor " + names_.second +
                                            " tells the active window; it is unknown until one of them does"
                                      : names_.first + " tells no active window; it is unknown until it does");
  saidNoRoad_ = true;
  const bool news = !noRoad_;
  noRoad_ = true;
  if (news) tracker_.relay(ActiveWindowEvent{ActiveWindowEvent::Kind::lost, {}});
}

std::optional<ActiveWindow> FallbackActiveWindowSource::activeWindow() {
  return road_ == Road::second ? second_->activeWindow() : first_.activeWindow();
}

bool FallbackActiveWindowSource::accessibilityTrusted() {
  return road_ == Road::second ? second_->accessibilityTrusted() : first_.accessibilityTrusted();
}

TrustRemedy FallbackActiveWindowSource::trustRemedy() const {
  TrustRemedy remedy = first_.trustRemedy();
  remedy.stoppedTelling = noRoad_;
  if (idleTimeSeen_) remedy.idleTimeSeen = idleTimeSeen_();
  return remedy;
}

}  // namespace lanternmoss
