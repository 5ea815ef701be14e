#include "ui/kit/Label.hpp"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>

#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss {

namespace {

// A label of one line of plain text, painted in frames too.
class OneLineLabel : public QLabel, public PaintsInFrames {
 public:
  using QLabel::QLabel;

  bool paintInFrame(QPainter& painter) override {
    if (!PlainLineText::paints(*this)) return false;
    plain_.paint(painter, *this);
    return true;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PlainLineText::paints(*this)) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    plain_.paint(painter, *this);
  }

 private:
  PlainLineText plain_;
};

}  // namespace

QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps) {
  // A wrapping label breaks a word too long for its line rather than widen to it.
  QLabel* label = wraps ? static_cast<QLabel*>(new WrappingLabel(parent)) : new OneLineLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  label->setWordWrap(wraps);
  setLabelColor(*label, Palette::color(color));
  return label;
}

void setLabelColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label.setPalette(palette);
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

void PlainLineText::paint(QPainter& painter, const QLabel& label) {
  const QString shown = label.text();
  if (laidOut_.text() != shown || laidOutFont_ != label.font()) {
    laidOut_ = QStaticText(shown);
    laidOut_.setTextFormat(Qt::PlainText);
    laidOut_.prepare(QTransform(), label.font());
    laidOutFont_ = label.font();
    // The line as Qt's label measures it, fallback fonts included; only the drawing is kept.
    QTextLayout measured(shown, label.font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    measured.setTextOption(option);
    measured.beginLayout();
    const QTextLine line = measured.createLine();
    measured.endLayout();
    advance_ = line.horizontalAdvance();
    naturalWidth_ = line.naturalTextWidth();
    height_ = line.ascent() + line.descent();
  }
  const QRectF area =
      QRectF(label.contentsRect()).adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
  const Qt::Alignment align = label.alignment();
  double x = area.left();
  if (align & Qt::AlignRight)
    x = area.left() + area.width() - advance_;
  else if (align & Qt::AlignHCenter)
    x = area.left() + (area.width() - advance_) / 2;
  double y = area.top();
  if (align & Qt::AlignBottom)
    y = area.top() + area.height() - height_;
  else if (align & Qt::AlignVCenter)
    y = area.top() + (area.height() - height_) / 2;
  QStyleOption option;
  option.initFrom(&label);
  painter.setPen(QPen(option.palette.brush(label.foregroundRole()), 1));
  if (area.width() < naturalWidth_ || area.height() < height_) painter.setClipRect(area, Qt::IntersectClip);
  painter.setFont(label.font());
  painter.drawStaticText(QPointF(x, y), laidOut_);
}

}  // namespace lanternmoss

namespace lanternmoss {

bool setTickingText(QLabel& label, const QString& text, QSize minimum) {
  if (label.text() != text) {
    if (auto* numeric = qobject_cast<NumericText*>(&label))
      numeric->setTextDrawingChanges(text);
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
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QRect drawn = box(text);
  if (std::any_of(text.begin(), text.end(), isDigit)) {
    // A clock asks every second with the same shape; the ten measures are kept by font and shape.
    static QHash<QString, QRect> measured;
    QString shape = text;
    std::replace_if(shape.begin(), shape.end(), isDigit, QChar(u'0'));
    const QString key = label.font().key() + u'|' + QString::number(metrics.height()) + u'|' + shape;
    auto found = measured.constFind(key);
    if (found == measured.constEnd()) {
      QRect widest;
      for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        std::replace_if(shape.begin(), shape.end(), isDigit, QChar(digit));
        widest |= box(shape);
      }
      if (measured.size() >= 256) measured.clear();
      found = measured.insert(key, widest);
    }
    drawn |= *found;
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
