#include "ui/kit/TickingText.hpp"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/kit/Label.hpp"
#include "ui/kit/NumericText.hpp"

namespace lanternmoss {

namespace {

// A ticking text's shape: its digits all made 0, in a font (its key) at a size. The font itself is
// not kept: a font kept past the application's end holds engines that are then never freed.
struct TickShape {
  QString font;
  int height = 0;
  QString shape;
  bool operator==(const TickShape& other) const = default;
};

size_t qHash(const TickShape& key, size_t seed = 0) { return qHashMulti(seed, key.font, key.height, key.shape); }

// The label's font's key, formatted once per label and font rather than at every tick: the last
// few labels asked for (a clock ticks in three or four at once) and their fonts.
QString tickFontKey(const QLabel& label) {
  struct Known {
    const QLabel* label = nullptr;
    QFont font;
    QString key;
  };
  static std::array<Known, 8> known;
  static std::size_t next = 0;
  // Fonts are not kept past the application: they would hold engines never freed.
  static const bool forgotten = [] {
    qAddPostRoutine([] { known.fill(Known()); });
    return true;
  }();
  Q_UNUSED(forgotten);
  const QFont& font = label.font();
  for (const Known& each : known)
    if (each.label == &label && each.font == font) return each.key;
  Known& taken = known[next++ % known.size()];
  taken = {&label, font, font.key()};
  return taken.key;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

struct TickExtent {
  // The widest of the shape's texts with one digit throughout.
  QRect widest;
  // Whether every text of the shape stands within `widest`: each character where the text of its
  // digit throughout puts it (digits of one advance, no pair of neighbours kerned).
  bool holdsEveryText = false;
};

bool same(double a, double b) { return std::abs(a - b) < 1.0 / 256; }

// Whether every digit takes one advance (asked with the pair "0"), or two neighbours, each any
// digit where it is "0", stand where their advances put them (no pair of them kerned). Asked once
// per font and pair: a clock's new shape (its tenth second, its first minute) is made of pairs
// already asked, and shaping each of a hundred pairs again would stall that second.
bool keepTheirPlaces(const TickShape& pair, const QFontMetricsF& metrics) {
  static QHash<TickShape, bool> known;
  if (const auto found = known.constFind(pair); found != known.constEnd()) return *found;
  const auto digits = [](QChar c) { return isDigit(c) ? QStringLiteral("0123456789") : QString(c); };
  bool kept = true;
  if (pair.shape.size() == 1) {
    const double digit = metrics.horizontalAdvance(QChar(u'0'));
    for (char16_t d = u'1'; d <= u'9' && kept; ++d) kept = same(metrics.horizontalAdvance(QChar(d)), digit);
  } else {
    for (QChar left : digits(pair.shape[0]))
      for (QChar right : digits(pair.shape[1]))
        if (kept)
          kept = same(metrics.horizontalAdvance(QString(left) + right),
                      metrics.horizontalAdvance(left) + metrics.horizontalAdvance(right));
  }
  if (known.size() >= 1024) known.clear();
  known.insert(pair, kept);
  return kept;
}

bool charactersKeepTheirPlaces(const TickShape& key, const QFontMetricsF& metrics) {
  if (!keepTheirPlaces({key.font, key.height, QStringLiteral("0")}, metrics)) return false;
  for (qsizetype i = 0; i + 1 < key.shape.size(); ++i) {
    if (!isDigit(key.shape[i]) && !isDigit(key.shape[i + 1])) continue;
    if (!keepTheirPlaces({key.font, key.height, key.shape.mid(i, 2)}, metrics)) return false;
  }
  return true;
}

// A clock asks every second with the same shape; what is measured of it is kept by font and shape.
TickExtent tickExtent(const QString& fontKey, const QFont& font, const QString& text) {
  static QHash<TickShape, TickExtent> measured;
  const QFontMetrics metrics(font);
  TickShape key{fontKey, metrics.height(), tickShape(text)};
  auto found = measured.constFind(key);
  if (found == measured.constEnd()) {
    TickExtent extent;
    QString shape = key.shape;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
      std::replace_if(shape.begin(), shape.end(), isDigit, QChar(digit));
      extent.widest |= metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, shape);
    }
    extent.holdsEveryText = charactersKeepTheirPlaces(key, QFontMetricsF(font));
    if (measured.size() >= 256) measured.clear();
    found = measured.insert(key, extent);
  }
  return *found;
}

// The columns of pixels a character's ink covers, as the raster engine draws it in the font at
// `x` (its antialiasing, the glyph's own place at the fraction of a pixel it falls on, the pixel
// ratio), from floor(x). Measured by drawing it, once per font, character and fraction (a digit
// with the other nine), on an opaque buffer and a translucent one (the window's may be either:
// subpixel antialiasing, which widens the ink, draws only on an opaque one).
struct InkColumns {
  int first = 1;
  int last = 0;
  bool any() const { return first <= last; }
};

struct InkKey {
  int font = 0;
  char16_t character = 0;
  int fraction = 0;
  int ratio = 1;
  int dpi = 0;
  bool operator==(const InkKey& other) const = default;
};

size_t qHash(const InkKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.font, key.character, key.fraction, key.ratio, key.dpi);
}

// The ink of each of `characters`, each drawn at the fraction of a pixel on its own place in one
// picture: a clock's digit met at a new place brings the other nine with it.
std::vector<InkColumns> measureInk(const QFont& font, const QString& characters, int fraction, int ratio, int dpi) {
  std::vector<InkColumns> inks(static_cast<std::size_t>(characters.size()));
  const QFontMetricsF metrics(font);
  // Room around each advance for ink reaching beyond it.
  const int pad = static_cast<int>(std::ceil(metrics.height() / 2)) + 2;
  int widest = 0;
  for (QChar character : characters)
    widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(character))));
  const int cell = widest + 2 * pad;
  const QSize size(cell * static_cast<int>(characters.size()), static_cast<int>(std::ceil(metrics.height())) + 2 * pad);
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage image(size * ratio, format);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(format == QImage::Format_RGB32 ? QColor(Qt::white) : QColor(Qt::transparent));
    const QRgb blank = image.pixel(0, 0);
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      for (qsizetype i = 0; i < characters.size(); ++i)
        painter.drawText(QPointF(static_cast<double>(cell * i + pad) + fraction / 64.0, pad + metrics.ascent()),
                         QString(characters[i]));
    }
    const int width = image.width();
    for (int row = 0; row < image.height(); ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
      for (int pixel = 0; pixel < width; ++pixel) {
        if (line[pixel] == blank) continue;
        const int point = pixel / ratio;
        InkColumns& ink = inks[static_cast<std::size_t>(point / cell)];
        const int column = point % cell - pad;
        ink = ink.any() ? InkColumns{std::min(ink.first, column), std::max(ink.last, column)}
                        : InkColumns{column, column};
      }
    }
  }
  return inks;
}

// Where, in whole columns, the character's ink lies when drawn at `x`.
InkColumns inkColumns(int fontId, const QFont& font, QChar character, double x, int ratio, int dpi) {
  static QHash<InkKey, InkColumns> measured;
  const qint64 at = std::llround(x * 64);
  const qint64 column = at >= 0 ? at / 64 : -((-at + 63) / 64);
  const InkKey key{fontId, character.unicode(), static_cast<int>(at - column * 64), ratio, dpi};
  auto found = measured.constFind(key);
  if (found == measured.constEnd()) {
    if (measured.size() >= 4096) measured.clear();
    const QString characters = isDigit(character) ? QStringLiteral("0123456789") : QString(character);
    const std::vector<InkColumns> inks = measureInk(font, characters, key.fraction, ratio, dpi);
    for (qsizetype i = 0; i < characters.size(); ++i) {
      InkKey each = key;
      each.character = characters[i].unicode();
      measured.insert(each, inks[static_cast<std::size_t>(i)]);
    }
    found = measured.constFind(key);
  }
  InkColumns placed = *found;
  placed.first += static_cast<int>(column);
  placed.last += static_cast<int>(column);
  return placed;
}

// A number for each font measured, so that a character's key hashes no font key.
int inkFontId(const QString& fontKey) {
  static QHash<QString, int> ids;
  auto found = ids.constFind(fontKey);
  if (found == ids.constEnd()) found = ids.insert(fontKey, static_cast<int>(ids.size()));
  return *found;
}

}  // namespace

QString tickShape(QString text) {
  std::replace_if(text.begin(), text.end(), isDigit, QChar(u'0'));
  return text;
}

bool digitsKeepTheirPlaces(const QString& fontKey, const QFont& font, const QString& text) {
  return std::any_of(text.begin(), text.end(), isDigit) && tickExtent(fontKey, font, text).holdsEveryText;
}

bool PlainLineText::paints(const QLabel& label) {
  const QString shown = label.text();
  const auto breaks = [](QChar c) {
    return c == u'\n' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x9c);
  };
  return label.isEnabled() && label.textFormat() == Qt::PlainText && !label.wordWrap() && label.pixmap().isNull() &&
         label.frameWidth() == 0 && label.indent() <= 0 && label.buddy() == nullptr && !shown.isEmpty() &&
         !shown.isRightToLeft() && !shown.front().isSpace() && !shown.back().isSpace() &&
         std::none_of(shown.begin(), shown.end(), breaks) &&
         !(label.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
         label.layoutDirection() == Qt::LeftToRight;
}

qsizetype sharedStart(const QString& from, const QString& to) {
  qsizetype shared = 0;
  while (shared < from.size() && shared < to.size() && from[shared] == to[shared]) ++shared;
  return shared;
}

double inkReachingLeft(const QFont& font, const QString& from, const QString& to, qsizetype first) {
  const QFontMetricsF metrics(font);
  double reach = 0;
  for (const QString* text : {&from, &to})
    for (qsizetype i = std::max<qsizetype>(first, 0); i < text->size(); ++i)
      reach = std::min(reach, metrics.leftBearing((*text)[i]));
  return reach;
}

void setTextHoldingUpdate(QLabel& label, const QString& text) {
  label.setAttribute(Qt::WA_UpdatesDisabled, true);
  label.setText(text);
  label.setAttribute(Qt::WA_UpdatesDisabled, false);
}

PlainLineText::PlainLineText() = default;
PlainLineText::~PlainLineText() = default;

void PlainLineText::layOut(const QLabel& label) {
  const QString shown = label.text();
  if (layout_ && text_ == shown && font_ == label.font()) return;
  if (layout_ && font_ == label.font() && takeNewDigits(shown)) return;
  text_ = shown;
  if (font_ != label.font()) {
    fontKey_.clear();
    inkFont_ = -1;
  }
  font_ = label.font();
  // The line as Qt's label lays it out, measures and draws it, fallback fonts included.
  layout_ = std::make_unique<QTextLayout>(shown, label.font());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::ManualWrap);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  layout_->beginLayout();
  const QTextLine line = layout_->createLine();
  layout_->endLayout();
  advance_ = line.horizontalAdvance();
  naturalWidth_ = line.naturalTextWidth();
  height_ = line.ascent() + line.descent();
  runPerCharacter_ = false;
  run_ = QGlyphRun();
  if (std::none_of(shown.begin(), shown.end(), isDigit)) return;
  const QList<QGlyphRun> runs = layout_->glyphRuns();
  if (runs.size() != 1) return;
  const QRawFont font = runs.front().rawFont();
  const QList<quint32> glyphs = runs.front().glyphIndexes();
  const QList<quint32> digits = font.glyphIndexesForString(QStringLiteral("0123456789"));
  if (glyphs.size() != shown.size() || font.glyphIndexesForString(shown) != glyphs || digits.size() != 10 ||
      digits.contains(0))
    return;
  run_ = runs.front();
  std::copy(digits.begin(), digits.end(), digitGlyphs_.begin());
  runPerCharacter_ = true;
}

bool PlainLineText::takeNewDigits(const QString& shown) {
  if (!runPerCharacter_ || shown.size() != text_.size()) return false;
  for (qsizetype i = 0; i < shown.size(); ++i)
    if (isDigit(shown[i]) != isDigit(text_[i]) || (!isDigit(shown[i]) && shown[i] != text_[i])) return false;
  if (fontKey_.isEmpty()) fontKey_ = font_.key();
  if (!tickExtent(fontKey_, font_, shown).holdsEveryText) return false;
  QList<quint32> glyphs = run_.glyphIndexes();
  for (qsizetype i = 0; i < shown.size(); ++i)
    if (isDigit(shown[i])) glyphs[i] = digitGlyphs_[static_cast<std::size_t>(shown[i].unicode() - u'0')];
  run_.setGlyphIndexes(glyphs);
  text_ = shown;
  return true;
}

std::vector<PlainLineText::Ink> PlainLineText::inks(const QLabel& label, qsizetype from, int ratio, int dpi) {
  if (fontKey_.isEmpty()) fontKey_ = font_.key();
  if (inkFont_ < 0) inkFont_ = inkFontId(fontKey_);
  const double left = textLeft(label);
  const QTextLine line = layout_->lineAt(0);
  // A run of one glyph for each character holds where each stands.
  const QList<QPointF> glyphs = runPerCharacter_ ? run_.positions() : QList<QPointF>();
  std::vector<Ink> placed;
  for (qsizetype i = std::max<qsizetype>(from, 0); i < text_.size(); ++i) {
    const double x = left + (i < glyphs.size() ? glyphs[i].x() : line.cursorToX(static_cast<int>(i)));
    const InkColumns ink = inkColumns(inkFont_, font_, text_[i], x, ratio, dpi);
    placed.push_back({text_[i], x, ink.first, ink.last});
  }
  return placed;
}

QString PlainLineText::shownFrom(const QLabel& label, const std::vector<Ink>& inks, int column) const {
  const QRectF within = area(label);
  // What the painter takes from the label besides the characters: its font, its pen (the palette,
  // which of its groups, which role), the line's height in it, and whether the text is clipped.
  QString shows = fontKey_;
  shows += u'|';
  shows += QString::number(label.palette().cacheKey());
  shows += label.isActiveWindow() ? u'a' : u'i';
  shows += QString::number(label.foregroundRole());
  shows += u'|';
  shows += QString::number(std::llround(textTop(label) * 64));
  shows += within.width() < naturalWidth_ || within.height() < height_ ? u'c' : u'w';
  for (const Ink& ink : inks) {
    if (!ink.any() || ink.last < column) continue;
    shows += ink.character;
    shows += QString::number(std::llround(ink.x * 64));
    shows += u';';
  }
  return shows;
}

PlainLineText::Tick PlainLineText::takeTick(QLabel& label, const QString& text) {
  const QString before = label.text();
  const auto plainOneLine = [&] {
    const QString shown = label.text();
    return paints(label) && std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isSurrogate(); });
  };
  if (!plainOneLine()) {
    setTextHoldingUpdate(label, text);
    return {label.rect(), QString()};
  }
  const int ratio = std::max(1, static_cast<int>(std::lround(label.devicePixelRatioF())));
  const int dpi = label.logicalDpiX();
  const qsizetype first = sharedStart(before, text);
  const double wasLeft = textLeft(label);
  const bool wasOneLine = layout_->lineCount() == 1;
  const std::vector<Ink> was = wasOneLine ? inks(label, first, ratio, dpi) : std::vector<Ink>();
  const std::optional<double> wasAt = characterLeft(label, static_cast<int>(first));
  setTextHoldingUpdate(label, text);
  if (!plainOneLine()) return {label.rect(), QString()};
  layOut(label);
  if (layout_->lineCount() != 1) return {label.rect(), QString()};
  const std::vector<Ink> is = inks(label, 0, ratio, dpi);
  // Where the characters before the first that changes keep their places (the next second), only
  // the columns the old or new characters' ink reaches from there on are drawn.
  QRect area = label.rect();
  const std::optional<double> isAt = characterLeft(label, static_cast<int>(first));
  if (first > 0 && wasOneLine && textLeft(label) == wasLeft && wasAt && isAt) {
    std::optional<int> start;
    const auto reach = [&](const Ink& ink) {
      if (ink.any()) start = start ? std::min(*start, ink.first) : ink.first;
    };
    std::for_each(was.begin(), was.end(), reach);
    std::for_each(is.begin() + std::min<qsizetype>(first, static_cast<qsizetype>(is.size())), is.end(), reach);
    area.setLeft(std::clamp(start.value_or(static_cast<int>(std::floor(std::min(*wasAt, *isAt)))), 0, area.right()));
  }
  return {area, shownFrom(label, is, area.left())};
}

QRectF PlainLineText::area(const QLabel& label) const {
  return QRectF(label.contentsRect()).adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
}

double PlainLineText::textLeft(const QLabel& label) {
  layOut(label);
  const QRectF within = area(label);
  const Qt::Alignment align = label.alignment();
  if (align & Qt::AlignRight) return within.left() + within.width() - advance_;
  if (align & Qt::AlignHCenter) return within.left() + (within.width() - advance_) / 2;
  return within.left();
}

std::optional<double> PlainLineText::characterLeft(const QLabel& label, int index) {
  const double left = textLeft(label);
  if (index < 0 || index > text_.size() || layout_->lineCount() != 1) return std::nullopt;
  return left + layout_->lineAt(0).cursorToX(index);
}

double PlainLineText::textTop(const QLabel& label) const {
  const QRectF within = area(label);
  const Qt::Alignment align = label.alignment();
  if (align & Qt::AlignBottom) return within.top() + within.height() - height_;
  if (align & Qt::AlignVCenter) return within.top() + (within.height() - height_) / 2;
  return within.top();
}

void PlainLineText::paint(QPainter& painter, const QLabel& label) {
  const double x = textLeft(label);
  const QRectF within = area(label);
  const double y = textTop(label);
  QStyleOption option;
  option.initFrom(&label);
  painter.setPen(QPen(option.palette.brush(label.foregroundRole()), 1));
  if (within.width() < naturalWidth_ || within.height() < height_) painter.setClipRect(within, Qt::IntersectClip);
  painter.setFont(label.font());
  if (runPerCharacter_ && text_ != layout_->text())
    painter.drawGlyphRun(QPointF(x, y), run_);
  else
    layout_->draw(&painter, QPointF(x, y));
}

bool setTickingText(QLabel& label, const QString& text, QSize minimum) {
  if (label.text() != text) {
    if (auto* numeric = qobject_cast<NumericText*>(&label))
      numeric->setTextDrawingChanges(text);
    else if (auto* line = dynamic_cast<OneLineLabel*>(&label))
      line->showTick(text);
    else
      label.setText(text);
  }
  // The text's own extent, as a plain label measures it (its size hint would never fall below
  // the size fixed before), and the widest of the text with its digits all one digit: the ink of
  // a digit may reach past its advance, which Qt 6.11 and later count in the extent, so a new
  // last digit would otherwise change the size at nearly every tick.
  label.ensurePolished();
  const QFontMetrics metrics(label.font());
  const auto box = [&](const QString& shown) {
    return metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, shown);
  };
  QRect drawn;
  if (std::any_of(text.begin(), text.end(), isDigit)) {
    // Where every text of the shape stands within the widest, the text itself is not measured.
    const TickExtent extent = tickExtent(tickFontKey(label), label.font(), text);
    drawn = extent.holdsEveryText ? extent.widest : extent.widest | box(text);
  } else {
    drawn = box(text);
  }
  const QMargins margins = label.contentsMargins();
  const int margin = 2 * label.margin();
  const QSize needed = QSize(drawn.width() + margin + margins.left() + margins.right(),
                             drawn.height() + margin + margins.top() + margins.bottom())
                           .expandedTo(minimum);
  if (label.minimumSize() == needed && label.maximumSize() == needed) return false;
  label.setFixedSize(needed);
  return true;
}

}  // namespace lanternmoss
