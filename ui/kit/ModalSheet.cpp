#include "ui/kit/ModalSheet.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SheetFooterBar.hpp"

namespace lanternmoss {

ModalSheet::ModalSheet(QSize size, QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setFixedSize(size);
  setAttribute(Qt::WA_TranslucentBackground);
  // Takes the keyboard when presented, so that Escape and Return reach it.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  scrollArea_ = new QScrollArea(this);
  scrollArea_->setObjectName("sheetScrollArea");
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  scrollArea_->viewport()->setAutoFillBackground(false);
  // The scroll bar starts below the sheet's rounded top corner instead of squaring it off.
  auto* cornerGap = new QWidget;
  cornerGap->setObjectName("sheetScrollBarCornerGap");
  cornerGap->setFixedHeight(static_cast<int>(kCornerRadius));
  scrollArea_->addScrollBarWidget(cornerGap, Qt::AlignTop);
  auto* content = new QWidget;
  content->setObjectName("sheetContent");
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(kContentPadding, kContentPadding, kContentPadding, kContentPadding);
  outer->setSpacing(0);
  sections_ = new QVBoxLayout;
  sections_->setContentsMargins(0, 0, 0, 0);
  sections_->setSpacing(kSectionSpacing);
  outer->addLayout(sections_);
  outer->addStretch(1);
  scrollArea_->setWidget(content);
  // The sheet's own rounded background shows through (setWidget turns the fill on).
  content->setAutoFillBackground(false);
  column->addWidget(scrollArea_, 1);

  footer_ = new SheetFooterBar(this);
  footer_->setBottomCornerRadius(kCornerRadius);
  column->addWidget(footer_);
}

void ModalSheet::keyPressEvent(QKeyEvent* event) {
  if (footer_->answerKey(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ModalSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, Palette::color(NamedColor::windowBackground, appearance_),
                      dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 38));
}

}  // namespace lanternmoss
