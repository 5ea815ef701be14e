#pragma once

// The menu-bar extra on a desktop tray: the state symbol painted in the menu-bar tint, the
// label's title, timer and accessibility text as the tooltip, and the panel a click opens.
// Without a tray host the main window stays reachable through its Window menu.

#include <QObject>
#include <QPointer>
#include <memory>

#include "ui/presenters/MenuBarLabelPresentation.hpp"

class QSystemTrayIcon;
class QWidget;

namespace lanternmoss {

class CoordinatorObserver;
class LanternmossApp;
class MenuBarLaunchPanel;
class MenuBarPanel;

class TrayController : public QObject {
  Q_OBJECT

 public:
  explicit TrayController(LanternmossApp& app);
  ~TrayController() override;

  void show();
  // Reads the application and updates the icon and tooltip when they changed.
  void refresh();
  // Opens the panel (the launch panel until the coordinator exists, then the live one): under
  // the tray icon, or at the top right of the screen when the tray gives no geometry.
  void showPanel();

  const MenuBarLabelPresentation& label() const { return label_; }
  QSystemTrayIcon& icon() const { return *icon_; }
  // The panel window, once opened.
  QWidget* panelWindow() const { return panel_; }
  MenuBarLaunchPanel* launchPanel() const { return launchPanel_; }
  // The live panel, once opened with a coordinator.
  MenuBarPanel* livePanel() const { return livePanel_; }

 private:
  void followCoordinator();
  // Puts the launch panel or, once the coordinator exists, the live panel into the window.
  void fillPanel();

  LanternmossApp& app_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  MenuBarLabelPresentation label_;
  bool hasLabel_ = false;
  CoordinatorObserver* observer_ = nullptr;
  QPointer<QWidget> panel_;
  MenuBarLaunchPanel* launchPanel_ = nullptr;
  MenuBarPanel* livePanel_ = nullptr;
};

}  // namespace lanternmoss
