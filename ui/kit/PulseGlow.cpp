#include "ui/kit/PulseGlow.hpp"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "ui/kit/CardShadow.hpp"

namespace lanternmoss {

namespace {

// How many rows and columns at each edge of a premultiplied picture are wholly clear; a wholly
// clear picture is all clear from the left and the top.
QMargins clearEdges(const QImage& picture) {
  const int width = picture.width();
  const int height = picture.height();
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return QMargins(width, height, 0, 0);
  return QMargins(left, top, width - 1 - right, height - 1 - bottom);
}

int stepOf(double level) { return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * PulseGlow::kSteps)); }

}  // namespace

double PulseGlow::steppedLevel(double level) { return static_cast<double>(stepOf(level)) / kSteps; }

void PulseGlow::setLook(Look look) {
  look_ = std::move(look);
  pictures_.clear();
  picturesDrawn_ = 0;
}

PulseGlow::Copy PulseGlow::copyFor(const QRectF& bar, qreal ratio) const {
  Copy copy;
  // Each end of the short copy holds the bar's corners and as much as the blur carries of their
  // light inwards: Qt's blur falls off exponentially, to a thousandth within three radii.
  copy.ends = std::ceil(look_.endWidth + 3 * (look_.peakBlur + 1));
  // One middle column, or two where the bar's width is even: Qt's blur halves the picture first,
  // so the short copy keeps the long one's pairs of columns as they are.
  copy.middle = std::fmod(bar.width(), 2.0) == 0 ? 2 : 1;
  // Columns are copied whole only at a whole pixel ratio; otherwise the bar is drawn at its width.
  copy.stretches = ratio == std::floor(ratio) && bar.width() > 2 * copy.ends + copy.middle;
  copy.width = copy.stretches ? 2 * copy.ends + copy.middle : bar.width();
  return copy;
}

QRectF PulseGlow::litArea(const QRectF& bar, double level, qreal ratio) {
  if (!look_.shape || bar.isEmpty()) return {};
  const Copy copy = copyFor(bar, ratio);
  const Picture& glow = picture(stepOf(level), copy.width, bar.height(), ratio);
  if (glow.clear.left() >= glow.image.width()) return {};
  const QMarginsF clear(glow.clear.left() / ratio, glow.clear.top() / ratio, glow.clear.right() / ratio,
                        glow.clear.bottom() / ratio);
  const QRectF whole = bar.adjusted(-reach(), -reach(), reach(), reach());
  // A stretched copy keeps its ends, and so their clear columns, at the long bar's ends.
  return whole.marginsRemoved(clear);
}

void PulseGlow::draw(QPainter& painter, const QRectF& bar, double level, qreal ratio) {
  if (!look_.shape || bar.isEmpty()) return;
  const double reach = this->reach();
  const auto [ends, middle, stretches, width] = copyFor(bar, ratio);
  const QImage& glow = picture(stepOf(level), width, bar.height(), ratio).image;
  const QPointF origin(bar.left() - reach, bar.top() - reach);
  if (!stretches) {
    painter.drawImage(origin, glow);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const double height = bar.height() + 2 * reach;
  const double imageHeight = glow.height();
  const double leftPixels = (reach + ends) * ratio;
  painter.drawImage(QRectF(origin.x(), origin.y(), reach + ends, height), glow, QRectF(0, 0, leftPixels, imageHeight));
  paintMiddle(painter, glow, leftPixels, QRectF(bar.left() + ends, origin.y(), bar.width() - 2 * ends, height), ratio);
  const double rightPixels = leftPixels + middle * ratio;
  painter.drawImage(QRectF(bar.right() - ends, origin.y(), ends + reach, height), glow,
                    QRectF(rightPixels, 0, glow.width() - rightPixels, imageHeight));
  painter.restore();
}

void PulseGlow::paintMiddle(QPainter& painter, const QImage& glow, double column, const QRectF& middle, qreal ratio) {
  // The middle column repeated across a strip, laid down unscaled piece by piece: Qt blends an
  // unscaled picture many pixels at once, a stretched one pixel by pixel.
  const int pixels = static_cast<int>(std::lround(middle.width() * ratio));
  const int stripPixels = std::min(pixels, kStripPixels);
  if (stripPixels <= 0) return;
  const auto from = static_cast<int>(std::lround(column));
  const std::tuple key(glow.cacheKey(), from, stripPixels);
  const QSize size(stripPixels, glow.height());
  if (stripFrom_ != key || strip_.size() != size) {
    stripFrom_ = key;
    // Made anew only for a new size: a fresh buffer at each step costs more than its fill.
    if (strip_.size() != size) strip_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < glow.height(); ++y) {
      const QRgb value = reinterpret_cast<const QRgb*>(glow.constScanLine(y))[from];
      auto* row = reinterpret_cast<QRgb*>(strip_.scanLine(y));
      std::fill(row, row + stripPixels, value);
    }
  }
  for (int done = 0; done < pixels; done += stripPixels) {
    const int piece = std::min(stripPixels, pixels - done);
    painter.drawImage(QRectF(middle.left() + done / ratio, middle.top(), piece / ratio, middle.height()), strip_,
                      QRectF(0, 0, piece, strip_.height()));
  }
}

const PulseGlow::Picture& PulseGlow::picture(int step, double width, double height, qreal ratio) {
  if (width != pictureWidth_ || height != pictureHeight_ || ratio != pictureRatio_) {
    pictures_.clear();
    pictureWidth_ = width;
    pictureHeight_ = height;
    pictureRatio_ = ratio;
  }
  if (const auto found = pictures_.find(step); found != pictures_.end()) return found->second;
  const double level = static_cast<double>(step) / kSteps;
  QPixmap shape((QSizeF(width, height) * ratio).toSize());
  shape.setDevicePixelRatio(ratio);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    look_.shape(painter, QRectF(0, 0, width, height), level);
  }
  QColor color = look_.color;
  color.setAlphaF(
      static_cast<float>(color.alphaF() * (look_.restOpacity + (look_.peakOpacity - look_.restOpacity) * level)));
  const double blur = look_.restBlur + (look_.peakBlur - look_.restBlur) * level;
  // The shadow alone: cast well clear of the shape, pictured with it (Qt leaves out of a shadow what
  // of its shape falls outside the picture) and cut out.
  const double reach = this->reach();
  const QPointF offset(width + 2 * reach + 16, 0);
  const QRectF whole(-reach, -reach, offset.x() + width + 2 * reach, height + 2 * reach);
  const QImage both = qtDropShadowPicture(shape, QPointF(0, 0), color, blur, offset, whole, ratio);
  const QRect glow(QPointF((offset.x() - reach - whole.left()) * ratio, 0).toPoint(),
                   (QSizeF(width + 2 * reach, height + 2 * reach) * ratio).toSize());
  ++picturesDrawn_;
  Picture picture{both.copy(glow), {}};
  picture.image.setDevicePixelRatio(ratio);
  picture.clear = clearEdges(picture.image);
  return pictures_[step] = std::move(picture);
}

}  // namespace lanternmoss
