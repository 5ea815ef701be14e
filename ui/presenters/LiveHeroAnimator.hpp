#pragma once

// The live hero's short animations as tasks on the main loop: the tint flash when the state or
// status changes within a session (0.14 s up, 0.55 s down) and the three-second recovery form
// after focus comes back. At most one task of each kind runs: starting one cancels the one
// before, and cancel() (the screen going away) ends both. Each task checks for cancellation
// after every wait, so a cancelled task never changes a value afterwards. Also keeps the pulse
// flag and the last observation key. The values are the model; the widget draws them and
// animates between them as each change says.

#include <functional>
#include <memory>
#include <optional>

#include "platform/MainLoop.hpp"
#include "ui/presenters/HomeStatePresentation.hpp"
#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

enum class HeroAnimatedValue { flashOpacity, recoveryCallout, pulse };

class LiveHeroAnimator {
 public:
  static constexpr double kFlashRise = 0.14;
  static constexpr double kFlashFade = 0.55;
  static constexpr double kFlashOpacityDark = 0.11;
  static constexpr double kFlashOpacityLight = 0.07;
  static constexpr double kRecoverySeconds = 3;
  static constexpr Motion kRecoverySpring = Motion::spring(0.42, 0.86);

  // The presentation of the current moment for a value of the recovery flag.
  using PresentationSource = std::function<HomeStatePresentation(bool showsRecoveryCallout)>;
  using Listener = std::function<void(HeroAnimatedValue value, Motion animation)>;

  LiveHeroAnimator(MainLoop& loop, bool dark, PresentationSource presentation, Listener listener = {});
  // Cancels both tasks.
  ~LiveHeroAnimator();
  LiveHeroAnimator(const LiveHeroAnimator&) = delete;
  LiveHeroAnimator& operator=(const LiveHeroAnimator&) = delete;

  // On appearance and on every change of the key.
  void handleLiveHeroChange(const LiveHeroObservationKey& key);
  // The screen went away: both tasks end; the values keep what they were.
  void cancel();

  bool pulseActive() const { return pulseActive_; }
  const std::optional<LiveHeroObservationKey>& lastObservedKey() const { return lastObservedKey_; }
  double flashOpacity() const { return flashOpacity_; }
  PresentedColor flashTint() const { return flashTint_; }
  bool showsRecoveryCallout() const { return showsRecoveryCallout_; }
  bool hasFlashTask() const { return flashTask_ != nullptr; }
  bool hasRecoveryDismissTask() const { return recoveryDismissTask_ != nullptr; }

 private:
  // One task: its cancellation flag (shared with the waits it scheduled) and its pending wait.
  struct Task {
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    TimerHandle wait;
  };

  void flashTintIfStateChanged(const std::optional<LiveHeroObservationKey>& previous,
                               const LiveHeroObservationKey& current);
  void startTintFlash(PresentedColor tint);
  void showRecoveryCallout();
  void hideRecoveryCallout();
  void cancelTask(std::unique_ptr<Task>& task);
  // Waits on the loop, then runs `then` unless the task was cancelled meanwhile.
  void wait(Task& task, double seconds, std::function<void()> then);
  void setFlashOpacity(double opacity, Motion animation);
  void setRecoveryCallout(bool shows);
  void notify(HeroAnimatedValue value, Motion animation) const;

  MainLoop& loop_;
  bool dark_;
  PresentationSource presentation_;
  Listener listener_;
  bool pulseActive_ = false;
  std::optional<LiveHeroObservationKey> lastObservedKey_;
  double flashOpacity_ = 0;
  PresentedColor flashTint_ = NamedColor::clear;
  std::unique_ptr<Task> flashTask_;
  bool showsRecoveryCallout_ = false;
  std::unique_ptr<Task> recoveryDismissTask_;
};

}  // namespace lanternmoss
