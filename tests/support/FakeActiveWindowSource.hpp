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
  // Changes the active window without an activation (a retitle, a window closing). While the
  // desktop is lost it is not told until restored, as no source tells what it cannot see.
  void setActiveWindow(std::optional<ActiveWindow> window) { active_ = std::move(window); }
  void setTrusted(bool trusted) { trusted_ = trusted; }
  void setTrustRemedy(TrustRemedy remedy) { remedy_ = remedy; }
  // The desktop stops telling (its connection, window manager, extension or script is gone):
  // nothing is active and nothing trusted, and the observers hear of the loss.
  void lose();
  // It tells again, with `window` in front: announced as restored, after an activation of the
  // window when `withActivation` (as the sources that learn the window from a report do).
  void restore(const ActiveWindow& window, bool withActivation);

  Subscription observe(EventHandler handler) override { return observers_.add(std::move(handler)); }
  std::optional<ActiveWindow> activeWindow() override;
  bool accessibilityTrusted() override { return trusted_; }
  TrustRemedy trustRemedy() const override { return remedy_; }

  std::size_t observerCount() const { return observers_.size(); }
  // How often activeWindow() was asked.
  std::size_t reads() const { return reads_; }

 private:
  std::optional<ActiveWindow> active_;
  bool lost_ = false;
  bool trusted_ = true;
  TrustRemedy remedy_{};
  std::size_t reads_ = 0;
  ObserverList<const ActiveWindowEvent&> observers_;
};

}  // namespace lanternmoss::test
