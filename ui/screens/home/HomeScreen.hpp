#pragma once

// The home destination: one scrolling page of the live session hero, the "Today" figures, the
// session's timeline while it has one and the recent sessions. Made anew on every visit; each
// time it is shown it refreshes the dashboard's day (a failure goes to the crash reporter and
// the warning banner) and hands the hero the current moment. The hero's animations run as
// tasks and frames on the main loop, timed by the coordinator's clock, and end when the screen
// goes away.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/HomePagePresentation.hpp"
#include "ui/presenters/HomeStatePresentation.hpp"
#include "ui/presenters/LiveHeroAnimator.hpp"
#include "ui/presenters/LiveSessionDetails.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"
#include "ui/presenters/TickingFigures.hpp"
#include "ui/screens/home/SessionBreakdownDetailSheet.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lanternmoss {

class DashboardCard;
class FlowGrid;
class HeroMetricTile;
class HomeSignalsGrid;
class LiveSessionHero;
class MainLoop;
class SessionRequests;
class SessionSnapshotRow;
class SessionView;
class SheetHost;
class StateTimelineView;

class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSectionSpacing = 20;
  static constexpr int kTodayColumnMinimum = 180;
  static constexpr int kTechnicalColumnMinimum = 220;

  // `loop` runs the hero's tasks and animation frames; none takes the application's (Qt's) loop.
  explicit HomeScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                      MainLoop* loop = nullptr, QWidget* parent = nullptr);
  ~HomeScreen() override;

  // Reads the coordinator and updates what changed; the window's observer calls it.
  void refresh();
  // A second in which only the clock moved: the figures go to the widgets that show them.
  void showSecond(const TickingFigures& figures);

  HomeStatePresentation statePresentation() const;
  const LiveHeroAnimator& animator() const { return *animator_; }
  LiveSessionHero* hero() const { return hero_; }
  SheetHost& explainerHost() const { return *explainers_; }
  const std::vector<HeroMetricTile*>& todayTiles() const { return todayTiles_; }
  FlowGrid* todayGrid() const { return todayGrid_; }
  DashboardCard* sessionTimelineCard() const { return timelineCard_; }
  DashboardCard* recentSessionsCard() const { return recentCard_; }
  QScrollArea* scrollArea() const { return scroll_; }
  HomeSignalsGrid* signalsGrid() const { return signals_; }
  // Opens the breakdown's detail sheet for the metric as tapped.
  void selectSessionBreakdownMetric(const SessionBreakdownMetric& metric);
  // The metric whose detail sheet is open; none while it is closed.
  std::optional<SessionBreakdownMetric> selectedSessionBreakdownMetric() const;
  SessionBreakdownDetailSheet* breakdownSheet() const { return breakdownSheet_; }
  StateTimelineView* timeline() const { return timeline_; }
  const std::vector<SessionSnapshotRow*>& recentRows() const { return recentRows_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refreshDashboard();
  void refreshHero();
  void refreshPage();
  void onAnimation(HeroAnimatedValue value, Motion animation);
  QWidget* buildToday(QWidget* parent);
  DashboardCard* buildTimeline(QWidget* parent);
  DashboardCard* buildRecent(QWidget* parent);
  void showRecentSessions(const std::vector<HomeRecentSessionRow>& rows);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  std::unique_ptr<MainLoop> ownLoop_;
  std::unique_ptr<LiveHeroAnimator> animator_;
  QScrollArea* scroll_ = nullptr;
  SheetHost* explainers_ = nullptr;
  LiveSessionHero* hero_ = nullptr;
  HomeSignalsGrid* signals_ = nullptr;
  QPointer<SessionBreakdownSection> connectedBreakdown_;
  QPointer<SessionBreakdownDetailSheet> breakdownSheet_;
  FlowGrid* todayGrid_ = nullptr;
  std::vector<HeroMetricTile*> todayTiles_;
  DashboardCard* timelineCard_ = nullptr;
  QToolButton* technicalToggle_ = nullptr;
  QWidget* technicalDetails_ = nullptr;
  QLabel* latestReason_ = nullptr;
  QLabel* currentTrigger_ = nullptr;
  DashboardCard* recentCard_ = nullptr;
  QWidget* recentList_ = nullptr;
  std::vector<SessionSnapshotRow*> recentRows_;
  std::vector<std::string> recentIDs_;
  StateTimelineView* timeline_ = nullptr;
  std::optional<HomePagePresentation> shownPage_;
  std::optional<LiveHeroObservationKey> shownKey_;
};

}  // namespace lanternmoss
