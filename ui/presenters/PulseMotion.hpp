#pragma once

// The breakdown bar's pulse over time: its level from 0 (at rest) to 1 (at its peak), breathing
// up and down in ease-in-out halves of 1.7 s for as long as it pulses, and settling to rest in
// an ease-out of 0.24 s when it stops. A drawing that shows the level in a number of steps asks
// for the next moment its step changes, so that a frame comes only when the picture changes.
// Plain arithmetic over the seconds of any steady clock.

#include <optional>

namespace lanternmoss {

class PulseMotion {
 public:
  static constexpr double kHalfPeriod = 1.7;
  static constexpr double kSettleSeconds = 0.24;

  // Breathes from rest, beginning at `now`.
  void breathe(double now);
  // Settles to rest from wherever it is at `now`.
  void settle(double now);
  // Stands still at the level (motion reduced: the pulse shows its phase without moving).
  void stand(double level);

  double level(double now) const;
  bool isBreathing() const { return phase_ == Phase::breathing; }
  // The level shown in `steps` steps: the nearest step.
  static int stepOf(double level, int steps);
  // The first moment after `now` at which the level shown in `steps` steps is another step;
  // none when it stays where it is from `now` on.
  std::optional<double> nextStepChange(double now, int steps) const;

 private:
  enum class Phase { standing, breathing, settling };

  Phase phase_ = Phase::standing;
  double since_ = 0;
  double from_ = 0;
};

}  // namespace lanternmoss
