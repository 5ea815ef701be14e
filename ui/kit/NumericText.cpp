#include "ui/kit/NumericText.hpp"

#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "ui/kit/SpringAnimation.hpp"
#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

std::vector<NumericText::Glyph> NumericText::glyphs(const QString& from, const QString& to, double progress) {
  std::vector<Glyph> drawn;
  const int slots = static_cast<int>(std::max(from.size(), to.size()));
  for (int slot = 0; slot < slots; ++slot) {
    const int newIndex = static_cast<int>(to.size()) - 1 - slot;
    const int oldIndex = static_cast<int>(from.size()) - 1 - slot;
    const bool hasNew = newIndex >= 0;
    const bool hasOld = oldIndex >= 0;
    if (hasNew && hasOld && to[newIndex] == from[oldIndex]) {
      drawn.push_back({to[newIndex], false, newIndex, 0, 1});
      continue;
    }
    if (hasNew) drawn.push_back({to[newIndex], false, newIndex, 1 - progress, progress});
    if (hasOld) drawn.push_back({from[oldIndex], true, oldIndex, -progress, 1 - progress});
  }
  return drawn;
}

NumericText::NumericText(QWidget* parent) : QLabel(parent), roll_(new QVariantAnimation(this)) {
  setTextFormat(Qt::PlainText);
  roll_->setStartValue(0.0);
  roll_->setEndValue(1.0);
  roll_->setDuration(kRollMilliseconds);
  connect(roll_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(roll_, &QVariantAnimation::finished, this, [this] {
    from_.clear();
    update();
  });
}

bool NumericText::isRolling() const { return roll_->state() != QAbstractAnimation::Stopped; }

void NumericText::rollFrom(const QString& previous) { shown_ = previous; }

void NumericText::hideEvent(QHideEvent* event) {
  // Shown again, it starts from whatever it says then.
  roll_->stop();
  from_.clear();
  shown_.clear();
  QLabel::hideEvent(event);
}

void NumericText::paintEvent(QPaintEvent* event) {
  const QString current = text();
  if (current != shown_) {
    // A change in the middle of a roll starts from the text it was going to.
    const bool rolls = !shown_.isEmpty() && !SpringAnimation::isMotionReduced();
    from_ = rolls ? shown_ : QString();
    lastRollFrom_ = from_;
    shown_ = current;
    roll_->stop();
    if (rolls) roll_->start();
  }
  if (!isRolling() || from_.isEmpty()) {
    QLabel::paintEvent(event);
    return;
  }
  const double elapsed = roll_->currentTime() / 1000.0;
  const double progress = Motion::easeInOut(kRollMilliseconds / 1000.0).progress(elapsed);
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(rect());
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const QFontMetricsF metrics(font());
  const double newWidth = metrics.horizontalAdvance(current);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QRect placed = QStyle::alignedRect(
      layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()),
      QSize(static_cast<int>(std::ceil(newWidth)), static_cast<int>(std::ceil(metrics.height()))), area);
  // The two texts share their last character's right edge.
  const double newLeft = placed.left();
  const double oldLeft = newLeft + newWidth - metrics.horizontalAdvance(from_);
  const double baseline = placed.top() + metrics.ascent();
  const double line = metrics.height();
  for (const Glyph& glyph : glyphs(from_, current, progress)) {
    const QString& owner = glyph.leaving ? from_ : current;
    const double x = (glyph.leaving ? oldLeft : newLeft) + metrics.horizontalAdvance(owner.left(glyph.index));
    painter.setOpacity(glyph.opacity);
    painter.drawText(QPointF(x, baseline + glyph.lift * line), QString(glyph.character));
  }
}

}  // namespace lanternmoss
