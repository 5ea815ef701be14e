#pragma once

// The tray icon as a StatusNotifierItem of the program's own on the session bus, for the
// desktops whose tray hosts such items (swaybar on sway and other wlroots compositors, KDE
// Plasma, GNOME with an AppIndicator extension). Qt's own item drops where the host says the
// click was; this one hands it on, so that the panel can open under the icon on a desktop that
// tells nobody where its tray is.

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

#include "platform/qt/DBusClient.hpp"

namespace lanternmoss {

class StatusNotifierItem : public DBusClient {
  Q_OBJECT

 public:
  static constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kItemPath = "/StatusNotifierItem";

  // Whether a tray host's watcher is on the bus.
  static bool watcherPresent(const QDBusConnection& bus);

  // An item named `id` on the bus; shown by show().
  StatusNotifierItem(BusConnection bus, QString id, QString title, QObject* parent = nullptr);
  ~StatusNotifierItem() override;

  void setIcon(const QIcon& icon);
  // Hosts are told of a new tooltip once one of them has read it.
  void setToolTip(const QString& text);
  QString toolTip() const { return toolTip_; }
  // Registers with the watcher, and again each time a watcher appears on the bus.
  void show();
  bool isVisible() const { return visible_; }
  // Whether the watcher took the item at the last registration.
  bool isRegistered() const { return registered_; }
  // The bus name the item is reached at.
  QString serviceName() const { return serviceName_; }

 Q_SIGNALS:
  // The host's Activate or ContextMenu, with where it says the click was (the screen's
  // coordinates; 0, 0 from a host that does not say).
  void activated(QPoint position);
  void registrationChanged();

 private:
  friend class StatusNotifierItemAdaptor;

  void registerWithWatcher();

  QString id_;
  QString title_;
  QString serviceName_;
  QIcon icon_;
  QString toolTip_;
  bool visible_ = false;
  bool registered_ = false;
  bool toolTipRead_ = false;
  class StatusNotifierItemAdaptor* adaptor_ = nullptr;
};

}  // namespace lanternmoss
