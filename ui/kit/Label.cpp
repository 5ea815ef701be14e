#include "ui/kit/Label.hpp"

#include <QPaintEvent>
#include <QPainter>

#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss {

bool OneLineLabel::paintInFrame(QPainter& painter) {
  if (!PlainLineText::paints(*this)) return false;
  plain_.paint(painter, *this);
  return true;
}

void OneLineLabel::paintEvent(QPaintEvent* event) {
  if (ticks_) {
    tickFrames_.setArea(rect());
    tickFrames_.keepBeneath(event->region());
  }
  if (!PlainLineText::paints(*this)) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  plain_.paint(painter, *this);
}

void OneLineLabel::hideEvent(QHideEvent* event) {
  // What its frames keep is of no use until Qt paints it again.
  tickFrames_.forget();
  QLabel::hideEvent(event);
}

void OneLineLabel::showTick(const QString& text) {
  ticks_ = true;
  if (!isVisible() || testAttribute(Qt::WA_UpdatesDisabled)) {
    setText(text);
    return;
  }
  // The frame draws the new text, or asks Qt to.
  const PlainLineText::Tick tick = plain_.takeTick(*this, text);
  tickFrames_.setArea(rect());
  // Otherwise Qt repaints the whole label, after which the next change can be drawn here.
  if (!tickFrames_.draw(tick.area, tick.shows)) update();
}

QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps) {
  // A wrapping label breaks a word too long for its line rather than widen to it.
  QLabel* label = wraps ? static_cast<QLabel*>(new WrappingLabel(parent)) : new OneLineLabel(parent);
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
