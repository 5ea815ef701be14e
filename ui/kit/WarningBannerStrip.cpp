#include "ui/kit/WarningBannerStrip.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

WarningBannerStrip::WarningBannerStrip(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
  setObjectName("warningBanner");
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 8, 8);
  row->setSpacing(10);
  symbol_ = new SymbolBadge("exclamationmark.triangle.fill"_symbol, Palette::color(NamedColor::orange), Qt::transparent,
                            16, 14, this);
  symbol_->setObjectName("warningBannerSymbol");
  row->addWidget(symbol_);
  text_ = makeLabel(QString(), Typography::font(TextStyle::callout, FontWeight::medium), NamedColor::primary, this);
  text_->setObjectName("warningBannerText");
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(text_, 1);
  close_ = new QToolButton(this);
  close_->setObjectName("warningBannerClose");
  close_->setAutoRaise(true);
  close_->setIcon(Symbols::icon("xmark"_symbol, Palette::color(NamedColor::secondary), 12));
  close_->setAccessibleName("Dismiss Message");
  close_->setToolTip("Dismiss Message");
  connect(close_, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  row->addWidget(close_);
  hide();
}

void WarningBannerStrip::setMessage(const std::optional<std::string>& message, bool confirms) {
  if (confirms_ != confirms) {
    confirms_ = confirms;
    symbol_->setSymbol(confirms ? "checkmark.circle.fill"_symbol : "exclamationmark.triangle.fill"_symbol,
                       Palette::color(confirms ? NamedColor::green : NamedColor::orange), Qt::transparent);
    update();
  }
  const QString text = message ? QString::fromStdString(*message) : QString();
  if (text_->text() != text) text_->setText(text);
  // Asked at every refresh; Qt tells the accessibility layer of every name set, new or not.
  if (text_->toolTip() != text) text_->setToolTip(text);
  if (accessibleName() != text) setAccessibleName(text);
  setVisible(message.has_value() && !message->empty());
}

void WarningBannerStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor tint = Palette::color(confirms_ ? NamedColor::green : NamedColor::orange);
  paintRoundedSurface(painter, QRectF(rect()), 12, withOpacity(tint, 0.14), withOpacity(tint, 0.35));
}

}  // namespace lanternmoss
