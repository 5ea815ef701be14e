#include "ui/kit/Label.hpp"

#include <QFontMetrics>
#include <algorithm>

#include "ui/kit/Palette.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss {

QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps) {
  // A wrapping label breaks a word too long for its line rather than widen to it.
  QLabel* label = wraps ? new WrappingLabel(parent) : new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  label->setWordWrap(wraps);
  setLabelColor(*label, Palette::color(color));
  return label;
}

void setLabelColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label.setPalette(palette);
}

}  // namespace lanternmoss

namespace lanternmoss {

bool setTickingText(QLabel& label, const QString& text, QSize minimum) {
  if (label.text() != text) label.setText(text);
  // The text's own extent, as a plain label measures it (its size hint would never fall below
  // the size fixed before), and the widest of the text with its digits all one digit: the ink of
  // a digit may reach past its advance, which Qt 6.11 and later count in the extent, so a new
  // last digit would otherwise change the size at nearly every tick.
  label.ensurePolished();
  const QFontMetrics metrics(label.font());
  const auto box = [&](const QString& shown) {
    return metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, shown);
  };
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QRect drawn = box(text);
  if (std::any_of(text.begin(), text.end(), isDigit)) {
    QString shape = text;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
      std::replace_if(shape.begin(), shape.end(), isDigit, QChar(digit));
      drawn |= box(shape);
    }
  }
  const QMargins margins = label.contentsMargins();
  const int margin = 2 * label.margin();
  const QSize needed = QSize(drawn.width() + margin + margins.left() + margins.right(),
                             drawn.height() + margin + margins.top() + margins.bottom())
                           .expandedTo(minimum);
  if (label.minimumSize() == needed && label.maximumSize() == needed) return false;
  label.setFixedSize(needed);
  return true;
}

}  // namespace lanternmoss
