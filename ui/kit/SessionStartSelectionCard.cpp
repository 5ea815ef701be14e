#include "ui/kit/SessionStartSelectionCard.hpp"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/SymbolTile.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

constexpr int kTextSpacing = 8;

QFont titleFont() { return Typography::font(TextStyle::headline, FontWeight::semibold); }
QFont descriptionFont() { return Typography::font(TextStyle::subheadline); }

}  // namespace

SessionStartSelectionCard::SessionStartSelectionCard(SessionModeCardPresentation card, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, kCornerRadius);
  // One of the four modes, the chosen one checked, as a screen reader announces a choice.
  accessibility::setRole(*this, QAccessible::RadioButton);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  shadow_ = new QGraphicsDropShadowEffect(this);
  shadow_->setOffset(0, 6);
  setGraphicsEffect(shadow_);
  setCard(std::move(card));
}

void SessionStartSelectionCard::setCard(SessionModeCardPresentation card) {
  card_ = std::move(card);
  setObjectName(QString("sessionModeCard.%1").arg(QString::fromStdString(std::string(rawValue(card_.mode)))));
  setText(QString::fromStdString(card_.title));
  setAccessibleName(QString::fromStdString(card_.selectLabel));
  setToolTip(QString::fromStdString(card_.selectLabel));
  setAccessibleDescription(QString::fromStdString(card_.description));
  accessibility::setSelected(*this, card_.isSelected);
  shadow_->setColor(shadowColor());
  shadow_->setBlurRadius(shadowRadius());
  update();
}

QColor SessionStartSelectionCard::fillColor() const {
  const bool dark = appearance_ == Appearance::dark;
  const double opacity = card_.isSelected ? (dark ? 0.065 : 0.96) : (dark ? 0.038 : 0.9);
  return Palette::color(NamedColor::white, appearance_, opacity);
}

QColor SessionStartSelectionCard::borderColor() const {
  const bool dark = appearance_ == Appearance::dark;
  if (card_.isSelected) return Palette::color(NamedColor::accent, appearance_, 0.78);
  return Palette::color(NamedColor::primary, appearance_, dark ? 0.1 : 0.08);
}

double SessionStartSelectionCard::borderWidth() const { return card_.isSelected ? 1.5 : 1; }

QColor SessionStartSelectionCard::symbolColor() const {
  return card_.isSelected ? Palette::color(NamedColor::accent, appearance_)
                          : Palette::color(NamedColor::primary, appearance_, 0.86);
}

QColor SessionStartSelectionCard::tileColor() const {
  const bool dark = appearance_ == Appearance::dark;
  if (card_.isSelected) return Palette::color(NamedColor::accent, appearance_, dark ? 0.18 : 0.12);
  return Palette::color(NamedColor::primary, appearance_, dark ? 0.08 : 0.06);
}

double SessionStartSelectionCard::shadowRadius() const { return card_.isSelected ? 14 : 8; }

QColor SessionStartSelectionCard::shadowColor() const {
  return Palette::color(NamedColor::black, appearance_, appearance_ == Appearance::dark ? 0.2 : 0.06);
}

QRectF SessionStartSelectionCard::textBounds() const {
  const double left = kPadding + kTileSide + kSpacing;
  return {left, static_cast<double>(kPadding), std::max(0.0, width() - left - kPadding),
          static_cast<double>(kHeight - 2 * kPadding)};
}

QStringList SessionStartSelectionCard::descriptionLines() const {
  QStringList lines;
  for (const LimitedLines::Line& line : LimitedLines::layOut(QString::fromStdString(card_.description),
                                                             descriptionFont(), textBounds().width(), kDescriptionLines)
                                            .lines)
    lines.push_back(line.text);
  return lines;
}

QString SessionStartSelectionCard::shownTitle() const {
  return QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, textBounds().width());
}

double SessionStartSelectionCard::titleWidth(const QString& title) {
  return QFontMetricsF(titleFont()).horizontalAdvance(title);
}

QPainterPath SessionStartSelectionCard::shape() const {
  const double inset = borderWidth() / 2;
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
  return path;
}

bool SessionStartSelectionCard::hitButton(const QPoint& position) const { return shape().contains(position); }

void SessionStartSelectionCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPainterPath shape = this->shape();
  painter.fillPath(shape, isDown() ? fillColor().darker(104) : fillColor());
  painter.setClipPath(shape);

  SymbolTile::paint(painter, QRectF(kPadding, (height() - kTileSide) / 2.0, kTileSide, kTileSide),
                    {card_.symbolName, symbolColor(), tileColor(), kTileSide, kTileRadius, 18});

  // Title and description as one block, centred in the row.
  const QRectF area = textBounds();
  const QFontMetricsF titleMetrics(titleFont());
  const QFontMetricsF descriptionMetrics(descriptionFont());
  const QStringList lines = descriptionLines();
  const double blockHeight = titleMetrics.height() + kTextSpacing + lines.size() * descriptionMetrics.lineSpacing();
  double y = std::max(area.top(), (height() - blockHeight) / 2);
  painter.setFont(titleFont());
  painter.setPen(Palette::color(NamedColor::primary, appearance_));
  painter.drawText(QRectF(area.left(), y, area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shownTitle());
  y += titleMetrics.height() + kTextSpacing;
  painter.setFont(descriptionFont());
  painter.setPen(Palette::color(NamedColor::secondary, appearance_));
  for (const QString& line : lines) {
    painter.drawText(QRectF(area.left(), y, area.width(), descriptionMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter, line);
    y += descriptionMetrics.lineSpacing();
  }

  painter.setClipping(false);
  painter.setPen(QPen(borderColor(), borderWidth()));
  painter.drawPath(shape);
}

}  // namespace lanternmoss
