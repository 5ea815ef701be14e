#include "ui/kit/ScreenScrollArea.hpp"

#include <QVBoxLayout>

#include "ui/kit/FocusRing.hpp"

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
  // A stop of the keyboard, whose arrows scroll it: ringed like a control when it has the focus.
  FocusRing::setShape(*scroll, 0);
  return scroll;
}

QScrollArea* makeScreenScrollArea(QWidget* owner, const QString& objectName) {
  auto* outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = makeScreenScrollArea(objectName, Qt::ScrollBarAlwaysOff, owner);
  outer->addWidget(scroll);
  return scroll;
}

void setScreenPage(QScrollArea& scroll, QWidget* page) {
  scroll.setWidget(page);
  page->setAutoFillBackground(false);
}

}  // namespace lanternmoss
