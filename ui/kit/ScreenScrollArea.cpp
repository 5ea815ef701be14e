#include "ui/kit/ScreenScrollArea.hpp"

namespace lanternmoss {

QScrollArea* makeScreenScrollArea(const QString& objectName, Qt::ScrollBarPolicy vertical, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(vertical);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace lanternmoss
