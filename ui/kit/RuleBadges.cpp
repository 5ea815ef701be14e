#include "ui/kit/RuleBadges.hpp"

#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/ClassificationStyle.hpp"
#include "ui/presenters/StatePillPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

CapsuleLabel::Look outlined(const QString& text, NamedColor tint, std::optional<std::string> symbol = std::nullopt) {
  CapsuleLabel::Look look;
  look.text = text;
  look.font = Typography::font(TextStyle::caption2, FontWeight::semibold);
  look.foreground = Palette::color(tint);
  look.fill = Palette::color(tint, 0.12);
  look.stroke = Palette::color(tint, 0.18);
  look.symbolName = std::move(symbol);
  return look;
}

CapsuleLabel::Look chip(RuleClassification classification) {
  const ClassificationStyle& style = classificationStyle(classification);
  CapsuleLabel::Look look;
  look.text = QString::fromStdString(style.title);
  look.font = Typography::font(TextStyle::caption, FontWeight::medium);
  look.foreground = Palette::color(style.tint);
  look.fill = Palette::color(style.tint, 0.16);
  return look;
}

}  // namespace

CapsuleLabel::Look RuleChip::lookOf(RuleClassification classification) { return chip(classification); }

RuleChip::RuleChip(RuleClassification classification, QWidget* parent) : CapsuleLabel(chip(classification), parent) {
  setObjectName("ruleChip");
}

SavedRuleBadge::SavedRuleBadge(RuleClassification classification, QWidget* parent)
    : CapsuleLabel(outlined("Future: " + QString::fromStdString(classificationStyle(classification).title),
                            classificationStyle(classification).tint, "slider.horizontal.3"_symbol),
                   parent) {
  setObjectName("savedRuleBadge");
}

SourceStateBadge::SourceStateBadge(SessionState state, QWidget* parent)
    : CapsuleLabel(outlined(QString::fromStdString(stateStyle(state).title), stateStyle(state).tint), parent) {
  setObjectName("sourceStateBadge");
}

}  // namespace lanternmoss
