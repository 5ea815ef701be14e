#include "ui/kit/StatePill.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

QFont pillFont() { return Typography::font(TextStyle::subheadline, FontWeight::semibold); }

// The symbol's box: a little taller than the text's capitals, as a symbol beside text is.
double symbolSide() { return Typography::pixelSize(TextStyle::subheadline) + 3; }

}  // namespace

StatePill::StatePill(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setObjectName("statePill");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFont(pillFont());
  setPresentation(StatePillPresentation{});
  hasPresentation_ = false;
}

StatePill::Look StatePill::lookOf(const StatePillPresentation& presentation) const {
  return {presentation.title(), presentation.systemImage(), Palette::color(presentation.tint(), appearance_)};
}

void StatePill::setPresentation(const StatePillPresentation& presentation) {
  if (hasPresentation_ && presentation == presentation_) return;
  const bool keyChanged = !hasPresentation_ || presentation.animationKey() != presentation_.animationKey();
  // Resolved now, so a wrong name fails where it is set (a resource lookup: once per new name).
  if (!hasPresentation_ || presentation.systemImage() != presentation_.systemImage())
    Symbols::resourcePath(presentation.systemImage());
  const bool animate = hasPresentation_ && keyChanged && !SpringAnimation::isMotionReduced();
  presentation_ = presentation;
  hasPresentation_ = true;
  previous_ = shown_;
  shown_ = lookOf(presentation);
  accessibility::setName(*this, QString::fromStdString(shown_.title));
  if (animation_) animation_->stop();
  if (animate) {
    animation_ = new SpringAnimation(kResponse, kDampingFraction, this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      progress_ = std::clamp(value.toDouble(), 0.0, 1.0);
      update();
    });
    progress_ = 0;
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    progress_ = 1;
  }
  updateGeometry();
  adjustSize();
  update();
}

bool StatePill::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

QSize StatePill::sizeFor(const Look& look) const {
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(QString::fromStdString(look.title));
  const int side = static_cast<int>(std::ceil(symbolSide()));
  const int width = kHorizontalPadding * 2 + side + (look.title.empty() ? 0 : kSpacing + textWidth);
  const int height = kVerticalPadding * 2 + std::max(metrics.height(), side);
  return {width, height};
}

QSize StatePill::sizeHint() const { return sizeFor(shown_); }

void StatePill::paintLook(QPainter& painter, const Look& look, double opacity) const {
  if (opacity <= 0) return;
  painter.save();
  painter.setOpacity(opacity);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, withOpacity(look.tint, 0.16));
  const double side = symbolSide();
  const QRectF symbolBox(kHorizontalPadding, (height() - side) / 2, side, side);
  Symbols::paint(painter, symbolBox, look.symbol, look.tint);
  // A pill often stands on its state's own tinted panel: its title is read as on one.
  painter.setPen(Palette::textOn(look.tint, withOpacity(look.tint, 0.16), appearance_, 0.35));
  painter.setFont(font());
  const QRectF textBox(symbolBox.right() + kSpacing, 0, width() - symbolBox.right() - kSpacing, height());
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(look.title));
  painter.restore();
}

void StatePill::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintInPoolFreeBands(painter, event->region(), [&] {
    if (progress_ < 1) paintLook(painter, previous_, 1 - progress_);
    paintLook(painter, shown_, progress_);
  });
}

}  // namespace lanternmoss
