#pragma once

// The sheet of one past session, over the sessions screen while the coordinator's
// showsSelectedSessionDetail holds: share and close, the verdict, the timeline, the time per
// state, the sources with their rule buttons, the summary and the event log, scrolling in at
// least 720 by 560; or, when the selection names no recent session, the "Session Detail" empty
// card. It keeps the two pieces of the screen's own state: the sources tab and the
// classifications saved here, both fresh each time the sheet opens; the saved ones are dropped
// whenever another session is selected.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/SessionDetailPresentation.hpp"
#include "ui/presenters/SessionSourcesPresentation.hpp"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace lanternmoss {

class CoordinatorObserver;
class DashboardCard;
class EventLogList;
class FlowGrid;
class InsightBanner;
class SegmentedPicker;
class SessionRequests;
class SessionView;
class ShareMenuButton;
class SourceBreakdownList;
class StateTimelineView;

class SessionDetailSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDetailWidth = 720;
  static constexpr int kDetailHeight = 560;
  static constexpr int kEmptyWidth = 420;
  static constexpr int kEmptyHeight = 240;
  static constexpr int kPadding = 24;
  static constexpr int kSectionSpacing = 20;
  static constexpr double kCornerRadius = 12;

  explicit SessionDetailSheet(const SessionView& view, SessionRequests& requests, QWidget* parent = nullptr);
  ~SessionDetailSheet() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  bool showsDetail() const { return shownDetail_.has_value(); }
  const std::optional<SessionDetailPresentation>& detail() const { return shownDetail_; }
  const SessionSourcesPresentation& sources() const { return shownSources_; }
  SessionSourceTab sourceTab() const { return tab_; }
  const SessionSourceClassificationOverrides& overrides() const { return overrides_; }
  SegmentedPicker* sourcePicker() const { return picker_; }
  SourceBreakdownList* sourceList() const { return sourceList_; }
  ShareMenuButton* shareButton() const { return share_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The classify action of the source rows: an exact rule for the target, remembered here when
  // the coordinator stored it.
  void saveSourceRule(const RuleTarget& target, RuleClassification classification);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildEmpty();
  QWidget* buildDetail();
  QWidget* buildSources(QWidget* parent);
  void showDetail(const SessionDetailPresentation& detail, const SessionSnapshot& snapshot);
  void showSources();
  void resizeFor(bool detail);

  const SessionView& view_;
  SessionRequests& requests_;
  Appearance appearance_;
  CoordinatorObserver* observer_ = nullptr;
  SessionSourceTab tab_ = SessionSourceTab::apps;
  SessionSourceClassificationOverrides overrides_;
  std::optional<std::string> selectedID_;

  QStackedLayout* pages_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QWidget* detailPage_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* sections_ = nullptr;
  ShareMenuButton* share_ = nullptr;
  InsightBanner* banner_ = nullptr;
  DashboardCard* timelineCard_ = nullptr;
  StateTimelineView* timeline_ = nullptr;
  std::vector<QWidget*> tiles_;
  SegmentedPicker* picker_ = nullptr;
  QLabel* sourcesExplanation_ = nullptr;
  QLabel* sourcesEmpty_ = nullptr;
  SourceBreakdownList* sourceList_ = nullptr;
  std::vector<QLabel*> factValues_;
  EventLogList* eventLog_ = nullptr;
  QLabel* eventLogEmpty_ = nullptr;
  std::optional<SessionDetailPresentation> shownDetail_;
  SessionSourcesPresentation shownSources_;
};

}  // namespace lanternmoss
