#pragma once

// A value of a few numbers (an opacity, a colour's channels, a transition's progress) that
// moves to each new target along a Motion, a frame at a time on the main loop and by the clock
// it is given, so tests move it by turning a manual loop. A new target while it moves starts
// from where the value is, so nothing jumps. The frame timer runs only while the value moves:
// at rest it costs nothing.

#include <functional>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/MainLoop.hpp"
#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

class AnimatedValue {
 public:
  using Components = std::vector<double>;

  static constexpr double kFrameInterval = 1.0 / 60;

  // `changed` runs after every change of the value: each frame, each jump.
  AnimatedValue(MainLoop& loop, const Clock& clock, Components initial, std::function<void()> changed = {});
  ~AnimatedValue();
  AnimatedValue(const AnimatedValue&) = delete;
  AnimatedValue& operator=(const AnimatedValue&) = delete;

  // Moves to `target` along `motion` from the value it has now; an instant motion jumps.
  // A target equal to the one it is already going to leaves the motion alone.
  void animateTo(Components target, Motion motion);
  // Starts a way from `from` (where the value is put first, without a change of its own being
  // told) to `target`, even when it was already going there.
  void animate(Components from, Components target, Motion motion);
  // Jumps to `target` and stops.
  void jumpTo(Components target);
  // Ends the motion where it was going; no frame comes afterwards.
  void finish();

  const Components& value() const { return value_; }
  double scalar() const { return value_.empty() ? 0 : value_.front(); }
  const Components& target() const { return to_; }
  bool isMoving() const { return moving_; }
  // Where the motion is between its start and its end (1 at rest).
  double progress() const { return progress_; }

 private:
  void frame();
  void stopTimer();
  void notify() const;

  MainLoop& loop_;
  const Clock& clock_;
  std::function<void()> changed_;
  Components value_;
  Components from_;
  Components to_;
  Motion motion_;
  Date startedAt_ = 0;
  double progress_ = 1;
  bool moving_ = false;
  TimerHandle timer_{};
};

}  // namespace lanternmoss
