#pragma once

// What a record card shows once its record exists: the tinted hero card (badge, session title,
// start date, outcome capsule, headline metric and, on the best record, the share control), in
// its wide arrangement when that fits and its narrow one otherwise; the four fact tiles; the
// primary-distraction line.

#include <QWidget>

#include "ui/presenters/DashboardRecordPresentation.hpp"

namespace lanternmoss {

class FitBox;
class NumericText;
class ShareMenuButton;

class DashboardRecordView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFactColumnMinimum = 140;

  explicit DashboardRecordView(const DashboardRecordPresentation& record, QWidget* parent = nullptr);

  const DashboardRecordPresentation& presentation() const { return record_; }
  // The hero card's arrangements: 0 wide, 1 narrow.
  FitBox* heroArrangement() const { return hero_; }
  // None unless the record offers sharing.
  ShareMenuButton* shareButton() const { return share_; }
  // The headline metric's value.
  NumericText& headlineValue() const { return *headline_; }

 private:
  DashboardRecordPresentation record_;
  FitBox* hero_ = nullptr;
  ShareMenuButton* share_ = nullptr;
  NumericText* headline_ = nullptr;
};

}  // namespace lanternmoss
