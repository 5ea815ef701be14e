#include "ui/kit/SegmentedPicker.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"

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
    setFocusPolicy(Qt::TabFocus);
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
    const int index = static_cast<int>(i);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      // The owner decides; until it sets the selection the old one stays drawn.
      setSelected(selected_);
      if (index != selected_ && onChoose_) onChoose_(index);
    });
    row->addWidget(button, look_.fillsWidth ? 1 : 0);
    buttons_.push_back(button);
  }
}

void SegmentedPicker::setSelected(int index) {
  selected_ = index;
  for (int i = 0; i < count(); ++i) segment(i)->setChecked(i == index);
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
