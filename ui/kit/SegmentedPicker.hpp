#pragma once

// A segmented picker: a row of equally wide segments on a rounded track, one of them selected.
// Choosing a segment reports its index and changes nothing else; the owner sets the selection
// from its own state, so the picker never holds a copy of a value it does not own.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace lanternmoss {

class SegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;

  // `label` is the picker's accessible name; each segment is named `objectPrefix` + "." + the
  // segment's key, so that tests and the hook can press it.
  struct Segment {
    QString key;
    QString title;
  };
  SegmentedPicker(const QString& label, const QString& objectPrefix, std::vector<Segment> segments,
                  std::function<void(int)> onChoose, QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  QAbstractButton* segment(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QAbstractButton*> buttons_;
  std::function<void(int)> onChoose_;
  int selected_ = -1;
};

}  // namespace lanternmoss
