#include "ui/screens/rules/RuleEditorSaveToast.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

// Room around the surface for its shadow (blur 14, 6 points down).
constexpr int kShadowMargin = 14;
constexpr int kShadowOffset = 6;
constexpr double kSpringResponse = 0.28;
constexpr double kSpringDamping = 0.86;

}  // namespace

RuleEditorSaveToast::RuleEditorSaveToast(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setObjectName("ruleSaveToast");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kShadowMargin + 14, kShadowMargin + 12, kShadowMargin + 14,
                          kShadowMargin + kShadowOffset + 12);
  row->setSpacing(10);
  const QFont font = Typography::font(TextStyle::subheadline, FontWeight::semibold);
  const double side = QFontMetricsF(font).height();
  symbol_ = new SymbolBadge("checkmark.circle.fill"_symbol, Palette::color(NamedColor::green), Qt::transparent, side,
                            side, this);
  symbol_->setObjectName("ruleSaveToastSymbol");
  row->addWidget(symbol_, 0, Qt::AlignVCenter);
  message_ = makeLineLimitedLabel(QString(), font, NamedColor::primary, 2, this);
  message_->setObjectName("ruleSaveToastMessage");
  row->addWidget(message_, 1, Qt::AlignVCenter);
  setMaximumWidth(kMaximumWidth + 2 * kShadowMargin);
  animation_ = new SpringAnimation(kSpringResponse, kSpringDamping, this);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shown_ = value.toDouble();
    place();
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    if (!feedback_) hide();
  });
  hide();
}

void RuleEditorSaveToast::setFeedback(const std::optional<RuleEditorSaveFeedback>& feedback) {
  if (feedback == feedback_) return;
  const bool wasShown = feedback_.has_value();
  feedback_ = feedback;
  if (feedback_) {
    const NamedColor tint = RuleEditorSaveFeedback::tint(feedback_->style);
    symbol_->setSymbol(RuleEditorSaveFeedback::symbol(feedback_->style), Palette::color(tint), Qt::transparent);
    message_->setText(QString::fromStdString(feedback_->message));
    message_->setAccessibleName(message_->text());
    setAccessibleName(message_->text());
    adjustSize();
    show();
    raise();
    // A new feedback over a shown one keeps the toast in place: only its content changes.
    if (!wasShown) shown_ = 0;
    animateTo(1);
  } else {
    animateTo(0);
  }
  place();
  update();
}

void RuleEditorSaveToast::animateTo(double shown) {
  animation_->stop();
  if (SpringAnimation::isMotionReduced()) {
    shown_ = shown;
    if (!feedback_) hide();
    return;
  }
  animation_->setStartValue(shown_);
  animation_->setEndValue(shown);
  animation_->setDuration(static_cast<int>(SpringAnimation::settlingTime(kSpringResponse, kSpringDamping) * 1000));
  animation_->start();
}

void RuleEditorSaveToast::place() {
  if (!parentWidget()) return;
  QSize size = sizeHint().boundedTo(maximumSize());
  // Narrowed to its maximum, the message takes the height of its lines at that width.
  if (hasHeightForWidth()) size.setHeight(heightForWidth(size.width()));
  resize(size);
  const int right = parentWidget()->width() - kInset + kShadowMargin;
  const int top = kInset - kShadowMargin;
  // Slides down from above its place.
  const int lift = static_cast<int>((1 - shown_) * (size.height() - kShadowMargin));
  move(right - size.width(), top - lift);
}

void RuleEditorSaveToast::paintEvent(QPaintEvent*) {
  if (!feedback_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(std::clamp(shown_, 0.0, 1.0));
  const bool dark = appearance_ == Appearance::dark;
  const QRectF surface =
      QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin - kShadowOffset);
  // The shadow: layers that widen and fade, a little below the surface.
  const double shadowOpacity = dark ? 0.18 : 0.08;
  constexpr int kLayers = 7;
  for (int i = kLayers; i >= 1; --i) {
    const double spread = 2.0 * i;
    QPainterPath layer;
    layer.addRoundedRect(surface.adjusted(-spread, -spread + kShadowOffset, spread, spread + kShadowOffset),
                         kCornerRadius + spread, kCornerRadius + spread);
    painter.fillPath(layer, QColor(0, 0, 0, static_cast<int>(255 * shadowOpacity / kLayers)));
  }
  QPainterPath shape;
  shape.addRoundedRect(surface, kCornerRadius, kCornerRadius);
  painter.fillPath(shape, dark ? Palette::color(NamedColor::windowBackground, appearance_, 0.96)
                               : Palette::color(NamedColor::white, appearance_, 0.98));
  const NamedColor tint = RuleEditorSaveFeedback::tint(feedback_->style);
  painter.setPen(QPen(Palette::color(tint, appearance_, dark ? 0.42 : 0.26), 1));
  painter.drawPath(shape);
}

}  // namespace lanternmoss
