#pragma once

// The menu-bar extra on a desktop tray: the state symbol painted in the menu-bar tint, the
// label's title, timer and accessibility text as the tooltip, and the panel a click opens.
// Without a tray host the main window stays reachable through its Window menu.
//
// Where a StatusNotifierItem host runs (swaybar, KDE Plasma, GNOME's AppIndicator extension)
// the icon is an item of the program's own, whose clicks say where they were; elsewhere it is
// Qt's system tray icon (an XEmbed tray such as trayer), whose tray says where the icon is.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "ui/presenters/MenuBarLabelPresentation.hpp"

class QSystemTrayIcon;
class QWidget;

namespace lanternmoss {

class CoordinatorObserver;
class StatusNotifierItem;
class ApplicationShell;
class MenuBarLaunchPanel;
class MenuBarPanel;

class TrayController : public QObject {
  Q_OBJECT

 public:
  explicit TrayController(ApplicationShell& app);
  ~TrayController() override;

  void show();
  // Reads the application and updates the icon and tooltip when they changed.
  void refresh();
  // Opens the panel (the launch panel until the coordinator exists, then the live one): under
  // the tray icon, under the point the tray says it was clicked at, or at the top right of the
  // screen when the tray says neither.
  void showPanel(std::optional<QPoint> clickedAt = std::nullopt);

  // What a click on the icon does, as the tray reports it (the test hook's click on the tray).
  void activateIcon();

  const MenuBarLabelPresentation& label() const { return label_; }
  // The icon's object name, as the test hook names it.
  QString iconName() const;
  bool iconVisible() const;
  QString iconToolTip() const;
  // Where the tray says the icon is; empty from a StatusNotifierItem host, which does not say.
  QRect iconGeometry() const;
  // Whether the desktop has a tray to show the icon in.
  bool trayAvailable() const;
  // The StatusNotifierItem, when the icon is one.
  const StatusNotifierItem* statusNotifierItem() const { return item_.get(); }
  // The panel window, once opened.
  QWidget* panelWindow() const;
  MenuBarLaunchPanel* launchPanel() const { return launchPanel_; }
  // The live panel, once opened with a coordinator.
  MenuBarPanel* livePanel() const { return livePanel_; }

 private:
  static constexpr qint64 kShowInterval = 250;  // milliseconds

  void followCoordinator();
  // A second that only moves the clock: the timer and the accessibility text that tells it.
  void showSecond();
  // Gives the tray the label's icon and tooltip.
  void showLabel();
  // Puts the launch panel or, once the coordinator exists, the live panel into the window.
  void fillPanel();

  ApplicationShell& app_;
  // One of the two.
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<StatusNotifierItem> item_;
  MenuBarLabelPresentation label_;
  bool hasLabel_ = false;
  // What the tray shows, and since when.
  std::optional<MenuBarLabelPresentation> shownLabel_;
  QElapsedTimer shownAt_;
  QTimer showLater_;
  CoordinatorObserver* observer_ = nullptr;
  CoordinatorObserver* second_ = nullptr;
  QPointer<QWidget> panel_;
  MenuBarLaunchPanel* launchPanel_ = nullptr;
  MenuBarPanel* livePanel_ = nullptr;
};

}  // namespace lanternmoss
