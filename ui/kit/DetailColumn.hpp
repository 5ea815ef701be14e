#pragma once

// The main window's detail column: the window-wide gradient beneath the screens, from the
// window's background to the page's, laid down from a picture of it.

#include <QGradientStops>
#include <QImage>
#include <QSize>
#include <QWidget>

namespace lanternmoss {

class DetailColumn : public QWidget {
 public:
  explicit DetailColumn(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QImage picture_;
  QSize pictureFor_;
  QGradientStops pictureLook_;
};

}  // namespace lanternmoss
