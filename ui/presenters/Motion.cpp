#include "ui/presenters/Motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lanternmoss {

namespace {

// A cubic Bézier timing curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2),
// as the platform's standard eases are defined: solves x(t) = x for t, then returns y(t).
double bezier(double x, double x1, double y1, double x2, double y2) {
  const auto at = [](double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  // x(t) rises monotonically for control x values in [0, 1], so bisection always finds it.
  double low = 0;
  double high = 1;
  double t = x;
  for (int i = 0; i < 40; ++i) {
    t = (low + high) / 2;
    if (at(t, x1, x2) < x)
      low = t;
    else
      high = t;
  }
  return at(t, y1, y2);
}

}  // namespace

bool Motion::isInstant() const { return curve == MotionCurve::none || duration() <= 0; }

double Motion::duration() const {
  switch (curve) {
    case MotionCurve::none:
      return 0;
    case MotionCurve::easeOut:
    case MotionCurve::easeInOut:
      return std::max(seconds, 0.0);
    case MotionCurve::spring:
      return springSettlingTime(seconds, dampingFraction);
  }
  return 0;
}

double Motion::progress(double elapsed) const {
  const double total = duration();
  if (elapsed >= total) return 1;
  if (elapsed <= 0) return 0;
  switch (curve) {
    case MotionCurve::none:
      return 1;
    case MotionCurve::easeOut:
      return bezier(elapsed / total, 0, 0, 0.58, 1);
    case MotionCurve::easeInOut:
      return bezier(elapsed / total, 0.42, 0, 0.58, 1);
    case MotionCurve::spring:
      return springPosition(elapsed, seconds, dampingFraction);
  }
  return 1;
}

double Motion::springPosition(double seconds, double response, double dampingFraction) {
  if (seconds <= 0) return 0;
  response = std::max(response, 0.01);
  const double omega = 2 * std::numbers::pi / response;
  const double zeta = std::max(dampingFraction, 0.01);
  if (zeta < 1) {
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * seconds) *
                   (std::cos(damped * seconds) + (zeta * omega / damped) * std::sin(damped * seconds));
  }
  // Critically damped (and heavier springs treated alike).
  return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
}

double Motion::springSettlingTime(double response, double dampingFraction) {
  const double omega = 2 * std::numbers::pi / std::max(response, 0.01);
  const double rate = std::min(std::max(dampingFraction, 0.01), 1.0) * omega;
  // e^(-rate t) bounds the distance to the end; with the critical spring's linear factor a
  // little more time is needed, which the factor 1.5 covers.
  return std::clamp(1.5 * std::log(1000.0) / rate, 0.05, 5.0);
}

}  // namespace lanternmoss
