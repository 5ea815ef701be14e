#pragma once

// The share control: a button whose menu offers what is shared under its subject, "Copy" (to
// the clipboard) and, for an address, "Open in Browser". Nothing is sent anywhere by it.

#include <QString>

#include "ui/kit/BorderedButton.hpp"

class QMenu;

namespace lanternmoss {

class ShareButton : public BorderedButton {
  Q_OBJECT

 public:
  struct Item {
    QString text;
    QString subject;
    // An address is also offered to the default browser.
    bool isAddress = false;
  };

  ShareButton(const QString& title, Look look, Item item, QWidget* parent = nullptr);

  // Opens a web address (http or https only: an address that came from elsewhere could name a
  // local file or another program) in the default browser; false when it is not one.
  static bool openInBrowser(const QString& address);

  void setItem(Item item);
  const Item& item() const { return item_; }
  // Rebuilt for every opening; its actions are "Copy" and, for an address, "Open in Browser".
  QMenu* menu() const { return menu_; }

 private:
  void rebuildMenu();

  Item item_;
  QMenu* menu_ = nullptr;
};

}  // namespace lanternmoss
