#include "ui/kit/SessionControlButton.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/Symbols.hpp"

namespace lanternmoss {

namespace {

QColor resolve(const ColorValue& value, Appearance appearance) {
  return Palette::color(value.color, appearance, value.opacity);
}

// A prominent button's fill lies under its white symbol.
QColor resolveFill(const ColorValue& value, SessionControlProminence prominence, Appearance appearance) {
  return prominence == SessionControlProminence::prominent ? Palette::fill(value.color, appearance, value.opacity)
                                                           : resolve(value, appearance);
}

}  // namespace

void SessionControlButtonStyle::paint(QPainter& painter, const QRectF& bounds, const std::string& systemImage,
                                      bool enabled, double scale, Appearance appearance) const {
  const SessionControlColors colors = sessionControlColors(tone, prominence, appearance == Appearance::dark);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(enabled ? 1.0 : kDisabledControlOpacity);
  const QPointF centre = bounds.center();
  painter.translate(centre);
  painter.scale(scale, scale);
  painter.translate(-centre);
  const QRectF shape = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(shape, std::min(cornerRadius, shape.height() / 2), std::min(cornerRadius, shape.height() / 2));
  if (colors.fillEnd) {
    QLinearGradient gradient(shape.topLeft(), shape.bottomRight());
    gradient.setColorAt(0, resolveFill(colors.fill, prominence, appearance));
    gradient.setColorAt(1, resolveFill(*colors.fillEnd, prominence, appearance));
    painter.fillPath(path, gradient);
  } else {
    painter.fillPath(path, resolveFill(colors.fill, prominence, appearance));
  }
  painter.setPen(QPen(resolve(colors.stroke, appearance), 1));
  painter.drawPath(path);
  // The label: the symbol in a 22-point frame inside a 30-point one, the play symbol nudged
  // one point right so it looks centred.
  const double nudge = systemImage == "play.fill" ? 1 : 0;
  const QRectF symbol(centre.x() - 10 + nudge, centre.y() - 10, 20, 20);
  if (!systemImage.empty()) Symbols::paint(painter, symbol, systemImage, resolve(colors.foreground, appearance));
  painter.restore();
}

SessionControlButton::SessionControlButton(double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  style_.cornerRadius = cornerRadius;
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, cornerRadius);
  connect(this, &QAbstractButton::pressed, this, [this] { animateScale(kPressedScale); });
  connect(this, &QAbstractButton::released, this, [this] { animateScale(1.0); });
}

void SessionControlButton::setPresentation(const SessionControlButtonPresentation& presentation) {
  // The screen hands the same buttons over at every refresh, once a second in a session.
  if (presented_ && presentation == presentation_) return;
  Symbols::resourcePath(presentation.systemImage);
  presented_ = true;
  presentation_ = presentation;
  style_.tone = presentation.tone;
  style_.prominence = presentation.prominence;
  setToolTip(QString::fromStdString(presentation.helpText));
  accessibility::setName(*this, QString::fromStdString(presentation.accessibilityLabel));
  setEnabled(presentation.enabled);
  update();
}

void SessionControlButton::animateScale(double target) {
  if (animation_) animation_->stop();
  if (SpringAnimation::isMotionReduced()) {
    scale_ = target;
    update();
    return;
  }
  animation_ = new SpringAnimation(0.22, 0.82, this);
  animation_->setStartValue(scale_);
  animation_->setEndValue(target);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    scale_ = value.toDouble();
    update();
  });
  animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

void SessionControlButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style_.paint(painter, QRectF(rect()), presentation_.systemImage, isEnabled(), scale_, appearance_);
}

}  // namespace lanternmoss
