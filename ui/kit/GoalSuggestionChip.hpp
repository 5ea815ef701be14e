#pragma once

// A suggestion for a session's goal: its text on a capsule of the accent colour, stronger while
// the goal is exactly this suggestion. What a click does is the host's.

#include <QAbstractButton>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class GoalSuggestionChip : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHorizontalPadding = 12;
  static constexpr int kVerticalPadding = 8;

  GoalSuggestionChip(const QString& title, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  bool highlighted_ = false;
};

}  // namespace lanternmoss
