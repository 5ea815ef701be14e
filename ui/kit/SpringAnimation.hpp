#pragma once

// An animation that follows a damped spring (response in seconds, damping fraction) from
// its start to its end value, overshooting when underdamped. With motion reduced
// (LANTERNMOSS_REDUCE_MOTION=1, the desktop's own setting, or a test) it jumps to the end.

#include <QVariantAnimation>

#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

class SpringAnimation : public QVariantAnimation {
  Q_OBJECT

 public:
  SpringAnimation(double response, double dampingFraction, QObject* parent = nullptr);

  // The spring's position at `seconds`, from 0 at the start towards 1.
  static double position(double seconds, double response, double dampingFraction);
  // How long until the spring stays within a thousandth of its end, in seconds.
  static double settlingTime(double response, double dampingFraction);

  static bool isMotionReduced();
  // Decides for the whole program in place of the variable (a test's choice); the desktop's wish
  // for less motion still holds.
  static void setMotionReduced(bool reduced);
  // The desktop's setting, as the program last read it (AmbientMotion tells the animations).
  static bool isDesktopMotionReduced();
  static void setDesktopMotionReduced(bool reduced);
  // The motion itself, or none while motion is reduced.
  static Motion unlessReduced(Motion motion);

 protected:
  QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

 private:
  double response_;
  double damping_;
};

}  // namespace lanternmoss
