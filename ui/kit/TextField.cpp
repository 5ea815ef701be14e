#include "ui/kit/TextField.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

namespace {

constexpr int kHorizontalInset = 8;
constexpr int kVerticalInset = 5;
// QLineEdit's own margin between its contents rectangle and the text.
constexpr int kLineEditTextMargin = 2;

}  // namespace

TextField::TextField(QWidget* parent, Look look) : QLineEdit(parent), look_(look) {
  const Appearance appearance = Palette::appearance();
  setFrame(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // The inside is painted here, within the rounded edge; the line edit draws only the text.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, Palette::color(NamedColor::primary, appearance));
  setPalette(palette);
  if (look_.bordered) setTextMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
}

void TextField::setHint(const QString& hint) {
  if (hint_ == hint) return;
  hint_ = hint;
  update();
}

QColor TextField::edgeColor() const {
  const Appearance appearance = Palette::appearance();
  return hasFocus() ? Palette::color(NamedColor::accent, appearance)
                    : Palette::control(ControlPart::fieldBorder, appearance);
}

void TextField::paintEvent(QPaintEvent* event) {
  const Appearance appearance = Palette::appearance();
  if (look_.bordered) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, Palette::control(ControlPart::fieldBackground, appearance));
  }
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (look_.bordered) {
    const double width = hasFocus() ? 2 : 1;
    const double inset = width / 2;
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(edgeColor(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
  }
  if (text().isEmpty() && !hint_.isEmpty()) {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    area.adjust(kLineEditTextMargin, 0, -kLineEditTextMargin, 0);
    painter.setPen(Palette::color(NamedColor::secondary, appearance));
    painter.setFont(font());
    painter.drawText(area, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                     fontMetrics().elidedText(hint_, Qt::ElideRight, area.width()));
  }
}

}  // namespace lanternmoss
