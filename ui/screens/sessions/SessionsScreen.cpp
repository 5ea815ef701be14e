#include "ui/screens/sessions/SessionsScreen.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SessionsScreen::SessionsScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                               QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)) {
  setObjectName("screen.sessions");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  card_ = new DashboardCard({QString::fromUtf8(SessionsListPresentation::kTitle),
                             QString::fromUtf8(SessionsListPresentation::kSubtitle), std::nullopt, 0},
                            this);
  card_->setObjectName("sessionsCard");
  outer->addWidget(card_, 1);

  empty_ = makeLabel(QString::fromUtf8(SessionsListPresentation::kEmptyText), Typography::font(TextStyle::body),
                     NamedColor::secondary, card_);
  empty_->setObjectName("sessionsEmpty");
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setMinimumHeight(kListMinimumHeight);
  card_->contentLayout()->addWidget(empty_);

  scroll_ = new QScrollArea(card_);
  scroll_->setObjectName("sessionsScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setMinimumSize(kListMinimumWidth, kListMinimumHeight);
  // Not a stop of its own: Tab goes from row to row, and the list scrolls to the row it reaches.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  card_->contentLayout()->addWidget(scroll_, 1);

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(view_->history.recentSessions);
  observer_->observe(view_->interface.selectedSessionID);
  refresh();
}

SessionsScreen::~SessionsScreen() { observer_->stopObserving(); }

void SessionsScreen::refresh() {
  SessionsListPresentation list =
      SessionsListPresentation::make(view_->history.recentSessions.get(), view_->interface.selectedSessionID.get());
  const auto sameSession = [](const SessionsListRow& a, const SessionsListRow& b) {
    return a.sessionID == b.sessionID;
  };
  if (shown_ && std::ranges::equal(list.rows, shown_->rows, sameSession)) {
    // The same sessions: rows keep their place; a row updates when its figures or mark changed.
    const std::vector<SessionSnapshot>& recent = view_->history.recentSessions.get();
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setSnapshot(recent[i], list.rows[i].isSelected);
  } else {
    rebuild(list);
  }
  shown_ = std::move(list);
}

void SessionsScreen::rebuild(const SessionsListPresentation& list) {
  const std::vector<SessionSnapshot>& recent = view_->history.recentSessions.get();
  empty_->setVisible(list.rows.empty());
  scroll_->setVisible(!list.rows.empty());
  rows_.clear();
  if (list_) list_->deleteLater();
  list_ = new QWidget;
  list_->setObjectName("sessionsList");
  auto* column = new QVBoxLayout(list_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kRowSpacing);
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    auto* row = new SessionSnapshotRow(recent[i], list.rows[i].isSelected, view_->locale(), list_);
    row->setObjectName("sessionRow." + QString::fromStdString(list.rows[i].sessionID));
    row->setAccessibleName(row->titleLabel()->text());
    connect(row, &QAbstractButton::clicked, this,
            [requests = requests_, id = list.rows[i].sessionID] { requests->openSessionDetail(id); });
    column->addWidget(row);
    rows_.push_back(row);
  }
  column->addStretch(1);
  scroll_->setWidget(list_);
  list_->setAutoFillBackground(false);
}

}  // namespace lanternmoss
