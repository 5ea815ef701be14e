#pragma once

// The home page's signals grid: the cards its presentation lists, in adaptive columns of at
// least 220 points, all as tall as the tallest. Cards are kept while the list stays the same
// and only redrawn; a change of the list (a session starting or ending, another application
// coming to the front) lays the grid out anew. Hidden while the list is empty.

#include <QWidget>
#include <memory>
#include <optional>

#include "ui/presenters/HomeSignalsGridPresentation.hpp"

namespace lanternmoss {

class FlowGrid;
class LiveSourceClassificationCard;
class QuickSignalCard;
class SessionRequests;
class SessionView;
class SetupSignalCard;

class HomeSignalsGrid : public QWidget {
  Q_OBJECT

 public:
  explicit HomeSignalsGrid(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                           QWidget* parent = nullptr);

  void setPresentation(const HomeSignalsGridPresentation& presentation);
  const HomeSignalsGridPresentation& presentation() const { return *shown_; }
  FlowGrid& grid() const { return *grid_; }
  // The cards of the list shown; none for a card not in it.
  SetupSignalCard* cameraCard() const { return camera_; }
  SetupSignalCard* browserCard() const { return browser_; }
  LiveSourceClassificationCard* currentSourceCard() const { return currentSource_; }
  QuickSignalCard* currentRiskCard() const { return currentRisk_; }
  QuickSignalCard* attentionCard() const { return attention_; }

 private:
  void rebuild(const std::vector<HomeSignalCard>& cards, const HomeSignalsGridPresentation& presentation);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  FlowGrid* grid_ = nullptr;
  std::optional<HomeSignalsGridPresentation> shown_;
  std::vector<QWidget*> cards_;
  SetupSignalCard* camera_ = nullptr;
  SetupSignalCard* browser_ = nullptr;
  LiveSourceClassificationCard* currentSource_ = nullptr;
  QuickSignalCard* currentRisk_ = nullptr;
  QuickSignalCard* attention_ = nullptr;
};

}  // namespace lanternmoss
