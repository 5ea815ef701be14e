#include "app/SessionStartStandIn.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "coordinator/SessionCoordinator.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SessionStartStandIn::SessionStartStandIn(SessionCoordinator& coordinator, QWidget* parent) : QWidget(parent) {
  setObjectName("sessionStartSheet");
  setFixedWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* card = new DashboardCard(
      {QString::fromStdString(coordinator.sessionStartPromptTitleCopy()), std::nullopt, std::nullopt, 0}, this);
  card->contentLayout()->setSpacing(10);
  auto* headline =
      makeLabel(QString::fromStdString(coordinator.sessionStartPromptHeadlineCopy()),
                Typography::font(TextStyle::title3, FontWeight::semibold), NamedColor::primary, card, true);
  card->contentLayout()->addWidget(headline);
  auto* detail = makeLabel(QString::fromStdString(coordinator.sessionStartPromptDetailCopy()),
                           Typography::font(TextStyle::body), NamedColor::secondary, card, true);
  card->contentLayout()->addWidget(detail);
  card->contentLayout()->addSpacing(10);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto* cancel = new BorderedButton("Cancel", {}, card);
  cancel->setObjectName("sessionStartCancel");
  BorderedButton::Look prominent;
  prominent.prominent = true;
  auto* start = new BorderedButton("Start Session", prominent, card);
  start->setObjectName("sessionStartConfirm");
  buttons->addWidget(cancel);
  buttons->addWidget(start);
  card->contentLayout()->addLayout(buttons);
  column->addWidget(card);
  connect(cancel, &QAbstractButton::clicked, this, [&coordinator] { coordinator.dismissSessionStartPrompt(); });
  connect(start, &QAbstractButton::clicked, this,
          [&coordinator] { coordinator.confirmSessionStart("session_start_prompt"); });
  adjustSize();
}

}  // namespace lanternmoss
