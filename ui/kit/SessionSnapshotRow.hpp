#pragma once

// A past or current session in a selectable card: its title and date, its focus rate, its
// dominant state as a pill with the tracked time, and its main distraction source. A button
// with no action of its own: the list it sits in decides what a click selects or opens.

#include <QAbstractButton>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/presenters/SessionSnapshotRowPresentation.hpp"

class QLabel;

namespace lanternmoss {

class StatePill;

class SessionSnapshotRow : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kPadding = 14;
  static constexpr double kCornerRadius = 18;

  SessionSnapshotRow(const SessionSnapshot& snapshot, bool isSelected, LocaleContext locale, QWidget* parent = nullptr);

  // Updates the row in place; an equal presentation changes nothing.
  void setSnapshot(const SessionSnapshot& snapshot, bool isSelected);
  const SessionSnapshotRowPresentation& presentation() const { return row_; }

  QLabel* titleLabel() const { return title_; }
  QLabel* dateLabel() const { return date_; }
  QLabel* focusRateLabel() const { return rate_; }
  StatePill* statePill() const { return pill_; }
  QLabel* durationLabel() const { return duration_; }
  QLabel* sourceLabel() const { return source_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor rowFill(bool selected) const;
  void apply(const SessionSnapshotRowPresentation& row);

  LocaleContext locale_;
  Appearance appearance_;
  SessionSnapshotRowPresentation row_;
  QLabel* title_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* rate_ = nullptr;
  StatePill* pill_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* source_ = nullptr;
};

}  // namespace lanternmoss
