#include "ui/kit/GoalSuggestionChip.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Accessibility.hpp"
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
  // The goal's own suggestion is told as checked.
  accessibility::setSelected(*this, highlighted);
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
  // The edge stands 3:1 from what is around the chip; the goal's own chip is edged in the accent
  // colour, twice as wide.
  const double edge = highlighted_ ? 2 : 1;
  const QRectF outline = bounds.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
  QPainterPath capsule;
  capsule.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
  painter.fillPath(capsule, Palette::color(NamedColor::accent, appearance_, highlighted_ ? 0.2 : 0.08));
  painter.setPen(QPen(highlighted_ ? Palette::color(NamedColor::accent, appearance_)
                                   : Palette::control(ControlPart::buttonBorder, appearance_),
                      edge));
  painter.drawPath(capsule);
  painter.setPen(Palette::color(NamedColor::primary, appearance_));
  painter.setFont(font());
  painter.drawText(bounds, Qt::AlignCenter, text());
}

}  // namespace lanternmoss
