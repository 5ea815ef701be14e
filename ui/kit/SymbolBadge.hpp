#pragma once

// A symbol centred on a filled circle: the menu-bar label's badge, the insight banner's icon.

#include <QColor>
#include <QWidget>
#include <string>

namespace lanternmoss {

class SymbolBadge : public QWidget {
  Q_OBJECT

 public:
  // `diameter`: the circle (and the widget); `symbolSize`: the symbol's box inside it.
  SymbolBadge(std::string symbolName, QColor symbolColor, QColor circleColor, double diameter, double symbolSize,
              QWidget* parent = nullptr);

  const std::string& symbolName() const { return symbolName_; }
  QColor symbolColor() const { return symbolColor_; }
  QColor circleColor() const { return circleColor_; }
  void setSymbol(std::string symbolName, QColor symbolColor, QColor circleColor);

  static void paint(QPainter& painter, const QRectF& bounds, const std::string& symbolName, const QColor& symbolColor,
                    const QColor& circleColor, double symbolSize);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbolName_;
  QColor symbolColor_;
  QColor circleColor_;
  double symbolSize_;
};

}  // namespace lanternmoss
