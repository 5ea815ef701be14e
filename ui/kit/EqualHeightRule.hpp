#pragma once

// The equal height of the cards of one grid: every card is given the tallest card's natural
// height. A new tallest height replaces the kept one only when it differs by more than half a
// point, so sub-point jitter never redraws the grid; a new width starts over, since the
// natural heights were measured for the old one. Until the first report the height is 0,
// which leaves every card its own height.

namespace lanternmoss {

class EqualHeightRule {
 public:
  static constexpr double kThreshold = 0.5;

  // The tallest natural height measured at `width`; true when the kept height changed.
  bool report(double tallest, double width);
  double height() const { return height_; }
  // Forgets the kept height (a grid made anew).
  void reset();

 private:
  double height_ = 0;
  double width_ = -1;
};

}  // namespace lanternmoss
