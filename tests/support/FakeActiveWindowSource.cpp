#include "tests/support/FakeActiveWindowSource.hpp"

namespace lanternmoss::test {

void FakeActiveWindowSource::activate(const ActiveWindow& window) {
  active_ = window;
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, window});
}

void FakeActiveWindowSource::lose() {
  active_.reset();
  trusted_ = false;
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::lost, {}});
}

void FakeActiveWindowSource::restore(const ActiveWindow& window, bool withActivation) {
  active_ = window;
  trusted_ = true;
  if (withActivation) observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, window});
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::restored, {}});
}

std::optional<ActiveWindow> FakeActiveWindowSource::activeWindow() {
  ++reads_;
  return active_;
}

}  // namespace lanternmoss::test
