#pragma once

#include <cstddef>
#include <optional>

#include "platform/ActiveWindowSource.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss::test {

// A desktop whose active window a test sets. Activations reach the observers at once,
// as the desktop's event would on the main loop.
class FakeActiveWindowSource final : public ActiveWindowSource {
 public:
  // Makes the window active and announces the activation.
  void activate(const ActiveWindow& window);
  // Changes the active window without an activation (a retitle, a window closing).
  void setActiveWindow(std::optional<ActiveWindow> window) { active_ = std::move(window); }
  void setTrusted(bool trusted) { trusted_ = trusted; }
  void setTrustRemedy(TrustRemedy remedy) { remedy_ = remedy; }

  Subscription observeActivation(ActivationHandler handler) override { return observers_.add(std::move(handler)); }
  std::optional<ActiveWindow> activeWindow() override;
  bool accessibilityTrusted() override { return trusted_; }
  TrustRemedy trustRemedy() const override { return remedy_; }

  std::size_t observerCount() const { return observers_.size(); }
  // How often activeWindow() was asked.
  std::size_t reads() const { return reads_; }

 private:
  std::optional<ActiveWindow> active_;
  bool trusted_ = true;
  TrustRemedy remedy_{};
  std::size_t reads_ = 0;
  ObserverList<const ActiveWindow&> observers_;
};

}  // namespace lanternmoss::test
