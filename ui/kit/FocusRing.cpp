#include "ui/kit/FocusRing.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace lanternmoss {

namespace {

constexpr const char* kShapeProperty = "lanternmossFocusRingRadius";

// Where the ring lives: the nearest window or scrolled viewport around the control, so it is
// clipped where the control is and drawn over the control's neighbours.
QWidget* hostOf(QWidget& control) {
  for (QWidget* widget = control.parentWidget(); widget; widget = widget->parentWidget()) {
    if (widget->isWindow()) return widget;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
        area && area->viewport() == widget)
      return widget;
  }
  return nullptr;
}

class FocusRingFollower : public QObject {
 public:
  static FocusRingFollower* instance() {
    static QPointer<FocusRingFollower> follower;
    if (!follower && QApplication::instance()) follower = new FocusRingFollower;
    return follower;
  }

  QWidget* ringedControl() const { return ring_ && ring_->isVisible() ? control_.data() : nullptr; }

  void setKeyboardNavigating(bool keyboard) {
    if (keyboard_ == keyboard) return;
    keyboard_ = keyboard;
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        setKeyboardNavigating(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
        setKeyboardNavigating(false);
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
        // The control or a widget around it moved, scrolled, showed or hid.
        if (control_ && watched->isWidgetType() && watched != ring_.data()) {
          auto* widget = static_cast<QWidget*>(watched);
          if (widget == control_ || widget->isAncestorOf(control_)) place();
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  FocusRingFollower() : QObject(QApplication::instance()) {
    QApplication::instance()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      control_ = now;
      place();
    });
    control_ = QApplication::focusWidget();
  }

  void place() {
    QWidget* control = control_.data();
    QWidget* host = control ? hostOf(*control) : nullptr;
    if (!keyboard_ || !control || !host || !control->isVisible() || !FocusRing::isRingedControl(*control)) {
      if (ring_) ring_->hide();
      return;
    }
    if (!ring_) ring_ = new FocusRing(host);
    if (ring_->parentWidget() != host) ring_->setParent(host);
    ring_->setCornerRadius(FocusRing::cornerRadiusOf(*control));
    const int margin = static_cast<int>(std::ceil(FocusRing::kGap + FocusRing::kLineWidth));
    const QRect bounds(control->mapTo(host, QPoint(0, 0)), control->size());
    ring_->setGeometry(bounds.adjusted(-margin, -margin, margin, margin));
    ring_->raise();
    ring_->show();
  }

  QPointer<QWidget> control_;
  QPointer<FocusRing> ring_;
  bool keyboard_ = false;
};

}  // namespace

void FocusRing::install() { FocusRingFollower::instance(); }

QWidget* FocusRing::ringedControl() {
  FocusRingFollower* follower = FocusRingFollower::instance();
  return follower ? follower->ringedControl() : nullptr;
}

void FocusRing::setKeyboardNavigating(bool keyboard) {
  if (FocusRingFollower* follower = FocusRingFollower::instance()) follower->setKeyboardNavigating(keyboard);
}

void FocusRing::setShape(QWidget& control, double cornerRadius) {
  install();
  control.setProperty(kShapeProperty, cornerRadius);
}

bool FocusRing::isRingedControl(const QWidget& control) {
  return control.property(kShapeProperty).isValid() || qobject_cast<const QAbstractButton*>(&control);
}

QColor FocusRing::color(Appearance appearance) { return Palette::color(NamedColor::accent, appearance); }

double FocusRing::cornerRadiusOf(const QWidget& control) {
  const QVariant shape = control.property(kShapeProperty);
  return shape.isValid() ? shape.toDouble() : kDefaultCornerRadius;
}

void FocusRing::setCornerRadius(double radius) {
  if (cornerRadius_ == radius) return;
  cornerRadius_ = radius;
  update();
}

FocusRing::FocusRing(QWidget* parent) : QFocusFrame(parent) {
  setObjectName("focusRing");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double half = kLineWidth / 2;
  const QRectF outline = QRectF(rect()).adjusted(half, half, -half, -half);
  // The control's outline grown by the gap and half the line.
  const double grown = kGap + half;
  double radius = cornerRadius_ == kCapsule ? outline.height() / 2 : cornerRadius_ + grown;
  radius = std::min(radius, std::min(outline.width(), outline.height()) / 2);
  QPainterPath path;
  path.addRoundedRect(outline, radius, radius);
  painter.setPen(QPen(color(Palette::appearance()), kLineWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace lanternmoss
