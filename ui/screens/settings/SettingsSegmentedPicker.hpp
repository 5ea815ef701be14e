#pragma once

// A picker drawn as a segmented control: one segment per choice on a rounded track, the chosen
// one raised. It shows what it is told; a click on another segment only reports the choice, so
// the owner decides what shows next.

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class SettingsSegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    QString label;
    QString objectName;
  };

  SettingsSegmentedPicker(const QString& accessibleName, const std::vector<Segment>& segments,
                          QWidget* parent = nullptr);

  // Shows the segment as chosen; -1 shows none. Reports nothing.
  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }
  int count() const { return static_cast<int>(segments_.size()); }
  QAbstractButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }

 Q_SIGNALS:
  // The user clicked a segment other than the one shown.
  void chosen(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  std::vector<QAbstractButton*> segments_;
  int current_ = -1;
};

}  // namespace lanternmoss
