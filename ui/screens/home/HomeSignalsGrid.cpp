#include "ui/screens/home/HomeSignalsGrid.hpp"

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/screens/home/LiveSourceClassificationCard.hpp"
#include "ui/screens/home/SetupSignalCard.hpp"

namespace lanternmoss {

namespace {

QuickSignalCard* quickSignalCard(const HomeQuickSignalValue& value, const char* name, QWidget* parent) {
  auto* card =
      new QuickSignalCard(qt(value.title), qt(value.value), qt(value.detail), value.tint, value.systemImage, parent);
  card->setObjectName(name);
  return card;
}

void showQuickSignal(QuickSignalCard* card, const HomeQuickSignalValue& value) {
  if (card) card->setContent(qt(value.value), qt(value.detail), value.tint, value.systemImage);
}

}  // namespace

HomeSignalsGrid::HomeSignalsGrid(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                                 QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)) {
  setObjectName("homeSignalsGrid");
  grid_ = new FlowGrid(HomeSignalsGridPresentation::kColumnMinimum, 16, 16, true, this);
  setPresentation(HomeSignalsGridPresentation::of(*view_));
}

void HomeSignalsGrid::setPresentation(const HomeSignalsGridPresentation& presentation) {
  if (shown_ && presentation == *shown_) return;
  if (!shown_ || presentation.cards != shown_->cards) rebuild(presentation.cards, presentation);
  if (camera_) camera_->setPresentation(presentation.camera);
  if (browser_) browser_->setPresentation(presentation.browser);
  if (currentSource_) currentSource_->setValue(presentation.currentSource);
  showQuickSignal(currentRisk_, presentation.currentRisk);
  showQuickSignal(attention_, presentation.attention);
  setVisible(!presentation.cards.empty());
  shown_ = presentation;
}

void HomeSignalsGrid::rebuild(const std::vector<HomeSignalCard>& cards,
                              const HomeSignalsGridPresentation& presentation) {
  for (QWidget* card : cards_) {
    grid_->removeWidget(card);
    card->deleteLater();
  }
  cards_.clear();
  camera_ = browser_ = nullptr;
  currentSource_ = nullptr;
  currentRisk_ = attention_ = nullptr;
  const SessionView* view = view_.get();
  SessionRequests* requests = requests_.get();
  for (HomeSignalCard kind : cards) {
    QWidget* card = nullptr;
    switch (kind) {
      case HomeSignalCard::camera:
        card = camera_ = new SetupSignalCard(
            presentation.camera, "homeCameraCard", [requests] { requests->requestCameraAccess(); }, this);
        break;
      case HomeSignalCard::browser:
        card = browser_ = new SetupSignalCard(
            presentation.browser, "homeBrowserCard",
            [view, requests] { openBrowserSetupFromHomeCard(*view, *requests); }, this);
        break;
      case HomeSignalCard::currentSource:
        card = currentSource_ = new LiveSourceClassificationCard(
            presentation.currentSource,
            [this, view, requests](RuleClassification classification) {
              requests->classifyCurrentActivity(classification);
              accessibility::announce(*this, qt(view->interface.warningBanner.get().value_or("")));
            },
            this);
        break;
      case HomeSignalCard::currentRisk:
        card = currentRisk_ = quickSignalCard(presentation.currentRisk, "currentRiskCard", this);
        break;
      case HomeSignalCard::attention:
        card = attention_ = quickSignalCard(presentation.attention, "attentionSignalCard", this);
        break;
    }
    grid_->addWidget(card);
    cards_.push_back(card);
  }
}

}  // namespace lanternmoss
