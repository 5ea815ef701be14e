#pragma once

// The interface's symbols: each name of ui/kit/Symbols.table is an SVG compiled into the
// program, painted in the tint the caller gives. An unknown name is an error, never a
// blank.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <stdexcept>
#include <string>

class QPainter;

namespace lanternmoss {

class UnknownSymbolError : public std::out_of_range {
 public:
  explicit UnknownSymbolError(const std::string& name) : std::out_of_range("No symbol named \"" + name + "\".") {}
};

class Symbols {
 public:
  static bool exists(const std::string& name);
  // ":/symbols/<name>.svg"; throws UnknownSymbolError.
  static QString resourcePath(const std::string& name);
  // The symbol fitted into `bounds` (aspect kept, centred), in `tint`.
  static void paint(QPainter& painter, const QRectF& bounds, const std::string& name, const QColor& tint);
  // A square image `size` logical pixels wide at the device pixel ratio.
  static QPixmap pixmap(const std::string& name, const QColor& tint, int size, double devicePixelRatio = 1.0);
  // `trailingGap` blank pixels after the symbol keep a button's title off it; the button's
  // icon size is then (size + trailingGap) by size.
  static QIcon icon(const std::string& name, const QColor& tint, int size = 16, int trailingGap = 0);
};

}  // namespace lanternmoss
