#pragma once

// The round close button in the top corner of a modal sheet: "xmark" at 12, semibold, in the
// secondary colour, centred in 28 by 28 on a circle of the primary colour at 0.08.

#include <QAbstractButton>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

class SheetCloseButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 28;
  static constexpr double kSymbolSize = 12;

  // `accessibleName`: what closing means here ("Close Start Session").
  explicit SheetCloseButton(const QString& accessibleName, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
};

}  // namespace lanternmoss
