#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace lanternmoss::test {

// Counts the events of one type a widget receives.
class EventTally : public QObject {
 public:
  EventTally(QWidget& widget, QEvent::Type type) : type_(type) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

}  // namespace lanternmoss::test
