#pragma once

// The menu-bar panel while the coordinator exists, in one column 372 wide: the header with
// the session's title and configuration, the hero card, the warning banner, the session
// buttons with the resume hint, the camera, browser and risk rows, and "Open Lanternmoss"
// (Ctrl+O). Everything it shows is read from the coordinator at each redraw, once per
// event-loop turn; the five actions are the application's, the classification is the
// coordinator's own. A second that only moves the clock sets the hero's timer alone, and a panel
// nobody can see is redrawn when it can be seen again.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/kit/MenuBarSurfaceCard.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/presenters/MenuBarPanelPresentation.hpp"

class QAction;
class QHBoxLayout;
class QLabel;

namespace lanternmoss {

class BorderedButton;
class CapsuleLabel;
class MenuBarHeroCard;
class MenuBarSignalRow;
class SessionRequests;
class SessionView;
class SightedRefresh;
class WarningBannerStrip;

class MenuBarPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = kMenuBarPanelWidth;
  static constexpr double kCornerRadius = 28;

  struct Actions {
    std::function<void()> onRevealMainWindow;
    std::function<void()> onStartSession;
    std::function<void()> onPauseSession;
    std::function<void()> onResumeSession;
    std::function<void()> onStopSession;
  };

  MenuBarPanel(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests, Actions actions,
               QWidget* parent = nullptr);
  ~MenuBarPanel() override;

  // Reads the coordinator and updates what changed; the observer calls it for real changes.
  void refresh();

  const MenuBarPanelPresentation& presentation() const { return presentation_; }
  MenuBarHeroCard& heroCard() const { return *hero_; }
  // The session buttons shown, left to right.
  const std::vector<BorderedButton*>& sessionButtons() const { return buttons_; }
  QLabel* resumeHint() const { return resumeHint_; }
  WarningBannerStrip& warningBanner() const { return *banner_; }
  BorderedButton& openButton() const { return *open_; }
  QAction& openAction() const { return *openAction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // What a second that only moves the clock changes; false when the time decided more, and the
  // panel refreshes whole.
  bool showSecond();
  void showSessionButtons(const std::vector<MenuBarSessionButton>& buttons);
  void perform(SessionAction action) const;

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  Actions actions_;
  Appearance appearance_;
  MenuBarPanelPresentation presentation_;
  bool hasPresentation_ = false;
  SightedRefresh* sight_ = nullptr;
  bool shownResumeAllowed_ = false;
  QLabel* subtitle_ = nullptr;
  CapsuleLabel* tag_ = nullptr;
  MenuBarHeroCard* hero_ = nullptr;
  WarningBannerStrip* banner_ = nullptr;
  QHBoxLayout* buttonRow_ = nullptr;
  std::vector<BorderedButton*> buttons_;
  QLabel* resumeHint_ = nullptr;
  std::vector<MenuBarSignalRow*> signalRows_;
  BorderedButton* open_ = nullptr;
  QAction* openAction_ = nullptr;
};

}  // namespace lanternmoss
