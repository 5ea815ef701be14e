#include "tests/support/FakeActiveWindowSource.hpp"

namespace lanternmoss::test {

void FakeActiveWindowSource::activate(const ActiveWindow& window) {
  active_ = window;
  observers_.notify(window);
}

std::optional<ActiveWindow> FakeActiveWindowSource::activeWindow() {
  ++reads_;
  return active_;
}

}  // namespace lanternmoss::test
