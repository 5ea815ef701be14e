#pragma once

// The menu-bar panels' card: the caller's content padded 14 on a rounded (radius 20) fill
// with a hairline.

#include <QWidget>

#include "ui/kit/Palette.hpp"

class QVBoxLayout;

namespace lanternmoss {

class MenuBarSurfaceCard : public QWidget {
  Q_OBJECT

 public:
  explicit MenuBarSurfaceCard(QWidget* parent = nullptr);

  QVBoxLayout* contentLayout() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QVBoxLayout* content_ = nullptr;
};

}  // namespace lanternmoss
