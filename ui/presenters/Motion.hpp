#pragma once

// How a value moves to a new target: at once, along the platform's standard ease-out or
// ease-in-out curve over a duration, or along a damped spring (response in seconds, damping
// fraction) that overshoots a little when underdamped. Plain arithmetic, so the screens' timing
// can be checked at any moment without waiting.

namespace lanternmoss {

enum class MotionCurve { none, easeOut, easeInOut, spring };

struct Motion {
  MotionCurve curve = MotionCurve::none;
  // The duration of an ease, the response of a spring.
  double seconds = 0;
  double dampingFraction = 0;

  static constexpr Motion spring(double response, double dampingFraction) {
    return {MotionCurve::spring, response, dampingFraction};
  }
  static constexpr Motion easeOut(double seconds) { return {MotionCurve::easeOut, seconds, 0}; }
  static constexpr Motion easeInOut(double seconds) { return {MotionCurve::easeInOut, seconds, 0}; }

  bool isInstant() const;
  // How long the value moves: an ease's duration, the time a spring takes to stay within a
  // thousandth of its end; 0 for none.
  double duration() const;
  // The way from the start (0) to the end (1) covered `elapsed` seconds after the start; exactly
  // 1 from duration() on.
  double progress(double elapsed) const;

  // A spring's position from 0 towards 1, `seconds` after it was let go.
  static double springPosition(double seconds, double response, double dampingFraction);
  static double springSettlingTime(double response, double dampingFraction);

  bool operator==(const Motion&) const = default;
};

}  // namespace lanternmoss
