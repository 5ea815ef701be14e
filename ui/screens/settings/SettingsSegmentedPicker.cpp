#include "ui/screens/settings/SettingsSegmentedPicker.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

constexpr double kTrackRadius = 8;
constexpr int kInset = 2;

class PickerSegment : public QAbstractButton {
 public:
  PickerSegment(const QString& label, Appearance appearance, QWidget* parent)
      : QAbstractButton(parent), appearance_(appearance) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Typography::font(TextStyle::callout, FontWeight::medium));
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 10};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
      const QColor fill = appearance_ == Appearance::dark ? QColor(255, 255, 255, 46) : QColor(255, 255, 255);
      const QColor stroke = appearance_ == Appearance::dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 22);
      paintRoundedSurface(painter, QRectF(rect()), kTrackRadius - kInset, fill, stroke);
    }
    painter.setFont(font());
    painter.setPen(Palette::color(NamedColor::primary, appearance_, isChecked() ? 1.0 : 0.75));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  Appearance appearance_;
};

}  // namespace

SettingsSegmentedPicker::SettingsSegmentedPicker(const QString& accessibleName, const std::vector<Segment>& segments,
                                                 QWidget* parent)
    : QWidget(parent), appearance_(Palette::appearance()) {
  setAccessibleName(accessibleName);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(0);
  for (const Segment& shown : segments) {
    auto* button = new PickerSegment(shown.label, appearance_, this);
    button->setObjectName(shown.objectName);
    const int index = static_cast<int>(segments_.size());
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      // The owner shows the choice once it is made.
      setCurrentIndex(current_);
      if (index != current_) Q_EMIT chosen(index);
    });
    row->addWidget(button);
    segments_.push_back(button);
  }
}

void SettingsSegmentedPicker::setCurrentIndex(int index) {
  current_ = index;
  for (int i = 0; i < count(); ++i) segment(i)->setChecked(i == index);
}

void SettingsSegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintRoundedSurface(painter, QRectF(rect()), kTrackRadius, Palette::color(NamedColor::primary, appearance_, 0.07));
}

}  // namespace lanternmoss
