#include "ui/kit/SpringAnimation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace lanternmoss {

namespace {

std::optional<bool>& reducedOverride() {
  static std::optional<bool> value;
  return value;
}

bool& desktopReduced() {
  static bool value = false;
  return value;
}

}  // namespace

SpringAnimation::SpringAnimation(double response, double dampingFraction, QObject* parent)
    : QVariantAnimation(parent), response_(std::max(response, 0.01)), damping_(std::max(dampingFraction, 0.01)) {
  setEasingCurve(QEasingCurve::Linear);
  setDuration(isMotionReduced() ? 0 : static_cast<int>(std::lround(settlingTime(response_, damping_) * 1000.0)));
}

double SpringAnimation::position(double seconds, double response, double dampingFraction) {
  return Motion::springPosition(seconds, response, dampingFraction);
}

double SpringAnimation::settlingTime(double response, double dampingFraction) {
  return Motion::springSettlingTime(response, dampingFraction);
}

bool SpringAnimation::isMotionReduced() {
  // The desktop's wish holds whatever else says otherwise.
  if (desktopReduced()) return true;
  if (reducedOverride()) return *reducedOverride();
  const char* value = std::getenv("LANTERNMOSS_REDUCE_MOTION");
  return value && std::string_view(value) == "1";
}

void SpringAnimation::setMotionReduced(bool reduced) { reducedOverride() = reduced; }

bool SpringAnimation::isDesktopMotionReduced() { return desktopReduced(); }

void SpringAnimation::setDesktopMotionReduced(bool reduced) { desktopReduced() = reduced; }

Motion SpringAnimation::unlessReduced(Motion motion) { return isMotionReduced() ? Motion{} : motion; }

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
  if (progress >= 1) return to;
  const double seconds = progress * duration() / 1000.0;
  return QVariantAnimation::interpolated(from, to, position(seconds, response_, damping_));
}

}  // namespace lanternmoss
