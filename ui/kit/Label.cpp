#include "ui/kit/Label.hpp"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>

#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss {

namespace {

// A label of one line of plain text that lays its text out once per text and font, where QLabel
// lays it out again at every paint: a label under an animation (a clock's digits rolling beside
// it, the pulse's glow beneath it) is painted many times a second with the same text. The text is
// placed and clipped as QLabel places and clips it; anything else a label can show, and a
// disabled label (the style may etch its text), is QLabel's to paint.
class OneLineLabel : public QLabel, public PaintsInFrames {
 public:
  using QLabel::QLabel;

  bool paintInFrame(QPainter& painter) override {
    if (!plain()) return false;
    paintPlain(painter);
    return true;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!plain()) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    paintPlain(painter);
  }

 private:
  bool plain() const {
    const QString shown = text();
    const auto breaks = [](QChar c) {
      return c == u'\n' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
             c == QChar(0x9c);
    };
    return isEnabled() && textFormat() == Qt::PlainText && !wordWrap() && pixmap().isNull() && frameWidth() == 0 &&
           indent() <= 0 && buddy() == nullptr && !shown.isEmpty() && !shown.isRightToLeft() &&
           !shown.front().isSpace() && !shown.back().isSpace() && std::none_of(shown.begin(), shown.end(), breaks) &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
           layoutDirection() == Qt::LeftToRight;
  }

  void paintPlain(QPainter& painter) {
    const QString shown = text();
    if (laidOut_.text() != shown || laidOutFont_ != font()) {
      laidOut_ = QStaticText(shown);
      laidOut_.setTextFormat(Qt::PlainText);
      laidOut_.prepare(QTransform(), font());
      laidOutFont_ = font();
      // The line as Qt's label measures it, fallback fonts included; only the drawing is kept.
      QTextLayout measured(shown, font());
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
    const QRectF area = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = alignment();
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
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), 1));
    if (area.width() < naturalWidth_ || area.height() < height_) painter.setClipRect(area, Qt::IntersectClip);
    painter.setFont(font());
    painter.drawStaticText(QPointF(x, y), laidOut_);
  }

 private:
  QStaticText laidOut_;
  QFont laidOutFont_;
  double advance_ = 0;
  double naturalWidth_ = 0;
  double height_ = 0;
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

}  // namespace lanternmoss

namespace lanternmoss {

bool setTickingText(QLabel& label, const QString& text, QSize minimum) {
  if (label.text() != text) label.setText(text);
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
