#pragma once

// The sessions destination: one card listing the recent sessions newest first, the selected
// one marked; activating a row opens its detail through the coordinator, whose flag raises the
// detail sheet over this screen (the main window presents it, so any screen can open it).

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/SessionsListPresentation.hpp"

class QLabel;
class QScrollArea;

namespace lanternmoss {

class CoordinatorObserver;
class DashboardCard;
class SessionRequests;
class SessionSnapshotRow;
class SessionView;

class SessionsScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListMinimumWidth = 300;
  static constexpr int kListMinimumHeight = 280;
  static constexpr int kRowSpacing = 12;

  explicit SessionsScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                          QWidget* parent = nullptr);
  ~SessionsScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  DashboardCard* card() const { return card_; }
  // In the list's order.
  const std::vector<SessionSnapshotRow*>& rows() const { return rows_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QLabel* emptyLabel() const { return empty_; }

 private:
  void rebuild(const SessionsListPresentation& list);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  CoordinatorObserver* observer_ = nullptr;
  DashboardCard* card_ = nullptr;
  QLabel* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  std::vector<SessionSnapshotRow*> rows_;
  std::optional<SessionsListPresentation> shown_;
};

}  // namespace lanternmoss
