#include "ui/kit/SegmentedPicker.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

constexpr double kTrackRadius = 8;
constexpr int kInset = 2;

class PickerSegment : public QAbstractButton {
 public:
  PickerSegment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Typography::font(TextStyle::subheadline, FontWeight::medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, SegmentedPicker::kHeight - 2 * kInset};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::appearance() == Appearance::dark;
    if (isChecked()) {
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius - kInset, kTrackRadius - kInset);
      painter.fillPath(shape, dark ? QColor(255, 255, 255, 46) : QColor(255, 255, 255));
      painter.setPen(QPen(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 22), 1));
      painter.drawPath(shape);
    }
    painter.setPen(Palette::color(NamedColor::primary, isDown() ? 0.6 : 1));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

SegmentedPicker::SegmentedPicker(const QString& label, const QString& objectPrefix, std::vector<Segment> segments,
                                 std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
  setObjectName(objectPrefix);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(kInset);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    auto* button = new PickerSegment(segments[i].title, this);
    button->setObjectName(objectPrefix + "." + segments[i].key);
    const int index = static_cast<int>(i);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      // The owner decides; until it sets the selection the old one stays drawn.
      setSelected(selected_);
      if (onChoose_) onChoose_(index);
    });
    row->addWidget(button, 1);
    buttons_.push_back(button);
  }
}

void SegmentedPicker::setSelected(int index) {
  selected_ = index;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(static_cast<int>(i) == index);
}

QSize SegmentedPicker::sizeHint() const {
  int width = 2 * kInset;
  for (QAbstractButton* button : buttons_) width += button->sizeHint().width() + kInset;
  return {width, kHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Palette::appearance() == Appearance::dark;
  QPainterPath track;
  track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius, kTrackRadius);
  painter.fillPath(track, dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 16));
}

}  // namespace lanternmoss
