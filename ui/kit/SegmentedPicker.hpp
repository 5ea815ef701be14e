#pragma once

// A segmented picker: a row of segments on a rounded track, one of them raised as selected.
// Over a screen's content (the analytics range and source tabs) the segments share the width
// equally; as a control in a settings form each is as wide as its title. A click on another
// segment only reports its index: the owner sets the selection from its own state, so the
// picker never holds a copy of a value it does not own, and a value the owner refuses never
// shows.
//
// From the keyboard the picker is one stop, as a group of radio buttons is: Tab reaches its
// selected segment (the first while none is), and the arrows move along the segments and choose
// the one they reach.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/kit/Typography.hpp"

namespace lanternmoss {

struct SegmentedPickerLook {
  TextStyle titles = TextStyle::subheadline;
  // Equal segments across the width offered; else each as wide as its title.
  bool fillsWidth = true;
};

class SegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;

  using Look = SegmentedPickerLook;
  // A control in a row of a settings form: titles a size larger, the picker as wide as they are.
  static constexpr Look kFormControl{TextStyle::callout, false};

  // `label` is the picker's accessible name; each segment is named `objectPrefix` + "." + the
  // segment's key, so that tests and the hook can press it.
  struct Segment {
    QString key;
    QString title;
  };
  SegmentedPicker(const QString& label, const QString& objectPrefix, std::vector<Segment> segments,
                  std::function<void(int)> onChoose, QWidget* parent = nullptr, Look look = {});

  // Shows the segment as selected; -1 shows none. Reports nothing.
  void setSelected(int index);
  int selected() const { return selected_; }
  int count() const { return static_cast<int>(buttons_.size()); }
  QAbstractButton* segment(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  QSize sizeHint() const override;
  // The titles kept whole: a picker that fits them can narrow to less than its ideal width.
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Only the segment the keyboard stops on takes Tab.
  void placeTabStop();
  void choose(int index);

  std::vector<QAbstractButton*> buttons_;
  std::function<void(int)> onChoose_;
  Look look_;
  int selected_ = -1;
};

}  // namespace lanternmoss
