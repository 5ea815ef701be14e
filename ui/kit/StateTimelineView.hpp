#pragma once

// A session's states as a 50-point strip of coloured blocks whose widths follow their
// durations, scrolling sideways when the blocks need more room than offered. A following
// timeline (the live session's) keeps its newest block in view after every change. New
// segments update the blocks in place: a block whose look is unchanged is left alone.

#include <QWidget>
#include <vector>

#include "model/Records.hpp"
#include "ui/presenters/StateTimelinePresentation.hpp"

class QScrollArea;

namespace lanternmoss {

class StateTimelineBlockView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 8;
  static constexpr int kTitlePadding = 6;

  explicit StateTimelineBlockView(const StateTimelineBlock& block, QWidget* parent = nullptr);

  void setBlock(const StateTimelineBlock& block);
  const StateTimelineBlock& block() const { return block_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StateTimelineBlock block_;
};

class StateTimelineView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 50;
  static constexpr int kSpacing = static_cast<int>(StateTimelinePresentation::kSpacing);

  explicit StateTimelineView(bool followsLatestSegment, QWidget* parent = nullptr);

  void setSegments(const std::vector<StateSegmentRecord>& segments);
  const StateTimelinePresentation& presentation() const { return presentation_; }
  bool followsLatestSegment() const { return followsLatestSegment_; }
  // In the strip's order.
  const std::vector<StateTimelineBlockView*>& blocks() const { return blocks_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The strip inside the scroll area, as wide as its blocks need.
  QWidget* strip() const { return strip_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void layOutBlocks();
  void scrollToLatestSegment();

  bool followsLatestSegment_;
  StateTimelinePresentation presentation_;
  QScrollArea* scroll_ = nullptr;
  QWidget* strip_ = nullptr;
  std::vector<StateTimelineBlockView*> blocks_;
};

}  // namespace lanternmoss
