#include "ui/kit/ShareMenuButton.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WebAddress.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

constexpr int kHorizontalPadding = 14;
constexpr int kVerticalPadding = 10;
constexpr int kSymbolSpacing = 6;

}  // namespace

ShareMenuButton::ShareMenuButton(QString text, QString subject, std::optional<QString> address, QWidget* parent)
    : BorderedButton("Share", Look{}, parent),
      text_(std::move(text)),
      subject_(std::move(subject)),
      address_(std::move(address)) {
  setToolTip(subject_);
  setShareLook(ShareLook::capsule);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, &ShareMenuButton::showMenu);
}

void ShareMenuButton::setShareLook(ShareLook look) {
  shareLook_ = look;
  Look bordered;
  bordered.symbolName = "square.and.arrow.up"_symbol;
  if (look != ShareLook::bordered) bordered.font = Typography::font(TextStyle::subheadline, FontWeight::semibold);
  setLook(bordered);
  // The capsules are drawn here, round at the ends.
  if (look != ShareLook::bordered) FocusRing::setShape(*this, FocusRing::kCapsule);
}

QColor ShareMenuButton::capsuleFill() const {
  const bool dark = Palette::appearance() == Appearance::dark;
  if (shareLook_ == ShareLook::primaryCapsule) return Palette::color(NamedColor::primary, 0.08);
  return dark ? Palette::color(NamedColor::white, 0.08) : Palette::color(NamedColor::white, 0.74);
}

QColor ShareMenuButton::capsuleOutline() const {
  // Whatever it lies on (a card, a tinted record), its edge stands 3:1 from it.
  return Palette::control(ControlPart::buttonBorder, Palette::appearance());
}

void ShareMenuButton::setShared(QString text, QString subject, std::optional<QString> address) {
  text_ = std::move(text);
  subject_ = std::move(subject);
  address_ = std::move(address);
  setToolTip(subject_);
}

void ShareMenuButton::copyToClipboard() const { QGuiApplication::clipboard()->setText(text_); }

void ShareMenuButton::showMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("shareMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setTitle(subject_);
  QAction* copy = menu->addAction("Copy");
  copy->setObjectName("shareCopy");
  connect(copy, &QAction::triggered, this, [this] { copyToClipboard(); });
  if (address_) {
    QAction* open = menu->addAction("Open in Browser");
    open->setObjectName("shareOpenInBrowser");
    connect(open, &QAction::triggered, this, [address = *address_] { openWebAddress(address); });
  }
  menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize ShareMenuButton::sizeHint() const {
  if (shareLook_ == ShareLook::bordered) return BorderedButton::sizeHint();
  const QFontMetrics metrics(font());
  const int symbol = metrics.ascent();
  return {2 * kHorizontalPadding + symbol + kSymbolSpacing + metrics.horizontalAdvance(text()),
          2 * kVerticalPadding + metrics.height()};
}

QSize ShareMenuButton::minimumSizeHint() const {
  return shareLook_ == ShareLook::bordered ? BorderedButton::minimumSizeHint() : sizeHint();
}

void ShareMenuButton::paintEvent(QPaintEvent* event) {
  if (shareLook_ == ShareLook::bordered) {
    BorderedButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  QColor fill = capsuleFill();
  if (isDown()) fill = fill.darker(110);
  painter.fillPath(capsule, fill);
  painter.setPen(QPen(capsuleOutline(), 1));
  painter.drawPath(capsule);
  const QFontMetricsF metrics(font());
  const double symbol = metrics.ascent();
  const QColor ink = Palette::color(NamedColor::primary);
  const QRectF symbolRect(kHorizontalPadding, (height() - symbol) / 2, symbol, symbol);
  Symbols::paint(painter, symbolRect, "square.and.arrow.up"_symbol, ink);
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(QRectF(symbolRect.right() + kSymbolSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
}

}  // namespace lanternmoss
