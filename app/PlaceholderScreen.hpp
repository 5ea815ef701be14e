#pragma once

// A destination whose screen is not built yet: its title and "Not built yet" in a card.

#include <QWidget>

#include "ui/presenters/DestinationRow.hpp"

namespace lanternmoss {

class PlaceholderScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderScreen(const DestinationRow& row, QWidget* parent = nullptr);
};

}  // namespace lanternmoss
