#include "ui/kit/DashboardCard.hpp"

#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/CardShadow.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

DashboardCard::DashboardCard(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), appearance_(Palette::appearance()) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(kHeadingSpacing);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(4);
  heading->setContentsMargins(0, 0, 0, 0);
  titleLine_ = makeLabel(QString(), Typography::font(TextStyle::headline), NamedColor::primary, this, true);
  titleLine_->setObjectName("cardTitle");
  heading->addWidget(titleLine_);
  subtitleLine_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, this, true);
  subtitleLine_->setObjectName("cardSubtitle");
  heading->addWidget(subtitleLine_);
  layout->addLayout(heading);
  contentLayout_ = new QVBoxLayout;
  contentLayout_->setContentsMargins(0, 0, 0, 0);
  contentLayout_->setSpacing(0);
  layout->addLayout(contentLayout_, 1);
  applyOptions();
}

void DashboardCard::setOptions(Options options) {
  if (options.title == options_.title && options.subtitle == options_.subtitle &&
      options.accentTint == options_.accentTint && options.accentStrength == options_.accentStrength)
    return;
  options_ = std::move(options);
  applyOptions();
  update();
}

void DashboardCard::applyOptions() {
  // A line that is absent is hidden, so its place and spacing go too.
  titleLine_->setText(options_.title.value_or(QString()));
  titleLine_->setVisible(options_.title.has_value());
  subtitleLine_->setText(options_.subtitle.value_or(QString()));
  subtitleLine_->setVisible(options_.subtitle.has_value());

  accentColor_ = options_.accentTint ? Palette::color(*options_.accentTint, appearance_) : QColor(Qt::transparent);
  accentStrength_ = options_.accentTint ? options_.accentStrength : 0;
  applyShadow();
}

void DashboardCard::drawAccent(QColor tint, double strength) {
  if (tint == accentColor_ && strength == accentStrength_) return;
  accentColor_ = tint;
  accentStrength_ = strength;
  applyShadow();
  update();
}

void DashboardCard::applyShadow() {
  // One shadow per card: the accent glow when accented, else the dark scheme's soft shadow. The
  // shadow draws the surface beneath it, so it draws it again when the accent moves, as it does
  // on every frame of an animation.
  const bool dark = appearance_ == Appearance::dark;
  const double s = accentStrength_;
  if (s <= 0 && !dark) {
    delete shadow_;
    return;
  }
  if (!shadow_) shadow_ = new CardShadow([this](QPainter& painter) { paintSurface(painter); }, this);
  if (s > 0)
    shadow_->setLook(withOpacity(accentColor_, (dark ? 0.95 : 0.55) * s), dark ? 20 : 12, QPointF(0, 0));
  else
    shadow_->setLook(QColor(0, 0, 0, 20), 14, QPointF(0, 6));
  shadow_->invalidateSurface();
}

DashboardCard::~DashboardCard() { delete shadow_; }

bool DashboardCard::isAccented() const { return options_.accentTint.has_value() && options_.accentStrength > 0; }

void DashboardCard::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Its shadow, painted just before it, drew the surface with itself from a picture it keeps.
  if (shadow_ && shadow_->drewSurface(painter, event->region())) return;
  // Something on the card changed (a clock's digits each second): away from the outline and the
  // corners the plain surface is one opaque colour, which a fill of the changed area gives
  // exactly, without laying the whole rounded shape down again.
  if (!shadow_ && appearance_ == Appearance::light && accentStrength_ <= 0 && insideOutline(event->region())) {
    for (const QRect& area : event->region()) painter.fillRect(area, Palette::color(NamedColor::white, appearance_));
    return;
  }
  paintSurface(painter);
}

bool DashboardCard::insideOutline(const QRegion& region) const {
  // The outline and its anti-aliasing lie within two pixels of the edge; the corners' curves
  // within the radius of them.
  constexpr int kEdge = 2;
  const int corner = static_cast<int>(kCornerRadius) + kEdge;
  const QRect inner = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
  const QRect corners[] = {QRect(0, 0, corner, corner), QRect(width() - corner, 0, corner, corner),
                           QRect(0, height() - corner, corner, corner),
                           QRect(width() - corner, height() - corner, corner, corner)};
  for (const QRect& area : region) {
    if (!inner.contains(area)) return false;
    for (const QRect& curve : corners)
      if (curve.intersects(area)) return false;
  }
  return !region.isEmpty();
}

void DashboardCard::paintSurface(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  const double s = accentStrength_;
  const bool accented = s > 0;
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);

  if (dark) {
    painter.fillPath(shape, Palette::color(NamedColor::controlBackground, appearance_, 0.72));
    painter.fillPath(shape, Palette::color(NamedColor::controlBackground, appearance_, 0.52));
  } else {
    painter.fillPath(shape, Palette::color(NamedColor::white, appearance_));
  }
  if (accented) {
    QLinearGradient wash(bounds.topLeft(), bounds.bottomRight());
    wash.setColorAt(0, withOpacity(accentColor_, (dark ? 1.2 : 1.0) * s));
    wash.setColorAt(1, withOpacity(accentColor_, (dark ? 0.52 : 0.28) * s));
    painter.fillPath(shape, wash);
  }
  // The dark scheme's material sheen: a faint light layer.
  if (dark) painter.fillPath(shape, QColor(255, 255, 255, static_cast<int>(255 * 0.6 * 0.04)));

  painter.setPen(QPen(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
  painter.drawPath(shape);
  if (accented) {
    painter.setPen(QPen(withOpacity(accentColor_, (dark ? 2.2 : 1.8) * s), 1));
    painter.drawPath(shape);
  }
}

}  // namespace lanternmoss
