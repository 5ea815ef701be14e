#pragma once

// The sheet a breakdown tile opens: the tapped state's pill, its time and share of the live
// session, and the apps, sites or fallback reasons that made it up, each with its share of the
// state's time and, where it names an app or site, the one-click rule buttons. It keeps the
// tapped tile's label, colour and state; everything else follows the coordinator on each
// refresh, and a classification leaves it open.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/SessionBreakdownDetailPresentation.hpp"

class QLabel;
class QScrollArea;

namespace lanternmoss {

class DashboardCard;
class QuickRuleClassificationBar;
class SessionRequests;
class SessionView;
class SheetCloseButton;
class StatePill;

class SessionBreakdownSourceRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPadding = 14;
  static constexpr int kShareBarHeight = 8;

  SessionBreakdownSourceRow(const SessionBreakdownSourceRowPresentation& row, PresentedColor tint,
                            std::function<void(const RuleTarget&, RuleClassification)> onClassify,
                            QWidget* parent = nullptr);

  void setRow(const SessionBreakdownSourceRowPresentation& row);
  const SessionBreakdownSourceRowPresentation& row() const { return row_; }
  QLabel& label() const { return *label_; }
  QLabel& percent() const { return *percent_; }
  QLabel& duration() const { return *duration_; }
  // The share bar's filled width at the row's width.
  double shareWidth() const;
  // None without a rule target.
  QuickRuleClassificationBar* bar() const { return bar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SessionBreakdownSourceRowPresentation row_;
  PresentedColor tint_;
  QLabel* label_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* duration_ = nullptr;
  QWidget* shareBar_ = nullptr;
  QuickRuleClassificationBar* bar_ = nullptr;
  std::function<void(const RuleTarget&, RuleClassification)> onClassify_;
};

class SessionBreakdownDetailSheet : public QWidget {
  Q_OBJECT

 public:
  SessionBreakdownDetailSheet(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                              SessionBreakdownMetric metric, std::function<void()> dismiss, QWidget* parent = nullptr);

  // Reads the coordinator again and redraws what changed.
  void refresh();

  const SessionBreakdownMetric& metric() const { return metric_; }
  const SessionBreakdownDetailPresentation& presentation() const { return shown_; }
  StatePill& pill() const { return *pill_; }
  QLabel& duration() const { return *duration_; }
  QLabel& shareLine() const { return *shareLine_; }
  DashboardCard& sourcesCard() const { return *sources_; }
  const std::vector<SessionBreakdownSourceRow*>& rows() const { return rows_; }
  SheetCloseButton& closeButton() const { return *close_; }
  QScrollArea& scrollArea() const { return *scroll_; }
  // Its minimum width, and as tall as its content up to its maximum height.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showRows(const std::vector<SessionBreakdownSourceRowPresentation>& rows);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  SessionBreakdownMetric metric_;
  Appearance appearance_;
  SessionBreakdownDetailPresentation shown_;
  bool drawn_ = false;
  QScrollArea* scroll_ = nullptr;
  StatePill* pill_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* shareLine_ = nullptr;
  SheetCloseButton* close_ = nullptr;
  DashboardCard* sources_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* list_ = nullptr;
  std::vector<SessionBreakdownSourceRow*> rows_;
};

}  // namespace lanternmoss
