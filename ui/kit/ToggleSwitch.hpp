#pragma once

// A switch: a capsule track, the accent colour when on and a gray when off, with a white knob
// at the end that is on. Checkable; disabled it fades and cannot be changed.

#include <QAbstractButton>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kWidth = 38;
  static constexpr int kHeight = 22;

  explicit ToggleSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
};

}  // namespace lanternmoss
