#include "ui/kit/EventLogList.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/KeyedRows.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

EventLogRow::EventLogRow(const EventLogRowPresentation& row, QWidget* parent) : QWidget(parent) {
  setObjectName("eventLogRow");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  time_ =
      makeLabel({}, Typography::monospacedDigits(TextStyle::caption, FontWeight::regular), NamedColor::secondary, this);
  time_->setObjectName("eventLogTime");
  time_->setFixedWidth(kTimeWidth);
  time_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(time_, 0, Qt::AlignTop);
  label_ = makeLabel({}, Typography::font(TextStyle::subheadline), NamedColor::primary, this, true);
  label_->setObjectName("eventLogLabel");
  layout->addWidget(label_, 1, Qt::AlignTop);
  apply(row);
}

void EventLogRow::setPresentation(const EventLogRowPresentation& row) {
  if (row != row_) apply(row);
}

void EventLogRow::apply(const EventLogRowPresentation& row) {
  row_ = row;
  time_->setText(QString::fromStdString(row.timeText));
  label_->setText(QString::fromStdString(row.label));
  accessibility::setName(*this, QString::fromStdString(row.timeText + " " + row.label));
}

EventLogList::EventLogList(LocaleContext locale, QWidget* parent) : QWidget(parent), locale_(std::move(locale)) {
  setObjectName("eventLogList");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kSpacing);
}

void EventLogList::setEvents(const std::vector<SessionEventLogEntry>& events) {
  updateKeyedRows(*column_, rowsByID_, EventLogRowPresentation::rows(events, locale_),
                  [this](const EventLogRowPresentation& row) { return new EventLogRow(row, this); });
}

std::vector<EventLogRow*> EventLogList::rows() const { return keyedRowsInOrder<EventLogRow>(*column_); }

}  // namespace lanternmoss
