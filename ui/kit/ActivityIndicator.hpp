#pragma once

// The spinning wheel of an indeterminate wait, at the regular control size (32 by 32): twelve
// spokes whose brightness runs round once a second. With motion reduced it stands still.

#include <QWidget>

class QTimer;

namespace lanternmoss {

class ActivityIndicator : public QWidget {
 public:
  static constexpr int kRegularSize = 32;

  explicit ActivityIndicator(QWidget* parent = nullptr);

  // The spoke drawn brightest, 0 to 11.
  int leadingSpoke() const { return leadingSpoke_; }
  bool isSpinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* timer_ = nullptr;
  int leadingSpoke_ = 0;
};

}  // namespace lanternmoss
