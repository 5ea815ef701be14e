#include "ui/kit/SegmentedPicker.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/TabOrder.hpp"

namespace lanternmoss {

namespace {

constexpr double kTrackRadius = 8;
constexpr int kInset = 2;

class PickerSegment : public QAbstractButton {
 public:
  PickerSegment(const QString& title, const SegmentedPicker::Look& look, QWidget* parent)
      : QAbstractButton(parent), fitsTitle_(!look.fillsWidth) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::ClickFocus);
    FocusRing::setShape(*this, kTrackRadius - kInset);
    accessibility::setRole(*this, QAccessible::RadioButton);
    setFont(Typography::font(look.titles, FontWeight::medium));
    setSizePolicy(fitsTitle_ ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  QSize sizeHint() const override { return {titleWidth() + 2 * kTitlePadding, SegmentedPicker::kHeight - 2 * kInset}; }
  // A segment that shares the width may narrow with it; one that fits its title keeps it whole,
  // giving up half its padding where the room is short.
  QSize minimumSizeHint() const override {
    return fitsTitle_ ? QSize(titleWidth() + kTitlePadding, sizeHint().height()) : QAbstractButton::minimumSizeHint();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Palette::appearance();
    if (isChecked())
      paintRoundedSurface(painter, QRectF(rect()), kTrackRadius - kInset,
                          Palette::control(ControlPart::pickerSelection, appearance),
                          Palette::control(ControlPart::pickerSelectionBorder, appearance));
    painter.setPen(Palette::color(NamedColor::primary, isDown() ? 0.6 : 1));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  static constexpr int kTitlePadding = 12;
  int titleWidth() const { return QFontMetrics(font()).horizontalAdvance(text()); }

  bool fitsTitle_;
};

}  // namespace

SegmentedPicker::SegmentedPicker(const QString& label, const QString& objectPrefix, std::vector<Segment> segments,
                                 std::function<void(int)> onChoose, QWidget* parent, Look look)
    : QWidget(parent), onChoose_(std::move(onChoose)), look_(look) {
  setObjectName(objectPrefix);
  setAccessibleName(label);
  // A picker that fits its titles takes its ideal width, and less only where the room is short.
  setSizePolicy(look_.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(kInset);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    auto* button = new PickerSegment(segments[i].title, look_, this);
    button->setObjectName(objectPrefix + "." + segments[i].key);
    // A reader names the choice beside the segment the keyboard lands on.
    accessibility::setLabelledBy(*button, *this);
    const int index = static_cast<int>(i);
    connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
    button->installEventFilter(this);
    row->addWidget(button, look_.fillsWidth ? 1 : 0);
    buttons_.push_back(button);
  }
  placeTabStop();
}

void SegmentedPicker::setSelected(int index) {
  selected_ = index;
  for (int i = 0; i < count(); ++i) segment(i)->setChecked(i == index);
  placeTabStop();
}

void SegmentedPicker::choose(int index) {
  // The owner decides; until it sets the selection the old one stays drawn.
  setSelected(selected_);
  if (index != selected_ && onChoose_) onChoose_(index);
}

void SegmentedPicker::placeTabStop() {
  const int stop = selected_ >= 0 && selected_ < count() ? selected_ : 0;
  for (int i = 0; i < count(); ++i) segment(i)->setFocusPolicy(i == stop ? Qt::TabFocus : Qt::ClickFocus);
  tabStopsChanged();
}

bool SegmentedPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto found = std::find(buttons_.begin(), buttons_.end(), watched);
  if (found == buttons_.end()) return QWidget::eventFilter(watched, event);
  const int at = static_cast<int>(found - buttons_.begin());
  int step = 0;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      step = layoutDirection() == Qt::RightToLeft && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Left ? 1 : -1;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      step = layoutDirection() == Qt::RightToLeft && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Right ? -1 : 1;
      break;
    default:
      return QWidget::eventFilter(watched, event);
  }
  // Along the segments, round from the last to the first, as radio buttons go.
  const int next = (at + step + count()) % count();
  segment(next)->setFocus(Qt::TabFocusReason);
  choose(next);
  return true;
}

QSize SegmentedPicker::sizeHint() const {
  int width = 2 * kInset;
  for (QAbstractButton* button : buttons_) width += button->sizeHint().width() + kInset;
  return {width - (buttons_.empty() ? 0 : kInset), kHeight};
}

QSize SegmentedPicker::minimumSizeHint() const {
  int width = 2 * kInset;
  for (QAbstractButton* button : buttons_) width += button->minimumSizeHint().width() + kInset;
  return {width - (buttons_.empty() ? 0 : kInset), kHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Palette::appearance();
  paintRoundedSurface(painter, QRectF(rect()), kTrackRadius, Palette::control(ControlPart::pickerTrack, appearance),
                      Palette::control(ControlPart::pickerBorder, appearance));
}

}  // namespace lanternmoss
