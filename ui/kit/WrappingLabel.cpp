#include "ui/kit/WrappingLabel.hpp"

#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace lanternmoss {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

}  // namespace

QString withBreakChances(const QString& text) {
  QString result;
  qsizetype copied = 0;  // text before this is in result
  // The character boundaries of the run under way, from its start.
  std::vector<qsizetype> run;
  const auto breakRun = [&] {
    if (static_cast<int>(run.size()) <= kLongestUnbrokenRun + 1) return;
    result.reserve(text.size() + static_cast<qsizetype>(run.size()));
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
      result.append(QStringView(text).mid(copied, run[i + 1] - copied));
      if (i + 2 < run.size()) result.append(kZeroWidthSpace);
      copied = run[i + 1];
    }
  };
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = graphemes.toNextBoundary(); end != -1;
       start = end, end = graphemes.toNextBoundary()) {
    if (text.at(start).isSpace()) {
      breakRun();
      run.clear();
      continue;
    }
    if (run.empty()) run.push_back(start);
    run.push_back(end);
  }
  breakRun();
  if (copied == 0) return text;
  return result.append(QStringView(text).mid(copied));
}

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

const QString& WrappingLabel::laidOut() const {
  if (source_ != text()) {
    source_ = text();
    laidOut_ = withBreakChances(source_);
  }
  return laidOut_;
}

QSize WrappingLabel::sizeForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int horizontal = 2 * margin() + margins.left() + margins.right();
  const int vertical = 2 * margin() + margins.top() + margins.bottom();
  const QFontMetrics metrics(font());
  const int flags = static_cast<int>(alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
  const bool chooseWidth = width < 0;
  const int lineWidth = (chooseWidth ? std::min(metrics.averageCharWidth() * 80, maximumWidth()) : width) - horizontal;
  const auto box = [&](int at) { return metrics.boundingRect(0, 0, std::max(at, 0), 2000, flags, laidOut()); };
  QRect lines = box(lineWidth);
  // QLabel's preference when it chooses: a few lines at half or a quarter of that width.
  if (chooseWidth && lines.height() < 4 * metrics.lineSpacing() && lines.width() > lineWidth / 2)
    lines = box(lineWidth / 2);
  if (chooseWidth && lines.height() < 2 * metrics.lineSpacing() && lines.width() > lineWidth / 4)
    lines = box(lineWidth / 4);
  return {lines.width() + horizontal, lines.height() + vertical};
}

QSize WrappingLabel::sizeHint() const {
  if (!hasLongRuns()) return QLabel::sizeHint();
  return sizeForWidth(-1);
}

QSize WrappingLabel::minimumSizeHint() const {
  if (!hasLongRuns()) return QLabel::minimumSizeHint();
  return {sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), sizeHint().height())};
}

int WrappingLabel::heightForWidth(int width) const {
  // Layouts ask this again whenever anything near the label changed, mostly of a label that did
  // not: each answer is a laying out of the text, so the answers are kept until the text, its
  // font or its margins change.
  const QMargins margins = contentsMargins();
  const QString measuredFor = text() + u'\x1f' + font().key() + u'\x1f' +
                              QString::number(static_cast<int>(alignment())) + u',' + QString::number(margin()) + u',' +
                              QString::number(indent()) + u',' + QString::number(margins.left()) + u',' +
                              QString::number(margins.top()) + u',' + QString::number(margins.right()) + u',' +
                              QString::number(margins.bottom());
  if (measuredFor != heightsFor_) {
    heightsFor_ = measuredFor;
    heights_.clear();
  }
  if (const auto found = heights_.constFind(width); found != heights_.constEnd()) return *found;
  const int height = hasLongRuns() ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
  // A few widths are asked in turn while a layout settles; more are kept for no purpose.
  if (heights_.size() >= 8) heights_.clear();
  heights_.insert(width, height);
  return height;
}

void WrappingLabel::paintEvent(QPaintEvent* event) {
  if (!hasLongRuns()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
  // Lines that do not all fit show from the first, not from the middle.
  if (sizeForWidth(width()).height() > height()) alignment = (alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
  const int flags = static_cast<int>(alignment) | Qt::TextWordWrap;
  style()->drawItemText(&painter, area, flags, palette(), isEnabled(), laidOut(), foregroundRole());
}

}  // namespace lanternmoss
