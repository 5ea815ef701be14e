#include "ui/kit/HeroMetricTile.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

HeroMetricTile::HeroMetricTile(const QString& label, const QString& value, const std::optional<QString>& delta,
                               QWidget* parent)
    : DashboardCard(Options{label, delta, std::nullopt, 0}, parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Its digits roll when the value changes.
  value_ = new NumericText(this);
  value_->setText(value);
  value_->setFont(Typography::system(30, FontWeight::semibold));
  setLabelColor(*value_, Palette::color(NamedColor::primary));
  value_->setObjectName("metricValue");
  value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  contentLayout()->addWidget(value_);
  contentLayout()->addStretch(1);
  setAccessibleName(label + ", " + value);
}

void HeroMetricTile::setValue(const QString& value) {
  value_->setText(value);
  accessibility::setName(*this, (titleLabel() ? titleLabel()->text() : QString()) + ", " + value);
}

}  // namespace lanternmoss
