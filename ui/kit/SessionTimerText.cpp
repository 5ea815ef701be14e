#include "ui/kit/SessionTimerText.hpp"

#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SessionTimerText::SessionTimerText(QWidget* parent) : QLabel(parent) {
  setObjectName("sessionTimerText");
  setTextFormat(Qt::PlainText);
  setFont(Typography::monospacedDigits(TextStyle::headline, FontWeight::bold));
  setLabelColor(*this, Palette::color(NamedColor::primary));
}

void SessionTimerText::setTimerText(const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (value != this->text()) setText(value);
}

}  // namespace lanternmoss
