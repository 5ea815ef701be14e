#include "ui/kit/NumericText.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/presenters/Motion.hpp"

namespace lanternmoss {

std::vector<NumericText::Glyph> NumericText::glyphs(const QString& from, const QString& to, double progress) {
  std::vector<Glyph> drawn;
  const int slots = static_cast<int>(std::max(from.size(), to.size()));
  for (int slot = 0; slot < slots; ++slot) {
    const int newIndex = static_cast<int>(to.size()) - 1 - slot;
    const int oldIndex = static_cast<int>(from.size()) - 1 - slot;
    const bool hasNew = newIndex >= 0;
    const bool hasOld = oldIndex >= 0;
    if (hasNew && hasOld && to[newIndex] == from[oldIndex]) {
      drawn.push_back({to[newIndex], false, newIndex, 0, 1});
      continue;
    }
    if (hasNew) drawn.push_back({to[newIndex], false, newIndex, 1 - progress, progress});
    if (hasOld) drawn.push_back({from[oldIndex], true, oldIndex, -progress, 1 - progress});
  }
  return drawn;
}

NumericText::NumericText(QWidget* parent) : QLabel(parent), roll_(new AmbientAnimation(kRollMilliseconds, this)) {
  setTextFormat(Qt::PlainText);
  // A frame of the roll draws again only the characters that move.
  connect(roll_, &AmbientAnimation::frame, this, [this] { rollFrames_.draw(rollArea_); });
  connect(roll_, &AmbientAnimation::finished, this, [this] {
    from_.clear();
    rollFrames_.draw(rollArea_);
  });
}

bool NumericText::isRolling() const { return roll_->isRunning(); }

void NumericText::rollFrom(const QString& previous) { shown_ = previous; }

void NumericText::setTextDrawingChanges(const QString& next) {
  const QString before = text();
  if (next == before) return;
  // Shown at once without a roll: drawn here, or by Qt's repaint of the whole label, after which
  // the next change can be drawn here wherever it begins.
  if (isVisible() && !isRolling() && !testAttribute(Qt::WA_UpdatesDisabled) &&
      !AmbientMotion::instance().plays(*this)) {
    const PlainLineText::Tick tick = plain_.takeTick(*this, next);
    ticks_ = true;
    tickFrames_.setArea(rect());
    if (tickFrames_.draw(tick.area, tick.shows))
      takeShownText(false);
    else
      update();
    return;
  }
  const QRect area = isVisible() && !isRolling() ? changedArea(before, next) : contentsRect();
  if (area == contentsRect() || testAttribute(Qt::WA_UpdatesDisabled)) {
    setText(next);
    return;
  }
  // QLabel's own update of its whole contents is held back for the new text, and the changed
  // part asked for instead; the roll, if one starts, draws within it too.
  setTextHoldingUpdate(*this, next);
  ticks_ = true;
  update(area);
}

QRect NumericText::changedArea(const QString& from, const QString& to) const {
  const qsizetype first = sharedStart(from, to);
  if (first == 0 || layoutDirection() != Qt::LeftToRight) return contentsRect();
  // The characters before the first change stand where they stood only if the text starts where
  // it started.
  const Placement was = place(from);
  const Placement is = place(to);
  if (was.newLeft != is.newLeft) return contentsRect();
  // From the first character that changes, and whatever ink of the old or new characters
  // reaches back over its place.
  const double x = is.newLeft + advance(to.left(first)) + inkReachingLeft(font(), from, to, first);
  const QRect contents = contentsRect();
  const int left = std::max(contents.left(), static_cast<int>(std::floor(x)) - 1);
  return QRect(QPoint(left, contents.top()), contents.bottomRight());
}

void NumericText::hideEvent(QHideEvent* event) {
  // Shown again, it starts from whatever it says then.
  roll_->stop();
  from_.clear();
  shown_.clear();
  // What its frames keep is of no use until Qt paints it again.
  rollFrames_.forget();
  tickFrames_.forget();
  QLabel::hideEvent(event);
}

void NumericText::takeShownText(bool rolls) {
  from_ = rolls ? shown_ : QString();
  lastRollFrom_ = from_;
  shown_ = text();
  roll_->stop();
  if (rolls) {
    rollArea_ = movingArea();
    rollFrames_.setArea(rollArea_);
    roll_->start();
  }
}

void NumericText::paintEvent(QPaintEvent* event) {
  // A change in the middle of a roll starts from the text it was going to. Nobody sees a roll in
  // a window that is covered or minimised, or on a screen that is off.
  if (text() != shown_) takeShownText(!shown_.isEmpty() && AmbientMotion::instance().plays(*this));
  rollFrames_.keepBeneath(event->region());
  if (ticks_) {
    tickFrames_.setArea(rect());
    tickFrames_.keepBeneath(event->region());
  }
  if ((!isRolling() || from_.isEmpty()) && !PlainLineText::paints(*this)) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  paintRoll(painter);
}

bool NumericText::paintRoll(QPainter& painter) {
  if (!isRolling() || from_.isEmpty()) {
    // At rest: the text as the label paints it (the roll's last frame too).
    if (!PlainLineText::paints(*this)) return false;
    plain_.paint(painter, *this);
    return true;
  }
  const QString current = text();
  const double elapsed = roll_->currentTime() / 1000.0;
  const double progress = Motion::easeInOut(kRollMilliseconds / 1000.0).progress(elapsed);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(rect(), Qt::IntersectClip);
  painter.setFont(font());
  const QColor color = palette().color(foregroundRole());
  const RollLayout& layout = rollLayout(current);
  const std::vector<Glyph> drawn = glyphs(from_, current, progress);
  for (std::size_t i = 0; i < drawn.size() && i < layout.characters.size(); ++i) {
    // The fading character's pen takes the opacity: text drawn under a painter's opacity is
    // blended span by span, which Qt up to 6.5 hands to its thread pool glyph by glyph.
    painter.setPen(withOpacity(color, drawn[i].opacity));
    painter.drawStaticText(QPointF(layout.x[i], layout.top + drawn[i].lift * layout.line), layout.characters[i]);
  }
  return true;
}

const NumericText::RollLayout& NumericText::rollLayout(const QString& current) {
  RollLayout& layout = rollLayout_;
  if (layout.from == from_ && layout.to == current && layout.font == font() && layout.contents == contentsRect() &&
      layout.margin == margin() && layout.alignment == alignment() && layout.direction == layoutDirection())
    return layout;
  layout = RollLayout();
  layout.from = from_;
  layout.to = current;
  layout.font = font();
  layout.contents = contentsRect();
  layout.margin = margin();
  layout.alignment = alignment();
  layout.direction = layoutDirection();
  const Placement placement = place(current);
  layout.top = placement.baseline - QFontMetricsF(placement.font).ascent();
  layout.line = placement.line;
  // The characters are the same at every moment of the roll; only their lift and opacity move.
  for (const Glyph& glyph : glyphs(from_, current, 0)) {
    layout.x.push_back(placement.x(glyph, from_, current));
    QStaticText character{QString(glyph.character)};
    character.setTextFormat(Qt::PlainText);
    character.prepare(QTransform(), placement.font);
    layout.characters.push_back(std::move(character));
  }
  return layout;
}

double NumericText::advance(const QString& text) const {
  if (advancesFont_ != font()) {
    advancesFont_ = font();
    advancesFontKey_ = advancesFont_.key();
    advances_.clear();
  }
  // The last asked for last: a shape, asked for at every tick, stays while the texts come and go.
  for (auto known = advances_.begin(); known != advances_.end(); ++known)
    if (known->first == text) {
      std::rotate(known, known + 1, advances_.end());
      return advances_.back().second;
    }
  // The next second of a clock whose digits keep their places is as wide as the last: as its shape.
  const QString shape = tickShape(text);
  const double width = shape != text && digitsKeepTheirPlaces(advancesFontKey_, advancesFont_, text)
                           ? advance(shape)
                           : QFontMetricsF(font()).horizontalAdvance(text);
  // A tick asks for the last text and the new one, and the part before the change.
  if (advances_.size() >= 8) advances_.erase(advances_.begin());
  advances_.emplace_back(text, width);
  return width;
}

NumericText::Placement NumericText::place(const QString& current) const {
  const QFontMetricsF metrics(font());
  const double newWidth = advance(current);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QRect placed = QStyle::alignedRect(
      layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()),
      QSize(static_cast<int>(std::ceil(newWidth)), static_cast<int>(std::ceil(metrics.height()))), area);
  Placement placement;
  placement.font = font();
  // The two texts share their last character's right edge.
  placement.newLeft = placed.left();
  placement.oldLeft = placement.newLeft + newWidth - advance(from_);
  placement.baseline = placed.top() + metrics.ascent();
  placement.line = metrics.height();
  return placement;
}

double NumericText::Placement::x(const Glyph& glyph, const QString& from, const QString& to) const {
  const QString& owner = glyph.leaving ? from : to;
  return (glyph.leaving ? oldLeft : newLeft) + QFontMetricsF(font).horizontalAdvance(owner.left(glyph.index));
}

QRect NumericText::movingArea() const {
  const QString& current = shown_;
  const Placement placement = place(current);
  const QFontMetricsF metrics(font());
  double left = width();
  double right = 0;
  for (const Glyph& glyph : glyphs(from_, current, 0.5)) {
    if (glyph.lift == 0 && !glyph.leaving) continue;  // stays where it is
    const double x = placement.x(glyph, from_, current);
    left = std::min(left, x);
    right = std::max(right, x + metrics.horizontalAdvance(glyph.character));
  }
  if (right <= left) return {};
  // A pixel more each side for the antialiased edges.
  return QRect(static_cast<int>(std::floor(left)) - 1, 0, static_cast<int>(std::ceil(right - left)) + 3, height());
}

}  // namespace lanternmoss
