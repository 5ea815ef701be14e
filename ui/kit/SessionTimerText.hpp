#pragma once

// An elapsed session time, already formatted by the caller, in the headline style with digits
// of one width so the text keeps its width while it ticks. No colour, width or line limit of
// its own: the caller frames it.

#include <string>

#include "ui/kit/Label.hpp"

namespace lanternmoss {

class SessionTimerText : public OneLineLabel {
  Q_OBJECT

 public:
  explicit SessionTimerText(QWidget* parent = nullptr);

  // A new text lays the window out again only when it needs another size; returns whether it did.
  bool setTimerText(const std::string& text);
  // The width it keeps at least, whatever its text.
  void setMinimumTextWidth(int width);

 private:
  int minimumTextWidth_ = 0;
};

}  // namespace lanternmoss
