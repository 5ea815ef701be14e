#pragma once

// A segmented control: one segment per choice in a row on a rounded track, the chosen one
// raised on a lighter plate. A click on a segment chooses it and reports the choice; setting
// the choice from outside reports nothing. The accessible name is the picker's title.

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

#include "ui/kit/Palette.hpp"

class QAbstractButton;

namespace lanternmoss {

class SegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;
  static constexpr double kCornerRadius = 7;

  SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent = nullptr);

  int currentIndex() const;
  void setCurrentIndex(int index);
  // In the order given.
  QAbstractButton* segment(int index) const;
  int count() const;

 Q_SIGNALS:
  // A click chose the segment (also when it was already chosen).
  void activated(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QButtonGroup group_;
};

}  // namespace lanternmoss
