#include "ui/kit/Label.hpp"

#include <QFontMetrics>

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
  // The text's own extent, as a plain label measures it: its size hint would never fall below
  // the size fixed before.
  label.ensurePolished();
  const QRect drawn =
      QFontMetrics(label.font()).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text);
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
