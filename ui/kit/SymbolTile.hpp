#pragma once

// A symbol centred on a rounded square: the icon tiles of the mode cards, the mode
// explainer's header and its rows.

#include <QColor>
#include <QWidget>
#include <string>

class QPainter;

namespace lanternmoss {

class SymbolTile : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    std::string symbolName;
    QColor symbolColor;
    QColor fill;
    double side = 44;
    double cornerRadius = 14;
    double symbolSize = 18;
  };

  explicit SymbolTile(Look look, QWidget* parent = nullptr);

  const Look& look() const { return look_; }

  static void paint(QPainter& painter, const QRectF& bounds, const Look& look);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

}  // namespace lanternmoss
