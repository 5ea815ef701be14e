#include "ui/kit/GoalSuggestionChip.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

GoalSuggestionChip::GoalSuggestionChip(const QString& title, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, FocusRing::kCapsule);
  setFont(Typography::font(TextStyle::subheadline, FontWeight::medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GoalSuggestionChip::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

QSize GoalSuggestionChip::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding, metrics.height() + 2 * kVerticalPadding};
}

void GoalSuggestionChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, Palette::color(NamedColor::accent, appearance_, highlighted_ ? 0.2 : 0.08));
  painter.setPen(Palette::color(NamedColor::primary, appearance_));
  painter.setFont(font());
  painter.drawText(bounds, Qt::AlignCenter, text());
}

}  // namespace lanternmoss
