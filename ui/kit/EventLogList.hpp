#pragma once

// A session's event log as time-stamped lines, in the order given: the time in a 110-point
// column aligned to the first line of its label, which wraps. No scrolling, separators or
// placeholder of its own: the caller wraps it. A new list of entries updates the rows in
// place, keeping the row of every entry that stays.

#include <QWidget>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "ui/kit/KeyedRows.hpp"
#include "ui/presenters/EventLogRowPresentation.hpp"

class QLabel;
class QVBoxLayout;

namespace lanternmoss {

class EventLogRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTimeWidth = 110;

  explicit EventLogRow(const EventLogRowPresentation& row, QWidget* parent = nullptr);

  void setPresentation(const EventLogRowPresentation& row);
  const EventLogRowPresentation& presentation() const { return row_; }
  QLabel* timeLabel() const { return time_; }
  QLabel* textLabel() const { return label_; }

 private:
  void apply(const EventLogRowPresentation& row);

  EventLogRowPresentation row_;
  QLabel* time_ = nullptr;
  QLabel* label_ = nullptr;
};

class EventLogList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 10;

  explicit EventLogList(LocaleContext locale, QWidget* parent = nullptr);

  void setEvents(const std::vector<SessionEventLogEntry>& events);
  // In the order shown.
  std::vector<EventLogRow*> rows() const;

 private:
  LocaleContext locale_;
  QVBoxLayout* column_ = nullptr;
  KeyedRowWidgets<EventLogRow> rowsByID_;
};

}  // namespace lanternmoss
