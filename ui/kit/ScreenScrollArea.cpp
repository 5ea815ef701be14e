#include "ui/kit/ScreenScrollArea.hpp"

#include <QVBoxLayout>

namespace lanternmoss {

QScrollArea* makeScreenScrollArea(QWidget* owner, const QString& objectName) {
  auto* outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(owner);
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  return scroll;
}

void setScreenPage(QScrollArea& scroll, QWidget* page) {
  scroll.setWidget(page);
  page->setAutoFillBackground(false);
}

}  // namespace lanternmoss
