#include "ui/kit/LineLimitedLabel.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"

namespace lanternmoss {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");
// Widths a label is asked about in one layout pass, and a few more.
constexpr std::size_t kCachedWidths = 6;
// Wide enough for any text a label could show on one line.
constexpr double kUnlimitedWidth = 1e7;

QString withoutTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// The last line shown when the text goes on: as much of the line's paragraph as fits before
// the "…".
QString cutLine(const QString& paragraph, const QFontMetricsF& metrics, double width) {
  const double room = width - metrics.horizontalAdvance(kEllipsis);
  QString shown = metrics.elidedText(paragraph, Qt::ElideRight, room);
  if (shown == paragraph) {
    // The paragraph ends on this line but the text does not: the mark follows it.
    shown = withoutTrailingSpace(paragraph) + kEllipsis;
  } else {
    // Cut within the paragraph: the mark may take the room kept for it above.
    const QString fitting = metrics.elidedText(paragraph, Qt::ElideRight, width);
    if (fitting != paragraph && fitting.endsWith(kEllipsis)) shown = fitting;
  }
  if (shown.isEmpty()) return kEllipsis;
  // The mark follows the last word, not the space after it.
  if (shown.endsWith(kEllipsis)) shown = withoutTrailingSpace(shown.chopped(kEllipsis.size())) + kEllipsis;
  return shown;
}

}  // namespace

LimitedLines LimitedLines::layOut(const QString& source, const QFont& font, double width, int maximumLines) {
  QString text = source;
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  text.replace(QLatin1Char('\r'), QChar::LineSeparator);
  const QFontMetricsF metrics(font);
  const double lineWidth = std::max(0.0, width);
  const double leading = std::max(0.0, metrics.leading());

  QTextLayout layout(text, font);
  QTextOption option;
  // A word longer than the line is broken where the line ends, so it fills the lines it is
  // given instead of running past their end.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);

  LimitedLines result;
  const std::size_t limit = static_cast<std::size_t>(std::max(1, maximumLines));
  std::vector<std::pair<int, int>> spans;
  double y = 0;
  double bottom = 0;
  // Only the lines shown are laid out: each costs at most the length of the text after its
  // start, however long a word, so the whole layout costs a few times the text's length.
  layout.beginLayout();
  while (result.lines.size() < limit) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    if (!result.lines.empty()) y = std::ceil(y + leading);
    result.lines.push_back({withoutTrailingSpace(text.mid(line.textStart(), line.textLength())), y, line.ascent(),
                            line.height(), line.naturalTextWidth()});
    spans.emplace_back(line.textStart(), line.textLength());
    y += line.height();
    bottom = y;
  }
  layout.endLayout();
  result.height = static_cast<int>(std::ceil(bottom));
  if (spans.empty()) return result;

  qsizetype end = spans.back().first + spans.back().second;
  while (end < text.size() && text.at(end).isSpace()) ++end;
  result.cut = end < text.size();
  if (result.cut) {
    const qsizetype start = spans.back().first;
    const qsizetype lineBreak = text.indexOf(QChar::LineSeparator, start);
    const QString paragraph = text.mid(start, lineBreak < 0 ? -1 : lineBreak - start);
    LimitedLines::Line& last = result.lines.back();
    last.text = cutLine(paragraph, metrics, lineWidth);
    last.width = metrics.horizontalAdvance(last.text);
  }
  return result;
}

LineLimitedLabel::LineLimitedLabel(int maximumLines, QWidget* parent)
    : QLabel(parent), maximumLines_(std::max(1, maximumLines)) {
  setTextFormat(Qt::PlainText);
  // Read by the layouts that put a wrapping label's text on one line to see whether it fits.
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LineLimitedLabel::setMaximumLines(int lines) {
  lines = std::max(1, lines);
  if (lines == maximumLines_) return;
  maximumLines_ = lines;
  cache_.clear();
  updateGeometry();
  update();
}

void LineLimitedLabel::forgetIfTextChanged() const {
  const QString current = text();
  if (current == laidOutText_) return;
  laidOutText_ = current;
  cache_.clear();
  naturalWidth_ = -1;
}

LimitedLines LineLimitedLabel::layoutAt(int width, int lines) const {
  forgetIfTextChanged();
  for (const Cached& cached : cache_)
    if (cached.width == width && cached.lines == lines) return cached.layout;
  if (cache_.size() >= kCachedWidths) cache_.erase(cache_.begin());
  cache_.push_back({width, lines, LimitedLines::layOut(laidOutText_, font(), width, lines)});
  return cache_.back().layout;
}

double LineLimitedLabel::naturalWidth() const {
  forgetIfTextChanged();
  if (naturalWidth_ < 0) {
    naturalWidth_ = 0;
    for (const LimitedLines::Line& line : LimitedLines::layOut(laidOutText_, font(), kUnlimitedWidth, 1).lines)
      naturalWidth_ = std::max(naturalWidth_, line.width);
  }
  return naturalWidth_;
}

int LineLimitedLabel::horizontalMargins() const {
  const QMargins margins = contentsMargins();
  return margins.left() + margins.right() + 2 * margin();
}

int LineLimitedLabel::verticalMargins() const {
  const QMargins margins = contentsMargins();
  return margins.top() + margins.bottom() + 2 * margin();
}

QStringList LineLimitedLabel::linesAt(int width) const {
  QStringList lines;
  for (const LimitedLines::Line& line : layoutAt(width - horizontalMargins(), maximumLines_).lines)
    lines.push_back(line.text);
  return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
  return layoutAt(width - horizontalMargins(), maximumLines_).height + verticalMargins();
}

QSize LineLimitedLabel::sizeHint() const {
  // Like a wrapping label: its text on one line, up to about eighty characters.
  const int textWidth =
      static_cast<int>(std::ceil(std::min(naturalWidth(), 80.0 * QFontMetricsF(font()).averageCharWidth())));
  const int width = textWidth + horizontalMargins();
  return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
  // As a wrapping label: the height of its text on one line (the layout asks the height for
  // the width it gives). Narrower than its text it cuts more of it; room for the mark at least.
  const int textWidth =
      static_cast<int>(std::ceil(std::min(naturalWidth(), QFontMetricsF(font()).horizontalAdvance(kEllipsis))));
  const int oneLine = heightForWidth(static_cast<int>(std::ceil(naturalWidth())) + horizontalMargins());
  return {textWidth + horizontalMargins(), std::min(oneLine, sizeHint().height())};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  LimitedLines shown = layoutAt(area.width(), maximumLines_);
  if (shown.height > area.height() && shown.lines.size() > 1) {
    // Less room than asked for: the whole lines that fit, the last of them cut.
    int fitting = 0;
    for (const LimitedLines::Line& line : shown.lines)
      if (line.top + line.height <= area.height()) ++fitting;
    shown = layoutAt(area.width(), std::max(1, fitting));
  }
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(font());
  const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
  for (const LimitedLines::Line& line : shown.lines) {
    double x = area.left();
    if (horizontal & Qt::AlignRight)
      x = area.left() + area.width() - line.width;
    else if (horizontal & Qt::AlignHCenter)
      x = area.left() + (area.width() - line.width) / 2;
    painter.drawText(QPointF(x, area.top() + line.top + line.ascent), line.text);
  }
}

void LineLimitedLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    cache_.clear();
    naturalWidth_ = -1;
  }
  QLabel::changeEvent(event);
}

LineLimitedLabel* makeLineLimitedLabel(const QString& text, const QFont& font, NamedColor color, int maximumLines,
                                       QWidget* parent) {
  auto* label = new LineLimitedLabel(maximumLines, parent);
  label->setText(text);
  label->setFont(font);
  setLabelColor(*label, Palette::color(color));
  return label;
}

}  // namespace lanternmoss
