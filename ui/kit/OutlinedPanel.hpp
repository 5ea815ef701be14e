#pragma once

// The faint panel behind a group of controls (the rule editor's form, the rule search field):
// a continuous rounded rectangle filled with the primary colour at 4 % and outlined with it at
// 8 %, one point wide.

#include <QWidget>

namespace lanternmoss {

class OutlinedPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OutlinedPanel(double cornerRadius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double cornerRadius_;
};

}  // namespace lanternmoss
