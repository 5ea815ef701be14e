#include "ui/kit/SegmentedPicker.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

class Segment : public QAbstractButton {
 public:
  Segment(const QString& title, Appearance appearance, QWidget* parent)
      : QAbstractButton(parent), appearance_(appearance) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Typography::font(TextStyle::subheadline, FontWeight::medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    return {QFontMetrics(font()).horizontalAdvance(text()) + 28, SegmentedPicker::kHeight - 4};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.46);
    const bool dark = appearance_ == Appearance::dark;
    if (isChecked()) {
      QPainterPath plate;
      const double radius = SegmentedPicker::kCornerRadius - 2;
      plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
      painter.fillPath(plate, dark ? QColor(255, 255, 255, 56) : QColor(255, 255, 255));
      painter.setPen(QPen(dark ? QColor(255, 255, 255, 24) : QColor(0, 0, 0, 30), 1));
      painter.drawPath(plate);
    }
    painter.setPen(Palette::color(NamedColor::primary, appearance_));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(0, width() - 8)));
  }

 private:
  Appearance appearance_;
};

}  // namespace

SegmentedPicker::SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent)
    : QWidget(parent), appearance_(Palette::appearance()) {
  setAccessibleName(title);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  group_.setExclusive(true);
  for (int index = 0; index < segments.size(); ++index) {
    auto* segment = new Segment(segments[index], appearance_, this);
    group_.addButton(segment, index);
    row->addWidget(segment);
  }
  if (!segments.isEmpty()) group_.button(0)->setChecked(true);
  connect(&group_, &QButtonGroup::idClicked, this, [this](int index) { Q_EMIT activated(index); });
}

int SegmentedPicker::currentIndex() const { return group_.checkedId(); }

void SegmentedPicker::setCurrentIndex(int index) {
  if (QAbstractButton* button = group_.button(index)) button->setChecked(true);
}

QAbstractButton* SegmentedPicker::segment(int index) const { return group_.button(index); }

int SegmentedPicker::count() const { return static_cast<int>(group_.buttons().size()); }

void SegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  QPainterPath track;
  track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(track, dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 16));
}

}  // namespace lanternmoss
