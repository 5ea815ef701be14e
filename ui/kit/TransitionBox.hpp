#pragma once

// A place that shows one content at a time and changes it with a transition: the old content
// leaves (fading, shrinking towards its top, as its transition says) while the new one enters
// (fading in, growing from its top or moving in from above), and the box's height follows from
// the old content's to the new one's, all along one motion on the main loop. What leaves is a
// picture of the old content, which itself is hidden (or deleted) at once, so it takes no input
// and is no longer there for accessibility. A new content in the middle of a change starts from
// what is on screen, so nothing jumps. At rest the content carries no effect and no timer runs.
// A content must not carry a graphics effect of its own.

#include <QWidget>
#include <memory>

#include "ui/presenters/AnimatedValue.hpp"

namespace lanternmoss {

class TransitionLayout;

// How a content looks at the far end of its entrance or exit; it is drawn as it is at the near end.
struct ContentTransition {
  double opacity = 0;
  // Scaled about the middle of its top edge.
  double scale = 1;
  // Moved up by this share of its own height.
  double raise = 0;

  static constexpr ContentTransition fade() { return {}; }
  static constexpr ContentTransition fadeAndScale(double scale) { return {0, scale, 0}; }
  static constexpr ContentTransition fadeFromTop() { return {0, 1, 1}; }

  bool operator==(const ContentTransition&) const = default;
};

class TransitionBox : public QWidget {
 public:
  enum class Departure { hide, destroy };

  TransitionBox(MainLoop& loop, const Clock& clock, QWidget* parent = nullptr);
  ~TransitionBox() override;

  // Shows `content` (the box's child from now on) by `enter`, while the content shown so far
  // leaves by the exit it was shown with. `exit` is how `content` will leave in its turn, and
  // `departure` whether it is then hidden or deleted. An instant motion, reduced motion or a box
  // not on screen swaps at once.
  void show(QWidget* content, ContentTransition enter, ContentTransition exit, Motion motion,
            Departure departure = Departure::hide);
  // Ends a change at once, as if its time had passed.
  void finish();

  QWidget* content() const;
  bool isChanging() const { return progress_.isMoving(); }
  // How far the change has come, from 0 to 1 (1 at rest).
  double progress() const { return progress_.scalar(); }
  // The pictures of contents still leaving.
  int leavingCount() const;
  // How a content of the box (or the picture of one leaving) is drawn now; as it is ({1, 1, 0})
  // at rest.
  ContentTransition lookOf(const QWidget* content) const;

 private:
  void advance();

  TransitionLayout* layout_ = nullptr;
  AnimatedValue progress_;
};

}  // namespace lanternmoss
