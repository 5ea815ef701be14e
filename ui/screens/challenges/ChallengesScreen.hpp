#pragma once

// The challenges destination: the display name and the status line of every challenge
// operation, a room to create, the active room (its link, a verified session, its page, a
// refresh and its participants' coarse status or results), a private link to join and the
// proof link of the latest completed session; at most 980 wide on the leading side. It keeps
// no state: the fields write every edit straight into the coordinator's drafts, each button
// calls one coordinator operation or opens an address. Whatever other people or the service
// named (display names, titles, links) is shown as plain text.

#include <QWidget>
#include <memory>
#include <optional>

#include "ui/presenters/ChallengesScreenPresentation.hpp"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace lanternmoss {

class BorderedButton;
class CoordinatorObserver;
class DashboardCard;
class SegmentedPicker;
class SessionRequests;
class SessionView;
class ShareMenuButton;

class ChallengesScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ChallengesScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                            QWidget* parent = nullptr);
  ~ChallengesScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  const ChallengesScreenPresentation& presentation() const { return shown_; }
  // Top to bottom: four cards, five with a room.
  std::vector<DashboardCard*> cards() const;
  DashboardCard* roomCard() const { return roomCard_; }
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  DashboardCard* buildIntroduction(QWidget* parent);
  DashboardCard* buildCreate(QWidget* parent);
  DashboardCard* buildJoin(QWidget* parent);
  DashboardCard* buildProof(QWidget* parent);
  DashboardCard* buildRoom(const ChallengeRoomCardPresentation& room, QWidget* parent);
  void showRoom(const std::optional<ChallengeRoomCardPresentation>& room);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  CoordinatorObserver* observer_ = nullptr;
  ChallengesScreenPresentation shown_;
  bool built_ = false;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* status_ = nullptr;
  SegmentedPicker* mode_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* duration_ = nullptr;
  QAbstractButton* create_ = nullptr;
  DashboardCard* roomCard_ = nullptr;
  std::optional<ChallengeRoomCardPresentation> shownRoom_;
  QLineEdit* join_ = nullptr;
  QAbstractButton* joinButton_ = nullptr;
  QAbstractButton* proof_ = nullptr;
  ShareMenuButton* proofShare_ = nullptr;
  QAbstractButton* proofOpen_ = nullptr;
  QLabel* proofLink_ = nullptr;
};

}  // namespace lanternmoss
