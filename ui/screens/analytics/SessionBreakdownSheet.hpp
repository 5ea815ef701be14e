#pragma once

// The session breakdown sheet of the analytics screen: for one session of the period, the
// applications or websites its time inside the period went to. The session menu and the tab
// change only the screen's own choice, which the screen hands back in a new presentation.

#include <QWidget>
#include <functional>
#include <string>

#include "ui/presenters/DashboardSourceRows.hpp"

class QComboBox;
class QLabel;
class QStackedLayout;

namespace lanternmoss {

class DashboardCard;
class EmptyStateCard;
class SegmentedPicker;
class SourceBreakdownList;

class SessionBreakdownSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEmptyMinimumWidth = 460;
  static constexpr int kEmptyMinimumHeight = 260;
  static constexpr int kMinimumWidth = 620;
  static constexpr int kMinimumHeight = 520;
  static constexpr int kEmptyListMinimumHeight = 220;
  static constexpr int kPickerMaximumWidth = 260;

  SessionBreakdownSheet(std::function<void(const std::string&)> onChooseSession,
                        std::function<void(SessionSourceTab)> onChooseTab, QWidget* parent = nullptr);

  void setPresentation(const SessionBreakdownSheetPresentation& presentation, SessionSourceTab tab);
  const SessionBreakdownSheetPresentation& presentation() const { return presentation_; }

  QComboBox* sessionPicker() const { return picker_; }
  SegmentedPicker* tabPicker() const { return tabs_; }
  SourceBreakdownList* list() const { return list_; }
  DashboardCard* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(const std::string&)> onChooseSession_;
  SessionBreakdownSheetPresentation presentation_;
  bool shown_ = false;
  QStackedLayout* pages_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QWidget* sessionPage_ = nullptr;
  DashboardCard* card_ = nullptr;
  QLabel* dateLine_ = nullptr;
  QLabel* detailLine_ = nullptr;
  QComboBox* picker_ = nullptr;
  SegmentedPicker* tabs_ = nullptr;
  SourceBreakdownList* list_ = nullptr;
  QLabel* emptyText_ = nullptr;
};

}  // namespace lanternmoss
