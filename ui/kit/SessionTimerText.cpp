#include "ui/kit/SessionTimerText.hpp"

#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SessionTimerText::SessionTimerText(QWidget* parent) : OneLineLabel(parent) {
  setObjectName("sessionTimerText");
  setTextFormat(Qt::PlainText);
  setFont(Typography::monospacedDigits(TextStyle::headline, FontWeight::bold));
  setLabelColor(*this, Palette::color(NamedColor::primary));
}

void SessionTimerText::setMinimumTextWidth(int width) {
  minimumTextWidth_ = width;
  setTickingText(*this, text(), QSize(minimumTextWidth_, 0));
}

bool SessionTimerText::setTimerText(const std::string& text) {
  return setTickingText(*this, QString::fromStdString(text), QSize(minimumTextWidth_, 0));
}

}  // namespace lanternmoss
