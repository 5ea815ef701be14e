#pragma once

// The menu-bar panel while no coordinator exists: starting, failed, or a test host.

#include <QWidget>
#include <functional>

#include "ui/kit/MenuBarSurfaceCard.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/presenters/LaunchPresentation.hpp"

class QLabel;
class QPushButton;

namespace lanternmoss {

class SymbolBadge;

class MenuBarLaunchPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = kMenuBarPanelWidth;

  MenuBarLaunchPanel(std::function<void()> onOpenSupportFolder, QWidget* parent = nullptr);

  void setPresentation(const MenuBarLaunchPanelPresentation& presentation);
  const MenuBarLaunchPanelPresentation& presentation() const { return presentation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  MenuBarLaunchPanelPresentation presentation_;
  QLabel* subtitle_ = nullptr;
  SymbolBadge* statusSymbol_ = nullptr;
  QLabel* statusTitle_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* openFolder_ = nullptr;
};

}  // namespace lanternmoss
