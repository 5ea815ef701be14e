#include "ui/kit/AnalyticsCharts.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Hatch.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/ChartDescriptions.hpp"

namespace lanternmoss {

namespace {

constexpr double kLabelGap = 6;
constexpr double kPointDiameter = 7;
constexpr double kLegendSwatch = 8;
constexpr double kLegendSpacing = 12;
// The stripes of hatched time: light lines across the colour, rising to the right.
constexpr double kBarHatchSpacing = 6;
constexpr double kSwatchHatchSpacing = 3;

QFont axisFont() { return Typography::font(TextStyle::caption2); }
QColor gridColor() { return Palette::color(NamedColor::primary, 0.1); }
QColor labelColor() { return Palette::color(NamedColor::secondary); }

double widestLabel(const std::vector<ChartAxisTick>& ticks) {
  const QFontMetricsF metrics(axisFont());
  double widest = 0;
  for (const ChartAxisTick& tick : ticks)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick.label)));
  return widest;
}

double labelLineHeight() { return QFontMetricsF(axisFont()).height(); }

// Grid lines with their labels beside the plot, on the leading or the trailing side.
void paintYAxis(QPainter& painter, const QRectF& plot, const std::vector<ChartAxisTick>& ticks, double maximum,
                bool leading) {
  painter.setFont(axisFont());
  const double lineHeight = labelLineHeight();
  for (const ChartAxisTick& tick : ticks) {
    const double y = plot.bottom() - (maximum > 0 ? tick.value / maximum : 0) * plot.height();
    painter.setPen(QPen(gridColor(), 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(labelColor());
    const QRectF box = leading ? QRectF(0, y - lineHeight / 2, plot.left() - kLabelGap, lineHeight)
                               : QRectF(plot.right() + kLabelGap, y - lineHeight / 2, 200, lineHeight);
    painter.drawText(box, (leading ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                     QString::fromStdString(tick.label));
  }
}

// Labels under the plot, centred on their positions and kept inside the widget.
void paintXLabels(QPainter& painter, const QRectF& plot, double widgetWidth,
                  const std::vector<std::pair<double, QString>>& labels) {
  painter.setFont(axisFont());
  painter.setPen(labelColor());
  const QFontMetricsF metrics(axisFont());
  for (const auto& [x, text] : labels) {
    const double width = metrics.horizontalAdvance(text);
    const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, widgetWidth - width));
    painter.drawText(QRectF(left, plot.bottom() + 4, width + 1, labelLineHeight()), Qt::AlignCenter, text);
  }
}

}  // namespace

FocusTrendChart::FocusTrendChart(LocaleContext locale, QWidget* parent) : QWidget(parent), locale_(std::move(locale)) {
  setObjectName("focusTrendChart");
  accessibility::setRole(*this, QAccessible::Chart);
  setAccessibleName("Focus Trend");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FocusTrendChart::setPoints(const std::vector<DayFocusTrendPoint>& points, Date now) {
  setAccessibleDescription(QString::fromStdString(focusTrendDescription(points, locale_, now)));
  FocusTrendChartModel model = FocusTrendChartModel::make(points, locale_, now);
  if (model == model_) return;
  model_ = std::move(model);
  update();
}

QRectF FocusTrendChart::plotRect() const {
  const double trailing = widestLabel(model_.yTicks) + kLabelGap;
  const double top = labelLineHeight() / 2;
  return QRectF(0, top, std::max(0.0, width() - trailing), std::max(0.0, height() - top - labelLineHeight() - 6));
}

void FocusTrendChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plot = plotRect();
  paintYAxis(painter, plot, model_.yTicks, 1, false);
  const auto xOf = [&](Date date) { return plot.left() + model_.xDomain.fraction(date) * plot.width(); };
  const auto yOf = [&](double rate) { return plot.bottom() - rate * plot.height(); };
  std::vector<std::pair<double, QString>> labels;
  for (const ChartAxisTick& tick : model_.xTicks)
    labels.emplace_back(xOf(tick.value), QString::fromStdString(tick.label));
  paintXLabels(painter, plot, width(), labels);
  if (model_.points.empty()) return;

  painter.save();
  painter.setClipRect(plot.adjusted(-kPointDiameter, -kPointDiameter, kPointDiameter, 0));
  const QColor green = Palette::color(NamedColor::green);
  QPainterPath line;
  QPainterPath area;
  for (std::size_t i = 0; i < model_.points.size(); ++i) {
    const QPointF at(xOf(model_.points[i].day), yOf(model_.points[i].focusRate));
    if (i == 0) {
      line.moveTo(at);
      area.moveTo(at.x(), plot.bottom());
    }
    line.lineTo(at);
    area.lineTo(at);
  }
  area.lineTo(xOf(model_.points.back().day), plot.bottom());
  area.closeSubpath();
  painter.fillPath(area, withOpacity(green, FocusTrendChartModel::kAreaOpacity));
  painter.setPen(QPen(green, FocusTrendChartModel::kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(line);
  painter.setPen(Qt::NoPen);
  painter.setBrush(green);
  for (const FocusTrendChartModel::Point& point : model_.points)
    painter.drawEllipse(QPointF(xOf(point.day), yOf(point.focusRate)), kPointDiameter / 2, kPointDiameter / 2);
  painter.restore();
}

DailyBreakdownChart::DailyBreakdownChart(LocaleContext locale, QWidget* parent)
    : QWidget(parent), locale_(std::move(locale)) {
  setObjectName("dailyBreakdownChart");
  accessibility::setRole(*this, QAccessible::Chart);
  setAccessibleName("Breakdown");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DailyBreakdownChart::setPoints(const std::vector<DayBreakdownPoint>& points, Date now) {
  setAccessibleDescription(QString::fromStdString(dailyBreakdownDescription(points, locale_, now)));
  DailyBreakdownChartModel model = DailyBreakdownChartModel::make(points, locale_, now);
  if (model == model_) return;
  model_ = std::move(model);
  update();
}

namespace {

// The legend's entries placed from the left edge, continuing on a new line when one would pass
// the width: each entry's swatch position and its line.
struct LegendPlace {
  double x = 0;
  int line = 0;
};

std::vector<LegendPlace> legendPlaces(double width) {
  const QFontMetricsF metrics(axisFont());
  std::vector<LegendPlace> places;
  double x = 0;
  int line = 0;
  for (const BreakdownLegendEntry& entry : breakdownLegend()) {
    const double entryWidth = kLegendSwatch + 4 + metrics.horizontalAdvance(QString::fromStdString(entry.title));
    if (x > 0 && x + entryWidth > width) {
      x = 0;
      ++line;
    }
    places.push_back({x, line});
    x += entryWidth + kLegendSpacing;
  }
  return places;
}

}  // namespace

QRectF DailyBreakdownChart::plotRect() const {
  const double leading = widestLabel(model_.yTicks) + kLabelGap;
  const double top = labelLineHeight() / 2;
  // Below the plot: the day labels, then the legend's lines.
  const int legendLines = legendPlaces(width()).back().line + 1;
  const double below = labelLineHeight() + 6 + legendLines * labelLineHeight() + 8;
  return QRectF(leading, top, std::max(0.0, width() - leading), std::max(0.0, height() - top - below));
}

void DailyBreakdownChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plot = plotRect();
  paintYAxis(painter, plot, model_.yTicks, model_.yMaximum, true);
  for (const BreakdownBarRect& bar : model_.layout(plot.width(), plot.height())) {
    const QRectF rect(plot.left() + bar.x, plot.top() + bar.y, bar.width, bar.height);
    QPainterPath shape;
    shape.addRoundedRect(rect, bar.cornerRadius, bar.cornerRadius);
    const QColor fill = Palette::color(breakdownColor(bar.state));
    painter.fillPath(shape, fill);
    if (isBreakdownHatched(bar.state)) paintHatch(painter, shape, fill, kBarHatchSpacing);
  }
  std::vector<std::pair<double, QString>> labels;
  for (const ChartAxisTick& tick : model_.xTicks)
    labels.emplace_back(plot.left() + model_.xDomain.fraction(tick.value) * plot.width(),
                        QString::fromStdString(tick.label));
  paintXLabels(painter, plot, width(), labels);

  // The legend: a swatch and a title per charted state, under the day labels.
  painter.setFont(axisFont());
  const QFontMetricsF metrics(axisFont());
  const std::vector<LegendPlace> places = legendPlaces(width());
  const double top = plot.bottom() + labelLineHeight() + 6 + 4;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const BreakdownLegendEntry& entry = breakdownLegend()[i];
    const double x = places[i].x;
    const double y = top + places[i].line * labelLineHeight();
    // A striped state's swatch is a square, the others' a dot: its shape tells it apart too.
    QPainterPath swatch;
    const QRectF place(x, y + (labelLineHeight() - kLegendSwatch) / 2, kLegendSwatch, kLegendSwatch);
    if (entry.hatched)
      swatch.addRoundedRect(place, 1.5, 1.5);
    else
      swatch.addEllipse(place);
    const QColor fill = Palette::color(entry.color);
    painter.fillPath(swatch, fill);
    if (entry.hatched) paintHatch(painter, swatch, fill, kSwatchHatchSpacing);
    const QString title = QString::fromStdString(entry.title);
    painter.setPen(labelColor());
    painter.drawText(QRectF(x + kLegendSwatch + 4, y, metrics.horizontalAdvance(title) + 1, labelLineHeight()),
                     Qt::AlignVCenter, title);
  }
}

}  // namespace lanternmoss
