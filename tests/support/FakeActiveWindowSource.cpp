#include "tests/support/FakeActiveWindowSource.hpp"

namespace lanternmoss::test {

void FakeActiveWindowSource::activate(const ActiveWindow& window) {
  active_ = window;
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, window});
}

void FakeActiveWindowSource::lose() {
  active_.reset();
  lost_ = true;
  trusted_ = false;
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::lost, {}});
}

void FakeActiveWindowSource::restore(const ActiveWindow& window, bool withActivation) {
  active_ = window;
  lost_ = false;
  trusted_ = true;
  if (withActivation) observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, window});
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::restored, {}});
}

std::optional<ActiveWindow> FakeActiveWindowSource::activeWindow() {
  ++reads_;
  if (lost_) return std::nullopt;
  return active_;
}

}  // namespace lanternmoss::test
