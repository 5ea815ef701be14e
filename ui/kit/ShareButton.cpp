#include "ui/kit/ShareButton.hpp"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>
#include <optional>

#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {

ShareButton::ShareButton(const QString& title, Look look, Item item, QWidget* parent)
    : BorderedButton(title, std::move(look), parent), item_(std::move(item)) {
  menu_ = new QMenu(this);
  menu_->setObjectName(objectName() + "Menu");
  rebuildMenu();
  connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

bool ShareButton::openInBrowser(const QString& address) {
  const std::optional<Url> url = validatedHTTPURL(address.toStdString());
  if (!url) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url->text), QUrl::StrictMode));
}

void ShareButton::setItem(Item item) {
  if (item.text == item_.text && item.subject == item_.subject && item.isAddress == item_.isAddress) return;
  item_ = std::move(item);
  rebuildMenu();
}

void ShareButton::rebuildMenu() {
  menu_->clear();
  // The subject heads the menu as the share sheet's title would.
  menu_->addSection(item_.subject);
  QAction* copy = menu_->addAction(QStringLiteral("Copy"));
  copy->setObjectName("shareCopy");
  connect(copy, &QAction::triggered, this, [this] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(item_.text);
  });
  if (!item_.isAddress) return;
  QAction* open = menu_->addAction(QStringLiteral("Open in Browser"));
  open->setObjectName("shareOpenInBrowser");
  connect(open, &QAction::triggered, this, [this] { openInBrowser(item_.text); });
}

}  // namespace lanternmoss
