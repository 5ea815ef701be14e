#pragma once

// One large number under a label, on a card: the label is the card's headline, the delta its
// second line. The number's digits roll when it changes.

#include <QString>
#include <optional>

#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/NumericText.hpp"

namespace lanternmoss {

class HeroMetricTile : public DashboardCard {
  Q_OBJECT

 public:
  HeroMetricTile(const QString& label, const QString& value, const std::optional<QString>& delta,
                 QWidget* parent = nullptr);

  NumericText* valueLabel() const { return value_; }
  void setValue(const QString& value);

 private:
  NumericText* value_ = nullptr;
};

}  // namespace lanternmoss
