#pragma once

// Where time went, source by source: each row with its name, its share of the total and its
// duration, badges for its dominant state and a saved rule, and, where the caller saves
// rules, an editor with the classification buttons. The list hands a chosen classification
// to the caller and changes nothing itself. New rows update the list in place, keeping the
// widget of every row whose identity stays.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/KeyedRows.hpp"
#include "ui/presenters/SourceBreakdownRowModel.hpp"
#include "ui/presenters/SourceBreakdownRowPresentation.hpp"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lanternmoss {

class QuickRuleClassificationBar;

class SourceBreakdownRow : public QWidget {
  Q_OBJECT

 public:
  using ClassifyAction = std::function<void(const RuleTarget&, RuleClassification)>;

  static constexpr int kPadding = 16;
  static constexpr double kCornerRadius = 18;

  SourceBreakdownRow(const SourceBreakdownRowPresentation& row, ClassifyAction onClassify, QWidget* parent = nullptr);

  void setPresentation(const SourceBreakdownRowPresentation& row);
  const SourceBreakdownRowPresentation& presentation() const { return row_; }

  QLabel* nameLabel() const { return name_; }
  QLabel* shareLabel() const { return share_; }
  QLabel* durationLabel() const { return duration_; }
  // None while the row has no editor.
  QWidget* editor() const { return editor_; }
  QLabel* editorStatusLabel() const { return editorStatus_; }
  QuickRuleClassificationBar* classificationBar() const { return bar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply(const SourceBreakdownRowPresentation& row);
  void makeEditor();

  SourceBreakdownRowPresentation row_;
  ClassifyAction onClassify_;
  QVBoxLayout* column_ = nullptr;
  QLabel* name_ = nullptr;
  QHBoxLayout* badges_ = nullptr;
  QLabel* share_ = nullptr;
  QLabel* duration_ = nullptr;
  QWidget* editor_ = nullptr;
  QLabel* editorStatus_ = nullptr;
  QuickRuleClassificationBar* bar_ = nullptr;
};

class SourceBreakdownList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 14;
  static constexpr int kScrollMinimumHeight = 220;
  static constexpr int kScrollMaximumHeight = 380;

  // `usesScrollView`: the rows scroll in an area of their own; `onClassify` absent: no row
  // shows the rule editor.
  SourceBreakdownList(bool usesScrollView, SourceBreakdownRow::ClassifyAction onClassify, QWidget* parent = nullptr);

  void setRows(const std::vector<SourceBreakdownRowModel>& rows, double totalSeconds);
  // In the order shown.
  std::vector<SourceBreakdownRow*> rows() const;
  // None unless the list scrolls.
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  SourceBreakdownRow::ClassifyAction onClassify_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  KeyedRowWidgets<SourceBreakdownRow> rowsByID_;
};

}  // namespace lanternmoss
