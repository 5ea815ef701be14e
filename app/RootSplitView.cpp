#include "app/RootSplitView.hpp"

#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>
#include <optional>

#include "app/SidebarRow.hpp"
#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/BrandWordmarkView.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DetailColumn.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SightedRefresh.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/SessionActions.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/ShellFacts.hpp"
#include "ui/presenters/TickingFigures.hpp"
#include "ui/screens/analytics/DashboardScreen.hpp"
#include "ui/screens/challenges/ChallengesScreen.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/privacy/PrivacyScreen.hpp"
#include "ui/screens/rules/RuleTemplateConfirmationSheet.hpp"
#include "ui/screens/rules/RulesScreen.hpp"
#include "ui/screens/sessions/SessionsScreen.hpp"
#include "ui/screens/settings/LocalDataResetSheet.hpp"
#include "ui/screens/settings/SettingsScreen.hpp"

namespace lanternmoss {

namespace {

// The line between sidebar and detail: a hairline that can still be dragged, not the style's
// dotted grip.
class HairlineHandle : public QSplitterHandle {
 public:
  HairlineHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool dark = Palette::appearance() == Appearance::dark;
    painter.fillRect(rect(), dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 26));
  }
};

class HairlineSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;

 protected:
  QSplitterHandle* createHandle() override { return new HairlineHandle(orientation(), this); }
};

}  // namespace

RootSplitView::RootSplitView(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                             SheetContentFactory sheetContent, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)), sheetContent_(std::move(sheetContent)) {
  setObjectName("rootSplitView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* split = new HairlineSplitter(Qt::Horizontal, this);
  split->setHandleWidth(1);
  split->setObjectName("rootSplit");
  split->setChildrenCollapsible(false);
  layout->addWidget(split);

  auto* sidebar = new QWidget(split);
  sidebar->setObjectName("sidebar");
  sidebar->setMinimumWidth(kSidebarMinimumWidth);
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(10, 4, 10, 10);
  column->setSpacing(2);
  auto* wordmark = new BrandWordmarkView(34, sidebar);
  wordmark->setObjectName("sidebarWordmark");
  column->addSpacing(4);
  column->addWidget(wordmark, 0, Qt::AlignLeft);
  column->addSpacing(2 + 10);
  auto* header = makeLabel("Workspace", Typography::font(TextStyle::subheadline, FontWeight::semibold),
                           NamedColor::secondary, sidebar);
  header->setObjectName("sidebarHeader");
  column->addWidget(header);
  column->addSpacing(4);
  // One list of the destinations for a screen reader, the selected row its selected item.
  auto* destinations = new QWidget(sidebar);
  destinations->setObjectName("sidebarDestinations");
  destinations->setAccessibleName(header->text());
  accessibility::setRole(*destinations, QAccessible::List);
  auto* list = new QVBoxLayout(destinations);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(column->spacing());
  rows_ = new QButtonGroup(this);
  rows_->setExclusive(true);
  for (const DestinationRow& row : DestinationRow::all()) {
    auto* button = new SidebarRow(row, destinations);
    rows_->addButton(button, static_cast<int>(row.destination));
    list->addWidget(button);
  }
  column->addWidget(destinations);
  column->addStretch(1);
  connect(rows_, &QButtonGroup::idClicked, this,
          [this](int id) { requests_->selectDestination(static_cast<AppDestination>(id)); });

  detail_ = new DetailColumn(split);
  detailLayout_ = new QVBoxLayout(detail_);
  detailLayout_->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
  detailLayout_->setSpacing(16);
  banner_ = new WarningBannerStrip([this] { requests_->dismissWarningBanner(); }, detail_);
  detailLayout_->addWidget(banner_);

  split->addWidget(sidebar);
  split->addWidget(detail_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({kSidebarIdealWidth, 960});

  toolbarStatus_ = new ToolbarStatusSummary(
      [requests = requests_](SessionAction action) { performSessionAction(*requests, action); }, this);
  sheetHost_ = new SheetHost(this);

  sight_ = new SightedRefresh(
      *this, [this] { refresh(); }, [this] { return showSecond(); });
  CoordinatorObserver* observer = &sight_->changes();
  const SessionView& c = *view_;
  observer->observe(c.interface.selectedDestination);
  observer->observe(c.interface.warningBanner);
  observer->observe(c.interface.showsFirstOpenOnboarding);
  observer->observe(c.interface.showsSessionStartPrompt);
  observer->observe(c.interface.showsBrowserSetupOnboarding);
  observer->observe(c.interface.showsSelectedSessionDetail);
  observer->observe(c.live.currentSession);
  observer->observe(c.live.currentSegments);
  // What the home screen reads besides.
  observer->observe(c.history.recentSessions);
  observer->observe(c.history.dashboardSnapshot);
  observer->observe(c.interface.selectedSessionID);
  observer->observe(c.inputs.liveFrontmostAppName);
  observer->observe(c.inputs.liveFrontmostAppBundleID);
  observer->observe(c.inputs.liveFrontmostWindowTitle);
  observer->observe(c.inputs.lastOtherFrontmostApp);
  observer->observe(c.inputs.liveBrowserDomain);
  observer->observe(c.inputs.liveBrowserPageTitle);
  observer->observe(c.inputs.liveCameraHealth);
  observer->observe(c.inputs.liveCameraPersonPresent);
  // The signals grid's camera, browser and attention cards, and the rules a one-click
  // classification changes.
  observer->observe(c.inputs.cameraPermissionState);
  observer->observe(c.inputs.cameraStatusDetail);
  observer->observe(c.inputs.lastCameraSampleAt);
  observer->observe(c.inputs.liveCameraPhoneVisible);
  observer->observe(c.inputs.liveDisplayAttention);
  observer->observe(c.inputs.lastBrowserExtensionMessageAt);
  observer->observe(c.settings.attentionSignalsEnabled);
  observer->observe(c.history.rules);
  // What the analytics screen reads besides.
  observer->observe(c.history.analyticsPeriod);
  observer->observe(c.history.bestSessionSnapshot);
  observer->observe(c.history.longestUninterruptedSessionSnapshot);
  observer->observe(c.history.worstSessionSnapshot);
  observer->observe(c.history.sessionRecordsKnown);
  observer->observe(c.notifications.notificationPermissionState);
  observer->observe(c.notifications.notificationStatusFacts);
  observer->observe(c.settings.telemetryEnabled);
  // The clock alone moves only the figures that tick, and whatever the time decides.
  sight_->observeClock(c.live.now);
  refresh();
}

RootSplitView::~RootSplitView() { sight_->stopObserving(); }

void RootSplitView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  sight_->shown();
}

bool RootSplitView::showSecond() {
  const SessionView& c = *view_;
  // Whether the session may resume follows how long ago the camera last saw the user: the time
  // alone can change it, and with it the session's buttons and texts.
  if (c.isResumeAllowed() != shownResumeAllowed_) return false;
  const TickingFigures figures = TickingFigures::of(c);
  toolbarStatus_->showElapsed(figures.elapsedText);
  if (auto* home = qobject_cast<HomeScreen*>(screen_.data())) home->showSecond(figures);
  return true;
}

void RootSplitView::refresh() {
  sight_->refreshed();
  const SessionView& c = *view_;
  const AppDestination destination = c.interface.selectedDestination.get();
  if (shownDestination_ != destination) showDestination(destination);
  shownResumeAllowed_ = c.isResumeAllowed();
  banner_->setMessage(c.interface.warningBanner.get(), warningBannerConfirms(c));
  toolbarStatus_->setPresentation(ToolbarStatusPresentation::make(c));
  toolbarStatus_->showElapsed(currentSessionElapsedText(c));
  presentSheet(sheets_.update(c, *requests_));
  if (auto* home = qobject_cast<HomeScreen*>(screen_.data())) home->refresh();
  if (auto* analytics = qobject_cast<DashboardScreen*>(screen_.data())) analytics->refresh();
  focusAfterClosedSheet();
}

void RootSplitView::focusAfterClosedSheet() {
  if (!closedSheet_) return;
  const ClosedSheet closed = *closedSheet_;
  closedSheet_.reset();
  if (sheetHost_->current()) return;
  if (QWidget* opener = closed.opener.data(); opener && opener->isVisible() && opener->isEnabled()) {
    if (!opener->hasFocus()) opener->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* place = closed.openedFromToolbar ? static_cast<QWidget*>(toolbarStatus_) : screen_.data();
  if (QWidget* next = place ? firstTabStop(*place) : nullptr) next->setFocus(Qt::OtherFocusReason);
}

void RootSplitView::showDestination(AppDestination destination) {
  shownDestination_ = destination;
  if (QAbstractButton* row = rows_->button(static_cast<int>(destination))) row->setChecked(true);
  // A screen is made anew on every change, so its own state never outlives its destination.
  if (screen_) {
    detailLayout_->removeWidget(screen_);
    screen_->deleteLater();
    // Nor does a sheet it raised.
    sheets_.setScreenSheet(std::nullopt);
  }
  const DestinationRow& row = DestinationRow::of(destination);
  if (destination == AppDestination::home) {
    screen_ = new HomeScreen(view_, requests_, nullptr, detail_);
  } else if (destination == AppDestination::sessions) {
    screen_ = new SessionsScreen(view_, requests_, detail_);
  } else if (destination == AppDestination::challenges) {
    screen_ = new ChallengesScreen(view_, requests_, detail_);
  } else if (destination == AppDestination::analytics) {
    screen_ = new DashboardScreen(view_, requests_, detail_);
  } else if (destination == AppDestination::settings) {
    auto* settings = new SettingsScreen(*view_, *requests_, detail_);
    connect(settings, &SettingsScreen::localDataResetConfirmationChanged, this, [this](bool confirming) {
      sheets_.setScreenSheet(confirming ? std::optional(RootSheet::localDataReset) : std::nullopt);
      sight_->changes().schedule();
    });
    screen_ = settings;
  } else if (destination == AppDestination::rules) {
    auto* rules = new RulesScreen(view_, requests_, nullptr, nullptr, detail_);
    connect(rules, &RulesScreen::templateConfirmationChanged, this, [this](bool asking) {
      sheets_.setScreenSheet(asking ? std::optional(RootSheet::ruleTemplateConfirmation) : std::nullopt);
      sight_->changes().schedule();
    });
    screen_ = rules;
  } else {
    screen_ = new PrivacyScreen(view_, requests_, detail_);
  }
  detailLayout_->addWidget(screen_, 1);
  accessibility::nameScrollAreas(*screen_, QString::fromStdString(row.title));
  Q_EMIT titleChanged(QString::fromStdString(row.title));
}

void RootSplitView::presentSheet(std::optional<RootSheet> sheet) {
  if (sheet == shownSheet_) return;
  shownSheet_ = sheet;
  if (sheetHost_->current() && !sheet) {
    QWidget* opener = sheetHost_->opener();
    closedSheet_ = ClosedSheet{opener, opener && toolbarStatus_->isAncestorOf(opener)};
  }
  sheetHost_->dismiss();
  if (!sheet) return;
  if (*sheet == RootSheet::ruleTemplateConfirmation) {
    // The question is the rules screen's: it holds the template asked about and takes the answer.
    auto* rules = qobject_cast<RulesScreen*>(screen_.data());
    if (!rules || !rules->pendingTemplate()) return;
    auto* question = new RuleTemplateConfirmationSheet(*rules->pendingTemplate(), rules->pendingOwnRules());
    const QPointer<RulesScreen> asking(rules);
    const auto answer = [asking](bool replace) {
      if (asking) asking->answerTemplateConfirmation(replace);
    };
    connect(question, &RuleTemplateConfirmationSheet::finished, this, answer);
    sheetHost_->present(question, SheetHost::Behaviour{[answer] { answer(false); }, nullptr});
    return;
  }
  if (!sheetContent_) return;
  QWidget* content = sheetContent_(*sheet, *view_, *requests_);
  if (!content) return;
  SheetHost::Behaviour behaviour;
  if (auto* reset = qobject_cast<LocalDataResetSheet*>(content)) {
    // The settings screen holds the confirmation; closing the sheet is telling it so.
    const auto close = [this] {
      if (auto* settings = qobject_cast<SettingsScreen*>(screen_.data()))
        settings->setConfirmingLocalDataReset(false);
      else
        sheets_.setScreenSheet(std::nullopt);
      sight_->changes().schedule();
    };
    connect(reset, &LocalDataResetSheet::finished, this, close);
    behaviour.onEscape = close;
  } else if (*sheet != RootSheet::firstOpenOnboarding) {
    behaviour.onEscape = [this, shown = *sheet] {
      if (RootSheetState::dismissInteractively(*requests_, shown)) sight_->changes().schedule();
    };
  }
  sheetHost_->present(content, std::move(behaviour));
}

}  // namespace lanternmoss
