#include "ui/kit/DetailColumn.hpp"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

DetailColumn::DetailColumn(QWidget* parent) : QWidget(parent) { setObjectName("detailColumn"); }

void DetailColumn::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const Appearance appearance = Palette::appearance();
  QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
  gradient.setColorAt(0, Palette::color(NamedColor::windowBackground, appearance));
  gradient.setColorAt(1, appearance == Appearance::dark
                             ? Palette::color(NamedColor::underPageBackground, appearance, 0.95)
                             : Palette::color(NamedColor::controlBackground, appearance));
  // Whatever changes over the column (a clock's digits each second, the pulse's glow) has the
  // gradient painted beneath it again: it is laid down from a picture of it, drawn once for the
  // column's size and look, where the column lies on whole pixels.
  const std::optional<qreal> ratio = wholePixelScale(painter, QRectF(rect()));
  if (!ratio) {
    paintInPoolFreeBands(painter, event->region(), [&] { painter.fillRect(rect(), gradient); });
    return;
  }
  const QGradientStops stops = gradient.stops();
  if (picture_.isNull() || pictureFor_ != size() || picture_.devicePixelRatio() != *ratio || pictureLook_ != stops) {
    // An opaque gradient is copied, a translucent one (the dark scheme's) blended as it was.
    const bool opaque =
        std::all_of(stops.begin(), stops.end(), [](const QGradientStop& stop) { return stop.second.alpha() == 255; });
    picture_ =
        QImage((QSizeF(size()) * *ratio).toSize(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(*ratio);
    QPainter drawing(&picture_);
    drawing.setCompositionMode(QPainter::CompositionMode_Source);
    paintInPoolFreeBands(drawing, QRegion(rect()), [&] { drawing.fillRect(rect(), gradient); });
    pictureFor_ = size();
    pictureLook_ = stops;
  }
  paintInPoolFreeBands(painter, event->region(), [&] { painter.drawImage(QPointF(0, 0), picture_); });
}

void DetailColumn::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Nothing to keep for a column nobody sees.
  picture_ = QImage();
}

}  // namespace lanternmoss
