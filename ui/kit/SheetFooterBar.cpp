#include "ui/kit/SheetFooterBar.hpp"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/BorderedButton.hpp"

namespace lanternmoss {

SheetFooterBar::SheetFooterBar(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setObjectName("sheetFooterBar");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
  row_->setSpacing(kSpacing);
  row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const bool dark = appearance_ == Appearance::dark;
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(Palette::color(NamedColor::black, appearance_, dark ? 0.24 : 0.06));
  shadow->setBlurRadius(dark ? 18 : 10);
  shadow->setOffset(0, dark ? -4 : -2);
  setGraphicsEffect(shadow);
}

void SheetFooterBar::addCancelAndConfirm(const QString& cancelTitle, const QString& confirmTitle) {
  BorderedButton::Look plain;
  plain.verticalPadding = 6;
  BorderedButton::Look prominent = plain;
  prominent.prominent = true;
  auto* cancel = new BorderedButton(cancelTitle, plain, this);
  auto* confirm = new BorderedButton(confirmTitle, prominent, this);
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(cancel), static_cast<QAbstractButton*>(confirm)})
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row_->addWidget(cancel);
  row_->addStretch(1);
  row_->addWidget(confirm);
  cancel_ = cancel;
  confirm_ = confirm;
}

bool SheetFooterBar::answerKey(const QKeyEvent& event) {
  QAbstractButton* button = nullptr;
  if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) button = cancel_;
  const bool isReturn = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  if (isReturn && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) button = confirm_;
  if (!button || !button->isEnabled() || !button->isVisible()) return false;
  button->click();
  return true;
}

void SheetFooterBar::setBottomCornerRadius(double radius) {
  bottomCornerRadius_ = radius;
  update();
}

void SheetFooterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  // Square at the top, where the content meets it; rounded below like the sheet.
  const double r = bottomCornerRadius_;
  QPainterPath shape;
  shape.moveTo(0, 0);
  shape.lineTo(width(), 0);
  shape.lineTo(width(), height() - r);
  shape.arcTo(QRectF(width() - 2 * r, height() - 2 * r, 2 * r, 2 * r), 0, -90);
  shape.lineTo(r, height());
  shape.arcTo(QRectF(0, height() - 2 * r, 2 * r, 2 * r), -90, -90);
  shape.closeSubpath();
  if (dark) {
    painter.fillPath(shape, Palette::color(NamedColor::controlBackground, appearance_, 0.88));
    // The ultra-thin material at 0.58: its faint light layer, as the cards draw it.
    painter.fillPath(shape, QColor(255, 255, 255, static_cast<int>(255 * 0.58 * 0.04)));
  } else {
    painter.fillPath(shape, Palette::color(NamedColor::windowBackground, appearance_, 0.96));
  }
  painter.fillRect(QRect(0, 0, width(), 1), dark ? Palette::color(NamedColor::white, appearance_, 0.08)
                                                 : Palette::color(NamedColor::black, appearance_, 0.08));
}

}  // namespace lanternmoss
