#pragma once

// The two period charts, painted over their axis-and-mark models: the focus-rate trend (a
// green area, line and points per day over 0 to 100 per cent, labelled on the trailing side)
// and the daily breakdown (one stacked bar of state colours per calendar day, minutes on the
// leading side, the states' legend below). The caller gives the height; the charts fill it.

#include <QWidget>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "ui/presenters/AnalyticsChartModel.hpp"

namespace lanternmoss {

class FocusTrendChart : public QWidget {
  Q_OBJECT

 public:
  explicit FocusTrendChart(LocaleContext locale, QWidget* parent = nullptr);
  // `now` places an empty plot.
  void setPoints(const std::vector<DayFocusTrendPoint>& points, Date now);
  const FocusTrendChartModel& model() const { return model_; }
  // Where the marks are drawn, inside the axis labels.
  QRectF plotRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LocaleContext locale_;
  FocusTrendChartModel model_;
};

class DailyBreakdownChart : public QWidget {
  Q_OBJECT

 public:
  explicit DailyBreakdownChart(LocaleContext locale, QWidget* parent = nullptr);
  void setPoints(const std::vector<DayBreakdownPoint>& points, Date now);
  const DailyBreakdownChartModel& model() const { return model_; }
  QRectF plotRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LocaleContext locale_;
  DailyBreakdownChartModel model_;
};

}  // namespace lanternmoss
