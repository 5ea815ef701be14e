#pragma once

// What a widget paints as text: every text item its painter draws, recorded by a paint engine
// of its own, with where it stands. Read as lines: the items on one baseline, left to right.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lanternmoss::test {

struct PaintedTextItem {
  QPointF baseline;
  QString text;
  double ascent = 0;
  double descent = 0;
  double width = 0;
  // The pen it was drawn with (a text drawn in a clear pen shows nothing).
  QColor pen;
};

struct PaintedLine {
  QString text;
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

class TextRecordingEngine final : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& changed) override {
    if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    if (changed.state() & QPaintEngine::DirtyPen) pen_ = changed.pen().color();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF& point, const QTextItem& item) override {
    if (item.text().isEmpty()) return;
    // A scaled painter (an SVG fitted to its widget) draws the item at its scale, and the item's
    // metrics are its own: they are scaled too.
    const double across = std::hypot(transform_.m11(), transform_.m12());
    const double down = std::hypot(transform_.m21(), transform_.m22());
    items.push_back(
        {transform_.map(point), item.text(), item.ascent() * down, item.descent() * down, item.width() * across, pen_});
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<PaintedTextItem> items;

 private:
  QTransform transform_;
  QColor pen_;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  // Measures as `like` does, so text is shaped as on screen.
  explicit TextRecordingDevice(const QWidget& like)
      : size_(like.size()), dpiX_(like.logicalDpiX()), dpiY_(like.logicalDpiY()) {}

  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<PaintedTextItem>& items() const { return engine_.items; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        return size_.width() * 254 / (10 * dpiX_);
      case PdmHeightMM:
        return size_.height() * 254 / (10 * dpiY_);
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return dpiX_;
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return dpiY_;
      case PdmNumColors:
        return 1 << 24;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        // What later Qt versions ask besides (the ratio's exact encoding) follows from the above.
        return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  int dpiX_;
  int dpiY_;
  mutable TextRecordingEngine engine_;
};

// The text items `widget` (and its children) paint, in the widget's coordinates.
inline std::vector<PaintedTextItem> paintedTextItems(QWidget& widget) {
  TextRecordingDevice device(widget);
  widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.items();
}

// The painted items grouped by baseline, top to bottom.
inline std::vector<PaintedLine> paintedLines(QWidget& widget) {
  std::vector<PaintedTextItem> items = paintedTextItems(widget);
  std::sort(items.begin(), items.end(), [](const PaintedTextItem& a, const PaintedTextItem& b) {
    return std::pair(a.baseline.y(), a.baseline.x()) < std::pair(b.baseline.y(), b.baseline.x());
  });
  std::vector<PaintedLine> lines;
  double baseline = -1e9;
  for (const PaintedTextItem& item : items) {
    if (lines.empty() || std::abs(item.baseline.y() - baseline) > 0.5) {
      baseline = item.baseline.y();
      lines.push_back({{}, baseline - item.ascent, baseline + item.descent, item.baseline.x(), item.baseline.x()});
    }
    PaintedLine& line = lines.back();
    line.text += item.text;
    line.top = std::min(line.top, baseline - item.ascent);
    line.bottom = std::max(line.bottom, baseline + item.descent);
    line.right = std::max(line.right, item.baseline.x() + item.width);
  }
  return lines;
}

}  // namespace lanternmoss::test
