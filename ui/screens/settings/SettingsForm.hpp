#pragma once

// A settings form in the grouped style: one row per control on a rounded panel, the control's
// label leading and its value or control trailing, free-standing texts as rows of their own,
// hairlines between the rows that show.

#include <QWidget>

#include "ui/kit/Palette.hpp"

class QLabel;
class QVBoxLayout;

namespace lanternmoss {

class SettingsForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 10;
  static constexpr int kRowPadding = 10;

  explicit SettingsForm(QWidget* parent = nullptr);

  // Where a control goes when the row is narrower than its label and the control side by side:
  // beside the label, which wraps (a switch), or below it (a picker, which cannot narrow).
  enum class NarrowPlacement { beside, below };

  // `label` leading, `control` trailing; returns the row.
  QWidget* addControlRow(const QString& label, QWidget* control,
                         NarrowPlacement narrowPlacement = NarrowPlacement::beside);
  // `label` leading and a plain value trailing; returns the value's label (its row is its parent).
  QLabel* addValueRow(const QString& label);
  // An explanatory text in footnote size and the secondary colour (its row is its parent).
  QLabel* addNote(const QString& text);
  // Any content across the whole row; returns the row.
  QWidget* addRow(QWidget* content);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* newRow();

  Appearance appearance_;
  QVBoxLayout* rows_ = nullptr;
};

}  // namespace lanternmoss
