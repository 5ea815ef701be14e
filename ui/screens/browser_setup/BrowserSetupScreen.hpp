#pragma once

// The browser setup sheet (at least 760 by 580): what the browser extensions send, whether
// each is connected, and a button that starts Google Chrome's extension setup (Safari's card
// only says that Linux has none);
// then what the data is, what setup never does and what gets better. The main window shows it
// while the coordinator asks for it; the close control, "I’ll Do This Later" (also Escape) and
// "Done" (also Return) leave it, the first two as a dismissal the telemetry names, "Done" by
// completing the browser onboarding. The browser buttons leave it open.

#include <QString>
#include <string_view>
#include <vector>

#include "ui/kit/ModalSheet.hpp"
#include "ui/presenters/BrowserSetupPresentation.hpp"

class QAbstractButton;
class QLabel;

namespace lanternmoss {

class CoordinatorObserver;
class DashboardCard;
class FlowGrid;
class InsightBanner;
class SessionRequests;
class SessionView;

class BrowserSetupScreen : public ModalSheet {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 760;
  static constexpr int kMinimumHeight = 580;

  explicit BrowserSetupScreen(const SessionView& view, SessionRequests& requests, QWidget* parent = nullptr);
  ~BrowserSetupScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();
  // Hides the sheet and reports how it was left.
  void dismissBrowserSetup(std::string_view action);

  const BrowserSetupPresentation& presentation() const { return presentation_; }
  FlowGrid& cardGrid() const { return *grid_; }
  // Safari, then Google Chrome.
  DashboardCard* browserCard(SetupBrowser browser) const;

 private:
  struct BrowserCard {
    DashboardCard* card = nullptr;
    QLabel* detail = nullptr;
    QAbstractButton* button = nullptr;
  };

  void buildCloseRow();
  void buildBrowserCards();
  void buildExplanations();
  void buildFooter();

  const SessionView& view_;
  SessionRequests& requests_;
  BrowserSetupPresentation presentation_;
  CoordinatorObserver* observer_ = nullptr;
  CoordinatorObserver* clock_ = nullptr;
  InsightBanner* banner_ = nullptr;
  FlowGrid* grid_ = nullptr;
  std::vector<BrowserCard> cards_;
};

}  // namespace lanternmoss
