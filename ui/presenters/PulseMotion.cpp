#include "ui/presenters/PulseMotion.hpp"

#include <algorithm>
#include <cmath>

#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

void PulseMotion::breathe(double now) {
  phase_ = Phase::breathing;
  since_ = now;
}

void PulseMotion::settle(double now) {
  from_ = level(now);
  phase_ = Phase::settling;
  since_ = now;
}

void PulseMotion::stand(double level) {
  phase_ = Phase::standing;
  from_ = std::clamp(level, 0.0, 1.0);
}

double PulseMotion::level(double now) const {
  const double elapsed = std::max(0.0, now - since_);
  switch (phase_) {
    case Phase::standing:
      return from_;
    case Phase::breathing: {
      const double phase = std::fmod(elapsed, 2 * kHalfPeriod);
      const double way = Motion::easeInOut(kHalfPeriod).progress(phase < kHalfPeriod ? phase : phase - kHalfPeriod);
      return phase < kHalfPeriod ? way : 1 - way;
    }
    case Phase::settling:
      return from_ * (1 - Motion::easeOut(kSettleSeconds).progress(elapsed));
  }
  return from_;
}

int PulseMotion::stepOf(double level, int steps) {
  return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * steps));
}

std::optional<double> PulseMotion::nextStepChange(double now, int steps) const {
  if (phase_ == Phase::standing) return std::nullopt;
  const int shown = stepOf(level(now), steps);
  // The level moves one way between turns: the end of each half while breathing, the end of
  // the ease while settling. Within such a stretch the change is found by halving.
  const double elapsed = std::max(0.0, now - since_);
  double start = now;
  for (int stretch = 0; stretch < 3; ++stretch) {
    double end = 0;
    if (phase_ == Phase::breathing) {
      end = since_ + (std::floor(elapsed / kHalfPeriod) + 1 + stretch) * kHalfPeriod;
    } else {
      end = since_ + kSettleSeconds;
      if (start >= end) return std::nullopt;
    }
    if (stepOf(level(end), steps) != shown) {
      double low = start;
      double high = end;
      while (high - low > 1e-4) {
        const double middle = (low + high) / 2;
        if (stepOf(level(middle), steps) != shown)
          high = middle;
        else
          low = middle;
      }
      return high;
    }
    if (phase_ == Phase::settling) return std::nullopt;
    start = end;
  }
  return std::nullopt;
}

}  // namespace lanternmoss
