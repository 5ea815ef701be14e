#include "ui/kit/Symbols.hpp"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

namespace lanternmoss {

bool Symbols::exists(const std::string& name) {
  return !name.empty() && QFile::exists(QStringLiteral(":/symbols/") + QString::fromStdString(name) + ".svg");
}

QString Symbols::resourcePath(const std::string& name) {
  if (!exists(name)) throw UnknownSymbolError(name);
  return QStringLiteral(":/symbols/") + QString::fromStdString(name) + ".svg";
}

void Symbols::paint(QPainter& painter, const QRectF& bounds, const std::string& name, const QColor& tint) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const int side = static_cast<int>(std::ceil(std::min(bounds.width(), bounds.height())));
  if (side <= 0) return;
  const QPixmap image = pixmap(name, tint, side, ratio);
  const QRectF target(bounds.center().x() - side / 2.0, bounds.center().y() - side / 2.0, side, side);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, image, QRectF(QPointF(0, 0), QSizeF(image.size())));
  painter.restore();
}

QPixmap Symbols::pixmap(const std::string& name, const QColor& tint, int size, double devicePixelRatio) {
  // Buttons and pills draw their symbols at every repaint; the artwork is read and rendered
  // once per look.
  const QString key = QStringLiteral("lanternmoss.symbol:%1:%2:%3:%4")
                          .arg(QString::fromStdString(name))
                          .arg(tint.rgba64().toArgb32(), 0, 16)
                          .arg(size)
                          .arg(devicePixelRatio);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  QSvgRenderer renderer(resourcePath(name));
  const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF drawn = renderer.defaultSize();
    drawn.scale(pixels, pixels, Qt::KeepAspectRatio);
    renderer.render(&painter,
                    QRectF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2, drawn.width(), drawn.height()));
    // The artwork's shape, filled with the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
  }
  QPixmap result = QPixmap::fromImage(image);
  result.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, result);
  return result;
}

QIcon Symbols::icon(const std::string& name, const QColor& tint, int size, int trailingGap) {
  QIcon icon;
  for (const double ratio : {1.0, 2.0}) {
    const QPixmap symbol = pixmap(name, tint, size, ratio);
    if (trailingGap <= 0) {
      icon.addPixmap(symbol);
      continue;
    }
    QPixmap padded(static_cast<int>(std::ceil((size + trailingGap) * ratio)), symbol.height());
    padded.fill(Qt::transparent);
    {
      QPainter painter(&padded);
      painter.drawPixmap(0, 0, symbol);
    }
    padded.setDevicePixelRatio(ratio);
    icon.addPixmap(padded);
  }
  return icon;
}

}  // namespace lanternmoss
