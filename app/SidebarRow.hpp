#pragma once

// One destination of the main window's sidebar: its symbol and title, checked while selected.
// The destinations are one stop of the keyboard's Tab order, the selected row; Up and Down (Home
// and End) move to another row and select it, as in a list.

#include <QAbstractButton>

#include "ui/presenters/DestinationRow.hpp"

namespace lanternmoss {

class SidebarRow : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SidebarRow(const DestinationRow& row, QWidget* parent = nullptr);

  AppDestination destination() const { return row_.destination; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DestinationRow row_;
};

}  // namespace lanternmoss
