#include "ui/kit/QuickRuleClassificationBar.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/ClassificationStyle.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

constexpr int kButtonHorizontalPadding = 12;
constexpr int kButtonVerticalPadding = 10;
constexpr int kCompactHorizontalPadding = 8;
constexpr int kCompactVerticalPadding = 6;
constexpr int kSpacing = 6;
// The least room between the edge and the label of a narrow button.
constexpr int kLeastPadding = 4;

QFont buttonTitleFont() { return Typography::font(TextStyle::subheadline, FontWeight::semibold); }
double checkmarkSide() { return Typography::pixelSize(TextStyle::caption) + 1; }

}  // namespace

QuickRuleClassificationButton::QuickRuleClassificationButton(RuleClassification classification, QWidget* parent,
                                                             Look look)
    : QAbstractButton(parent), appearance_(Palette::appearance()), classification_(classification), look_(look) {
  const QString title = QString::fromStdString(classificationStyle(classification).title);
  setText(title);
  setAccessibleName(title);
  setObjectName(QStringLiteral("classify.") + QString::fromUtf8(rawValue(classification).data()));
  setFont(buttonTitleFont());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, 12);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setSelected(false);
}

int QuickRuleClassificationButton::horizontalPadding() const {
  return look_.compact ? kCompactHorizontalPadding : kButtonHorizontalPadding;
}

int QuickRuleClassificationButton::verticalPadding() const {
  return look_.compact ? kCompactVerticalPadding : kButtonVerticalPadding;
}

QColor QuickRuleClassificationButton::edgeColor() const {
  return Palette::color(classificationStyle(classification_).tint, appearance_);
}

void QuickRuleClassificationButton::setSelected(bool selected) {
  if (selected_ == selected && !accessibleDescription().isEmpty()) return;
  selected_ = selected;
  // Read out after the name, as a value would be, and announced as the button's checked state.
  setAccessibleDescription(selected ? "Selected" : "Not selected");
  accessibility::setSelected(*this, selected);
  updateGeometry();
  update();
}

QSize QuickRuleClassificationButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const int symbol = selected_ ? static_cast<int>(std::ceil(checkmarkSide())) + kSpacing : 0;
  return {2 * horizontalPadding() + symbol + metrics.horizontalAdvance(text()),
          2 * verticalPadding() + metrics.height()};
}

QSize QuickRuleClassificationButton::minimumSizeHint() const { return {2 * horizontalPadding(), sizeHint().height()}; }

void QuickRuleClassificationButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor tint = edgeColor();
  // The chosen one's edge is twice as wide, beside its checkmark and stronger fill.
  const double edge = selected_ ? 2 : 1;
  const QRectF bounds = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
  QPainterPath shape;
  shape.addRoundedRect(bounds, 12, 12);
  QColor fill = withOpacity(tint, selected_ ? 0.18 : 0.08);
  if (isDown()) fill = withOpacity(tint, 0.26);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(tint, edge));
  painter.drawPath(shape);
  const QFontMetricsF metrics(font());
  const double side = selected_ ? checkmarkSide() : 0;
  // Where the row is narrow the padding gives way before the title is cut.
  const double spacing = selected_
                             ? std::clamp((width() - metrics.horizontalAdvance(text()) - side - 2 * kLeastPadding) / 2,
                                          2.0, static_cast<double>(kSpacing))
                             : 0;
  const double content = metrics.horizontalAdvance(text()) + (selected_ ? side + spacing : 0);
  // Centred; a label wider than the button starts at the least padding and is cut at the end.
  double x = std::max<double>(kLeastPadding, (width() - content) / 2);
  if (selected_) {
    Symbols::paint(painter, QRectF(x, (height() - side) / 2, side, side), "checkmark.circle.fill"_symbol, tint);
    x += side + spacing;
  }
  // Also read where the bar stands on a card of the classification's hue.
  painter.setPen(Palette::textOn(tint, fill, appearance_, 0.35));
  painter.setFont(font());
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, width() - x - kLeastPadding + 1));
}

QuickRuleClassificationBar::QuickRuleClassificationBar(RuleTarget ruleTarget,
                                                       std::optional<RuleClassification> selectedClassification,
                                                       std::function<void(RuleClassification)> onSelect,
                                                       QWidget* parent, QuickRuleClassificationLook look)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName("quickRuleClassificationBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (RuleClassification classification : kClassificationButtonOrder) {
    auto* button = new QuickRuleClassificationButton(classification, this, look);
    connect(button, &QAbstractButton::clicked, this, [this, classification] {
      if (onSelect_) onSelect_(classification);
    });
    // Equal stretch: the three share the row equally.
    row->addWidget(button, 1);
    buttons_.push_back(button);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setRuleTarget(std::move(ruleTarget), selectedClassification);
}

void QuickRuleClassificationBar::setRuleTarget(RuleTarget ruleTarget,
                                               std::optional<RuleClassification> selectedClassification) {
  ruleTarget_ = std::move(ruleTarget);
  const QString name = QString::fromStdString(classifyAccessibilityLabel(ruleTarget_.displayLabel));
  if (accessibleName() != name) setAccessibleName(name);
  for (QuickRuleClassificationButton* button : buttons_)
    button->setSelected(selectedClassification == button->classification());
}

QuickRuleClassificationButton* QuickRuleClassificationBar::button(RuleClassification classification) const {
  for (QuickRuleClassificationButton* button : buttons_)
    if (button->classification() == classification) return button;
  return nullptr;
}

std::optional<RuleClassification> QuickRuleClassificationBar::selectedClassification() const {
  for (QuickRuleClassificationButton* button : buttons_)
    if (button->isSelected()) return button->classification();
  return std::nullopt;
}

}  // namespace lanternmoss
