#include "app/PlaceholderScreen.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

PlaceholderScreen::PlaceholderScreen(const DestinationRow& row, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("screen.") + QString::fromStdString(std::string(rawValue(row.destination))));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* card = new DashboardCard({QString::fromStdString(row.title), std::nullopt, std::nullopt, 0}, this);
  card->setObjectName("placeholderCard");
  auto* text = makeLabel("Not built yet", Typography::font(TextStyle::body), NamedColor::secondary, card);
  text->setObjectName("placeholderText");
  card->contentLayout()->addWidget(text);
  column->addWidget(card);
  column->addStretch(1);
}

}  // namespace lanternmoss
