#pragma once

#include <QWidget>

namespace lanternmoss {

// The brand wordmark at a given height, its width following the artwork's aspect ratio; read
// by assistive technology as "Lanternmoss".
class BrandWordmarkView : public QWidget {
  Q_OBJECT

 public:
  explicit BrandWordmarkView(double height, QWidget* parent = nullptr);

  // Width over height of the artwork.
  static double aspectRatio();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lanternmoss
