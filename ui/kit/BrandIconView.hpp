#pragma once

// The application's square brand icon at a given size; not read by assistive technology.

#include <QIcon>
#include <QWidget>

class QPainter;

namespace lanternmoss {

// Draws an SVG resource as large as fits in `bounds`, aspect kept, centred.
void renderSvgFitted(QPainter& painter, const QString& resource, const QRectF& bounds);

class BrandIconView : public QWidget {
  Q_OBJECT

 public:
  explicit BrandIconView(double size, QWidget* parent = nullptr);

  // The icon as the application's and the windows' icon.
  static QIcon applicationIcon();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QIcon drawApplicationIcon();
};

}  // namespace lanternmoss
