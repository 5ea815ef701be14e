#include "ui/kit/SheetHost.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

SheetHost::SheetHost(QWidget* parent) : QWidget(parent) {
  setObjectName("sheetHost");
  accessibility::install();
  FocusRing::install();
  parent->installEventFilter(this);
  hide();
}

namespace {

constexpr const char* kFirstFocusProperty = "lanternmossSheetFirstFocus";

// A control Tab may stop on.
bool takesTabFocus(const QWidget& widget) {
  return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

}  // namespace

void SheetHost::present(QWidget* content, Behaviour behaviour) {
  if (!content_) {
    QWidget* focused = QApplication::focusWidget();
    opener_ = focused && focused->window() == window() && !isAncestorOf(focused) ? focused : nullptr;
  }
  removeSheet();
  content_ = content;
  behaviour_ = std::move(behaviour);
  content->setParent(this);
  content->installEventFilter(this);
  content->adjustSize();
  accessibility::nameScrollAreas(*content, content->accessibleName());
  place();
  content->show();
  show();
  raise();
  // The sheet's first control gets the keyboard when it names one; otherwise the sheet does (the
  // keys it leaves come here), also one that Tab does not stop on: the dialog itself is then
  // where a screen reader starts reading, and Tab goes on to its controls.
  auto* first = qobject_cast<QWidget*>(content->property(kFirstFocusProperty).value<QObject*>());
  if (first && content->isAncestorOf(first) && first->isVisible() && first->isEnabled()) {
    first->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!(content->focusPolicy() & Qt::TabFocus)) content->setFocusPolicy(Qt::ClickFocus);
  content->setFocus(Qt::OtherFocusReason);
}

void SheetHost::setFirstFocus(QWidget& sheet, QWidget& control) {
  sheet.setProperty(kFirstFocusProperty, QVariant::fromValue<QObject*>(&control));
}

void SheetHost::dismiss() {
  const bool showed = content_ != nullptr;
  removeSheet();
  QWidget* opener = opener_.data();
  opener_ = nullptr;
  if (showed && opener && opener->isVisible() && opener->isEnabled()) opener->setFocus(Qt::OtherFocusReason);
}

void SheetHost::removeSheet() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = nullptr;
  behaviour_ = {};
  hide();
}

bool SheetHost::focusNextPrevChild(bool next) {
  if (!content_) return QWidget::focusNextPrevChild(next);
  // Round the sheet's own controls in the window's focus order, whatever had the focus.
  QWidget* start = QApplication::focusWidget();
  if (!start || !(start == this || isAncestorOf(start))) start = content_;
  for (QWidget* candidate = start;;) {
    candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (!candidate || candidate == start) break;
    if (candidate == content_ || !content_->isAncestorOf(candidate) || !takesTabFocus(*candidate)) continue;
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* around = candidate->parentWidget(); around && around != this; around = around->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(around)) area->ensureWidgetVisible(candidate);
    return true;
  }
  // A sheet without controls keeps the focus where it is.
  return true;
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
