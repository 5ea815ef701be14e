#pragma once

// What the interface asks a screen reader to say while one of these lives: before Qt had
// announcements of its own (6.8), a notification that shows, whose name is what is said. Offscreen
// no reader is active and Qt passes no accessibility event on, so it is read from the widgets'
// own show events, sent where Qt tells the reader the notification shows.

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace lanternmoss::test {

class ReaderEvents : public QObject {
 public:
  // Whether what is said can be heard here: Qt's own announcements reach only an active reader.
  static constexpr bool kHearsAnnouncements = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

  ReaderEvents() { QApplication::instance()->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      if (QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
          shown && shown->role() == QAccessible::Notification)
        said << shown->text(QAccessible::Name);
    return false;
  }

  // What was asked to be said, in order.
  QStringList said;
};

}  // namespace lanternmoss::test
