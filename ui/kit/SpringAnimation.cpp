#include "ui/kit/SpringAnimation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string_view>

namespace lanternmoss {

namespace {

std::optional<bool>& reducedOverride() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

SpringAnimation::SpringAnimation(double response, double dampingFraction, QObject* parent)
    : QVariantAnimation(parent), response_(std::max(response, 0.01)), damping_(std::max(dampingFraction, 0.01)) {
  setEasingCurve(QEasingCurve::Linear);
  setDuration(isMotionReduced() ? 0 : static_cast<int>(std::lround(settlingTime(response_, damping_) * 1000.0)));
}

double SpringAnimation::position(double seconds, double response, double dampingFraction) {
  if (seconds <= 0) return 0;
  const double omega = 2 * std::numbers::pi / response;
  const double zeta = dampingFraction;
  if (zeta < 1) {
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * seconds) *
                   (std::cos(damped * seconds) + (zeta * omega / damped) * std::sin(damped * seconds));
  }
  // Critically damped (and heavier springs treated alike).
  return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
}

double SpringAnimation::settlingTime(double response, double dampingFraction) {
  const double omega = 2 * std::numbers::pi / response;
  const double rate = std::min(dampingFraction, 1.0) * omega;
  // e^(-rate t) bounds the distance to the end; with the critical spring's linear factor a
  // little more time is needed, which the factor 1.5 covers.
  return std::clamp(1.5 * std::log(1000.0) / rate, 0.05, 5.0);
}

bool SpringAnimation::isMotionReduced() {
  if (reducedOverride()) return *reducedOverride();
  const char* value = std::getenv("LANTERNMOSS_REDUCE_MOTION");
  return value && std::string_view(value) == "1";
}

void SpringAnimation::setMotionReduced(bool reduced) { reducedOverride() = reduced; }

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
  if (progress >= 1) return to;
  const double seconds = progress * duration() / 1000.0;
  return QVariantAnimation::interpolated(from, to, position(seconds, response_, damping_));
}

}  // namespace lanternmoss
