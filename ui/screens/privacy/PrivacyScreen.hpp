#pragma once

// The privacy destination, one scrolling column: the trust model with the archive export (and
// the privacy policy when one is configured), the seven status cards of equal height, browser
// setup, window-title setup while the active window's trust is missing, camera setup while
// access is not authorized, the privacy guarantees and the policy card. Redrawn from the
// coordinator whenever a value it shows changes.

#include <QWidget>
#include <memory>
#include <vector>

#include "ui/presenters/PrivacyPresentation.hpp"

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace lanternmoss {

class BorderedButton;
class CoordinatorObserver;
class DashboardCard;
class FitBox;
class FlowGrid;
class PermissionStatusCard;
class SessionRequests;
class SessionView;

class PrivacyScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSectionSpacing = 20;

  explicit PrivacyScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                         QWidget* parent = nullptr);
  ~PrivacyScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();
  // "Open Browser Setup": after the session-start prompt when it is open.
  void openBrowserSetup();
  // "Check Window Titles Again": the trust is the active window's, read again.
  void requestAccessibilityTrust();

  const PrivacyPresentation& presentation() const { return presentation_; }
  FlowGrid& statusGrid() const { return *grid_; }
  const std::vector<PermissionStatusCard*>& statusCards() const { return cards_; }
  DashboardCard& accessibilityCard() const { return *accessibilityCard_; }
  DashboardCard& cameraCard() const { return *cameraCard_; }
  DashboardCard& policyCard() const { return *policyCard_; }
  QScrollArea& scrollArea() const { return *scroll_; }

 private:
  DashboardCard* textCard(const PrivacyTextCard& texts, const QString& objectName, int spacing, QWidget* parent);
  DashboardCard* buildTrustModel(QWidget* parent);
  QWidget* buildStatusGrid(QWidget* parent);
  DashboardCard* buildBrowserSetup(QWidget* parent);
  DashboardCard* buildAccessibilitySetup(QWidget* parent);
  DashboardCard* buildCameraSetup(QWidget* parent);
  DashboardCard* buildPolicy(QWidget* parent);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  PrivacyPresentation presentation_;
  bool shown_ = false;
  CoordinatorObserver* observer_ = nullptr;
  CoordinatorObserver* clock_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QAbstractButton* trustPolicyLink_ = nullptr;
  FlowGrid* grid_ = nullptr;
  std::vector<PermissionStatusCard*> cards_;
  QAbstractButton* chromeButton_ = nullptr;
  DashboardCard* accessibilityCard_ = nullptr;
  QLabel* accessibilitySentence_ = nullptr;
  BorderedButton* accessibilityButton_ = nullptr;
  DashboardCard* cameraCard_ = nullptr;
  QLabel* cameraSentence_ = nullptr;
  BorderedButton* cameraPrimary_ = nullptr;
  QAbstractButton* cameraCheckAgain_ = nullptr;
  DashboardCard* policyCard_ = nullptr;
};

}  // namespace lanternmoss
