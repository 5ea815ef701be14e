#include "ui/kit/QuickRuleClassificationBar.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/ClassificationStyle.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

constexpr int kButtonHorizontalPadding = 12;
constexpr int kButtonVerticalPadding = 10;
constexpr int kSpacing = 6;

QFont buttonTitleFont() { return Typography::font(TextStyle::subheadline, FontWeight::semibold); }
double checkmarkSide() { return Typography::pixelSize(TextStyle::caption) + 1; }

}  // namespace

QuickRuleClassificationButton::QuickRuleClassificationButton(RuleClassification classification, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()), classification_(classification) {
  const QString title = QString::fromStdString(classificationStyle(classification).title);
  setText(title);
  setAccessibleName(title);
  setObjectName(QStringLiteral("classify.") + QString::fromUtf8(rawValue(classification).data()));
  setFont(buttonTitleFont());
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setSelected(false);
}

void QuickRuleClassificationButton::setSelected(bool selected) {
  selected_ = selected;
  // Read out after the name, as a value would be, and announced as the button's checked state.
  setAccessibleDescription(selected ? "Selected" : "Not selected");
  accessibility::setSelected(*this, selected);
  update();
}

QSize QuickRuleClassificationButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const int symbol = selected_ ? static_cast<int>(std::ceil(checkmarkSide())) + kSpacing : 0;
  return {2 * kButtonHorizontalPadding + symbol + metrics.horizontalAdvance(text()),
          2 * kButtonVerticalPadding + metrics.height()};
}

QSize QuickRuleClassificationButton::minimumSizeHint() const {
  return {2 * kButtonHorizontalPadding, sizeHint().height()};
}

void QuickRuleClassificationButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor tint = Palette::color(classificationStyle(classification_).tint, appearance_);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(bounds, 12, 12);
  painter.fillPath(shape, withOpacity(tint, selected_ ? 0.18 : 0.08));
  painter.setPen(QPen(withOpacity(tint, selected_ ? 0.4 : 0.16), 1));
  painter.drawPath(shape);
  const QFontMetricsF metrics(font());
  const double side = selected_ ? checkmarkSide() : 0;
  const double content = metrics.horizontalAdvance(text()) + (selected_ ? side + kSpacing : 0);
  double x = std::max<double>(kButtonHorizontalPadding, (width() - content) / 2);
  if (selected_) {
    Symbols::paint(painter, QRectF(x, (height() - side) / 2, side, side), "checkmark.circle.fill"_symbol, tint);
    x += side + kSpacing;
  }
  painter.setPen(tint);
  painter.setFont(font());
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, width() - x - kButtonHorizontalPadding / 2.0));
}

QuickRuleClassificationBar::QuickRuleClassificationBar(RuleTarget ruleTarget,
                                                       std::optional<RuleClassification> selectedClassification,
                                                       std::function<void(RuleClassification)> onSelect,
                                                       QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName("quickRuleClassificationBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (RuleClassification classification : kClassificationButtonOrder) {
    auto* button = new QuickRuleClassificationButton(classification, this);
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
  setAccessibleName(QString::fromStdString(classifyAccessibilityLabel(ruleTarget_.displayLabel)));
  for (QuickRuleClassificationButton* button : buttons_)
    button->setSelected(selectedClassification == button->classification());
}

}  // namespace lanternmoss
