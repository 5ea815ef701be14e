#pragma once

// A plain button whose whole label is a block of child widgets laid out by its own layout, so
// a click anywhere on the block presses it; optionally on a filled continuous rounded
// rectangle with an edge. Children are made transparent to the mouse as they are added.

#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace lanternmoss {

class BlockButton : public QAbstractButton {
  Q_OBJECT

 public:
  struct Surface {
    double cornerRadius = 0;
    QColor fill;
    // Drawn inside the bounds, `edgeWidth` wide; none draws no edge.
    std::optional<QColor> edge{};
    double edgeWidth = 1;
  };

  explicit BlockButton(std::optional<Surface> surface = std::nullopt, QWidget* parent = nullptr);

  void setSurface(std::optional<Surface> surface);
  const std::optional<Surface>& surface() const { return surface_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void childEvent(QChildEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<Surface> surface_;
};

}  // namespace lanternmoss
