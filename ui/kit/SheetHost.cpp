#include "ui/kit/SheetHost.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

SheetHost::SheetHost(QWidget* parent) : QWidget(parent) {
  setObjectName("sheetHost");
  setFocusPolicy(Qt::StrongFocus);
  parent->installEventFilter(this);
  hide();
}

void SheetHost::present(QWidget* content, Behaviour behaviour) {
  dismiss();
  content_ = content;
  behaviour_ = std::move(behaviour);
  content->setParent(this);
  content->installEventFilter(this);
  content->adjustSize();
  place();
  content->show();
  show();
  raise();
  // A sheet that takes the keyboard gets it (the keys it leaves come here); else the host.
  if (content->focusPolicy() & Qt::TabFocus)
    content->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void SheetHost::dismiss() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = nullptr;
  behaviour_ = {};
  hide();
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // A sheet whose content grew or shrank is sized and centred again.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    content_->adjustSize();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void SheetHost::place() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  if (!content_) return;
  const QSize size = content_->size().boundedTo(this->size());
  content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void SheetHost::setBackdropCornerRadius(double radius) {
  backdropCornerRadius_ = radius;
  update();
}

void SheetHost::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor dim(0, 0, 0, 64);
  if (backdropCornerRadius_ <= 0) {
    painter.fillRect(rect(), dim);
    return;
  }
  // The same outline as the sheet below it, so no dimmed corner shows outside it.
  paintRoundedSurface(painter, QRectF(rect()), backdropCornerRadius_, dim);
}

void SheetHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (behaviour_.onEscape) behaviour_.onEscape();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (behaviour_.onReturn) behaviour_.onReturn();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SheetHost::mousePressEvent(QMouseEvent* event) {
  if (content_ && !content_->geometry().contains(event->position().toPoint()) && behaviour_.onEscape)
    behaviour_.onEscape();
}

}  // namespace lanternmoss
