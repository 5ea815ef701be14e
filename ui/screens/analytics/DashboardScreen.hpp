#pragma once

// The analytics destination: one scrolling column of the period's headline banner, the range
// card (day, week or month, and the pager), the three metric tiles, the all-time best, the
// trend and breakdown charts, the sources and the reliability of the data, and the other two
// records; and the session breakdown sheet opened from the sources. Made anew on every visit;
// each time it is shown it has the coordinator rebuild the period (a failure goes to the crash
// reporter and the warning banner, and the last snapshot stays). Its own state is the two tabs,
// the sheet's flag and the session chosen in the sheet.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/DashboardPresentation.hpp"
#include "ui/presenters/DashboardRecordPresentation.hpp"
#include "ui/presenters/DashboardSourceRows.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lanternmoss {

class BorderedButton;
class DailyBreakdownChart;
class DashboardCard;
class FocusTrendChart;
class HeroMetricTile;
class SegmentedPicker;
class SessionBreakdownSheet;
class SessionRequests;
class SessionView;
class SheetHost;
class SourceBreakdownList;

class DashboardScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSectionSpacing = 20;
  static constexpr int kAnalyticsCardContentHeight = 240;
  static constexpr int kCardColumnMinimum = 320;
  static constexpr int kTileColumnMinimum = 180;
  static constexpr int kGridSpacing = 16;
  static constexpr int kSourcesEmptyMinimumHeight = kAnalyticsCardContentHeight - 78;
  static constexpr int kRecordEmptyMinimumHeight = 140;

  explicit DashboardScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                           QWidget* parent = nullptr);

  // Reads the coordinator and updates what changed; the window's observer calls it.
  void refresh();

  // The "Session Breakdown" button's action: the session to show, the "Apps" tab, the sheet.
  void openSessionBreakdown();

  SourceCardTab selectedSourceTab() const { return selectedSourceTab_; }
  SessionSourceTab selectedSessionSourceTab() const { return selectedSessionSourceTab_; }
  bool showsSessionBreakdown() const { return showsSessionBreakdown_; }
  const std::optional<std::string>& selectedSessionUsageID() const { return selectedSessionUsageID_; }

  SheetHost& sheetHost() const { return *sheets_; }
  // None while the sheet is closed.
  SessionBreakdownSheet* sessionBreakdownSheet() const;
  SegmentedPicker* rangePicker() const { return rangePicker_; }
  SegmentedPicker* sourceTabPicker() const { return sourceTabs_; }
  BorderedButton* previousButton() const { return previous_; }
  BorderedButton* nextButton() const { return next_; }
  BorderedButton* sessionBreakdownButton() const { return breakdownButton_; }
  const std::vector<HeroMetricTile*>& tiles() const { return tiles_; }
  FocusTrendChart* trendChart() const { return trendChart_; }
  DailyBreakdownChart* breakdownChart() const { return breakdownChart_; }
  SourceBreakdownList* sourceList() const { return sourceList_; }
  DashboardCard* recordCard(DashboardRecordKind kind) const;
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct RecordSlot {
    DashboardCard* card = nullptr;
    QWidget* content = nullptr;
    std::optional<DashboardRecordPresentation> shown;
    bool shownKnown = true;
    bool drawn = false;
  };

  void refreshAnalytics();
  void refreshPeriod(const DashboardPresentation& page);
  void refreshCharts();
  void refreshSources();
  void refreshReliability();
  void refreshRecord(DashboardRecordKind kind, RecordSlot& slot);
  void refreshSheet();
  void chooseSourceTab(SourceCardTab tab);
  void closeSessionBreakdown();
  QWidget* buildRange(QWidget* parent);
  QWidget* buildTiles(QWidget* parent);
  QWidget* buildCharts(QWidget* parent);
  QWidget* buildSourcesAndReliability(QWidget* parent);
  QWidget* buildRecordGrid(QWidget* parent);
  DashboardCard* buildRecordCard(DashboardRecordKind kind, QWidget* parent);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  SourceCardTab selectedSourceTab_ = SourceCardTab::apps;
  SessionSourceTab selectedSessionSourceTab_ = SessionSourceTab::apps;
  bool showsSessionBreakdown_ = false;
  std::optional<std::string> selectedSessionUsageID_;

  QScrollArea* scroll_ = nullptr;
  SheetHost* sheets_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* banner_ = nullptr;
  SegmentedPicker* rangePicker_ = nullptr;
  BorderedButton* previous_ = nullptr;
  BorderedButton* next_ = nullptr;
  QLabel* periodTitle_ = nullptr;
  QLabel* periodDetail_ = nullptr;
  std::vector<HeroMetricTile*> tiles_;
  FocusTrendChart* trendChart_ = nullptr;
  QLabel* trendEmpty_ = nullptr;
  DailyBreakdownChart* breakdownChart_ = nullptr;
  QLabel* breakdownEmpty_ = nullptr;
  SegmentedPicker* sourceTabs_ = nullptr;
  SourceBreakdownList* sourceList_ = nullptr;
  QLabel* sourceEmpty_ = nullptr;
  BorderedButton* breakdownButton_ = nullptr;
  std::vector<QLabel*> trustValues_;
  std::vector<QLabel*> trustDetails_;
  RecordSlot best_;
  RecordSlot longest_;
  RecordSlot worst_;
  std::optional<DashboardPresentation> shownPage_;
  std::optional<DashboardSourcesPresentation> shownSources_;
  std::optional<std::vector<ReliabilityTile>> shownTrust_;
};

}  // namespace lanternmoss
