#include "ui/screens/home/LiveSourceClassificationCard.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Label.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

LiveSourceClassificationCard::LiveSourceClassificationCard(const HomeCurrentSourceValue& value,
                                                           std::function<void(RuleClassification)> onSelect,
                                                           QWidget* parent)
    : DashboardCard({QStringLiteral("Current Source"), std::nullopt, std::nullopt, 0}, parent) {
  setObjectName("liveSourceClassificationCard");
  contentLayout()->setSpacing(10);
  activity_ = new SymbolLabel(QString(), "app.connected.to.app.below.fill"_symbol,
                              Typography::font(TextStyle::headline), Palette::color(NamedColor::accent), this, true);
  activity_->setObjectName("currentActivityLine");
  contentLayout()->addWidget(activity_);
  explanation_ = makeLabel(QString::fromUtf8(HomeSignalsGridPresentation::kCurrentSourceExplanation),
                           Typography::font(TextStyle::subheadline), NamedColor::secondary, this, true);
  explanation_->setObjectName("currentSourceExplanation");
  contentLayout()->addWidget(explanation_);
  bar_ = new QuickRuleClassificationBar({}, std::nullopt, std::move(onSelect), this);
  bar_->setObjectName("liveSourceClassificationBar");
  // Named apart from the other bars of the window, so that each can be told from the others.
  for (QAbstractButton* button : bar_->buttons()) button->setObjectName("liveSource." + button->objectName());
  contentLayout()->addWidget(bar_);
  contentLayout()->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setValue(value);
}

void LiveSourceClassificationCard::setValue(const HomeCurrentSourceValue& value) {
  if (value_ == value) return;
  value_ = value;
  activity_->setContent(QString::fromStdString(value.activityLine), "app.connected.to.app.below.fill"_symbol,
                        Palette::color(NamedColor::accent));
  bar_->setVisible(value.target.has_value());
  if (value.target) bar_->setRuleTarget(*value.target, value.savedClassification);
}

}  // namespace lanternmoss
