#include "app/MenuBarLaunchPanel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/Label.hpp"
#include "ui/kit/MenuBarSurfaceCard.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

MenuBarLaunchPanel::MenuBarLaunchPanel(std::function<void()> onOpenSupportFolder, QWidget* parent)
    : QWidget(parent), appearance_(Palette::appearance()) {
  setObjectName("menuBarLaunchPanel");
  auto* column = makeMenuBarColumn(*this);
  const MenuBarHeader header = addMenuBarHeader(*this, *column, "launchPanelName");
  subtitle_ = makeLabel(QString(), Typography::font(TextStyle::caption), NamedColor::secondary, this);
  subtitle_->setObjectName("launchPanelSubtitle");
  header.names->addWidget(subtitle_);

  auto* card = new MenuBarSurfaceCard(this);
  card->contentLayout()->setSpacing(8);
  auto* status = new QHBoxLayout;
  status->setSpacing(6);
  const double headline = Typography::pixelSize(TextStyle::headline);
  statusSymbol_ = new SymbolBadge("hourglass"_symbol, Palette::color(NamedColor::primary), Qt::transparent,
                                  headline + 4, headline, card);
  status->addWidget(statusSymbol_);
  statusTitle_ = makeLabel(QString(), Typography::font(TextStyle::headline), NamedColor::primary, card);
  statusTitle_->setObjectName("launchPanelStatus");
  status->addWidget(statusTitle_, 1);
  card->contentLayout()->addLayout(status);
  message_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, card, true);
  message_->setObjectName("launchPanelMessage");
  card->contentLayout()->addWidget(message_);
  column->addWidget(card);

  openFolder_ = new QPushButton("Open App Data Folder", this);
  openFolder_->setObjectName("launchPanelOpenSupportFolder");
  openFolder_->setIcon(Symbols::icon("folder"_symbol, Palette::color(NamedColor::primary), 16, 6));
  openFolder_->setIconSize(QSize(16 + 6, 16));
  openFolder_->setMinimumHeight(36);
  openFolder_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Bordered, large, in a rounded rectangle of radius 16.
  const bool dark = appearance_ == Appearance::dark;
  openFolder_->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; background: %2; padding: 8px 12px; "
                     "font-size: 13px; } QPushButton:pressed { background: %3; }")
          .arg(dark ? "rgba(255,255,255,46)" : "rgba(0,0,0,38)", dark ? "rgba(255,255,255,20)" : "rgba(0,0,0,10)",
               dark ? "rgba(255,255,255,46)" : "rgba(0,0,0,31)"));
  connect(openFolder_, &QPushButton::clicked, this, [this, onOpenSupportFolder = std::move(onOpenSupportFolder)] {
    if (presentation_.opensSupportFolder && onOpenSupportFolder) onOpenSupportFolder();
  });
  column->addWidget(openFolder_);
  setPresentation(MenuBarLaunchPanelPresentation::make(ShellFacts{}));
}

void MenuBarLaunchPanel::setPresentation(const MenuBarLaunchPanelPresentation& presentation) {
  presentation_ = presentation;
  subtitle_->setText(QString::fromStdString(presentation.subtitle));
  statusSymbol_->setSymbol(presentation.statusSymbolName, Palette::color(presentation.statusTint, appearance_),
                           Qt::transparent);
  statusTitle_->setText(QString::fromStdString(presentation.statusTitle));
  message_->setText(QString::fromStdString(presentation.message));
  // The width is fixed (the panel's less two paddings each of the panel and the card); the
  // height is whatever the wrapped message needs.
  message_->setMinimumHeight(message_->heightForWidth(kWidth - 4 * 14));
  adjustSize();
}

void MenuBarLaunchPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), 28,
                      dark ? Palette::color(NamedColor::windowBackground, appearance_, 0.96)
                           : Palette::color(NamedColor::white, appearance_, 0.98),
                      dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 20));
}

}  // namespace lanternmoss
