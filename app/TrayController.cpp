#include "app/TrayController.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "app/ApplicationShell.hpp"
#include "app/MenuBarLaunchPanel.hpp"
#include "app/MenuBarPanel.hpp"
#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "platform/AppIdentity.hpp"
#include "platform/gui/StatusNotifierItem.hpp"
#include "platform/qt/BusConnection.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/MenuBarStatusLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/presenters/LaunchPresentation.hpp"
#include "ui/presenters/SessionActions.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

namespace lanternmoss {

namespace {

// The panel's own frameless window. Like a menu-bar panel it takes the keyboard without
// becoming the desktop's active window, so the application in front stays the one the
// session sees (and the one the panel classifies); a click anywhere else closes it, and so
// does Escape. Assistive technologies find it among the application's windows.
class PanelWindow : public QWidget {
 public:
  PanelWindow() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName("statusPanel");
    setWindowTitle("Lanternmoss Status");
    accessibility::listPopupWindow(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      hide();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    // Rounded without relying on a compositor for transparency.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 28, 28);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
  }
};

}  // namespace

TrayController::TrayController(ApplicationShell& app) : app_(app) {
  showLater_.setSingleShot(true);
  connect(&showLater_, &QTimer::timeout, this, &TrayController::showLabel);
  if (StatusNotifierItem::watcherPresent(BusConnection::sessionBus().get())) {
    item_ = std::make_unique<StatusNotifierItem>(
        BusConnection::sessionBus(), "lanternmoss",
        QString::fromUtf8(kOwnApplicationName.data(), static_cast<qsizetype>(kOwnApplicationName.size())));
    item_->setObjectName("trayIcon");
    connect(item_.get(), &StatusNotifierItem::activated, this, [this](QPoint position) {
      // A host that does not say where sends the origin.
      showPanel(position.isNull() ? std::nullopt : std::optional<QPoint>(position));
    });
  } else {
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setObjectName("trayIcon");
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) showPanel();
    });
  }
  connect(&app_, &ApplicationShell::launchStateChanged, this, [this] {
    followCoordinator();
    refresh();
    if (panel_) fillPanel();
  });
  refresh();
}

TrayController::~TrayController() {
  if (observer_) observer_->stopObserving();
  if (second_) second_->stopObserving();
  delete panel_.data();
}

void TrayController::show() {
  if (item_) item_->show();
  if (icon_) icon_->show();
}

void TrayController::activateIcon() {
  if (item_) Q_EMIT item_->activated(QPoint());
  if (icon_) Q_EMIT icon_->activated(QSystemTrayIcon::Trigger);
}

QString TrayController::iconName() const { return item_ ? item_->objectName() : icon_->objectName(); }

bool TrayController::iconVisible() const { return item_ ? item_->isVisible() : icon_->isVisible(); }

QString TrayController::iconToolTip() const { return item_ ? item_->toolTip() : icon_->toolTip(); }

QWidget* TrayController::panelWindow() const { return panel_; }

QRect TrayController::iconGeometry() const { return item_ ? QRect() : icon_->geometry(); }

bool TrayController::trayAvailable() const {
  return item_ ? StatusNotifierItem::watcherPresent(BusConnection::sessionBus().get())
               : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::followCoordinator() {
  const std::shared_ptr<const SessionView> coordinator = app_.sessionView();
  if (!coordinator || observer_) return;
  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(coordinator->live.currentSession);
  observer_->observe(coordinator->live.currentSegments);
  // Nothing the label shows but its timer moves with the clock alone.
  second_ = new CoordinatorObserver([this] { showSecond(); }, this);
  second_->observe(coordinator->live.now);
}

void TrayController::showSecond() {
  // A refresh already due this turn shows the second too.
  if (observer_->isPending() || !hasLabel_ || !label_.timer) return;
  const std::shared_ptr<const SessionView> coordinator = app_.sessionView();
  if (!coordinator) return;
  std::string timer = currentSessionElapsedText(*coordinator);
  // A paused session's time stands still.
  if (timer == *label_.timer) return;
  label_.timer = std::move(timer);
  label_.accessibilityLabel = menuBarTitle(*coordinator);
  showLabel();
}

void TrayController::fillPanel() {
  std::shared_ptr<SessionRequests> shared = app_.sessionRequests();
  SessionRequests* coordinator = shared.get();
  if (coordinator && !livePanel_) {
    // The live panel replaces the launch panel for good once the coordinator exists.
    delete launchPanel_;
    launchPanel_ = nullptr;
    MenuBarPanel::Actions actions;
    // The main window coming forward takes the focus from the panel, which closes.
    actions.onRevealMainWindow = [this] {
      panel_->hide();
      app_.revealMainWindow();
    };
    actions.onStartSession = [this, coordinator] {
      panel_->hide();
      app_.revealMainWindow();
      performSessionAction(*coordinator, SessionAction::start);
    };
    actions.onPauseSession = [coordinator] { performSessionAction(*coordinator, SessionAction::pause); };
    actions.onResumeSession = [coordinator] { performSessionAction(*coordinator, SessionAction::resume); };
    actions.onStopSession = [coordinator] { performSessionAction(*coordinator, SessionAction::stop); };
    livePanel_ = new MenuBarPanel(app_.sessionView(), std::move(shared), std::move(actions), panel_);
    panel_->layout()->addWidget(livePanel_);
  } else if (!coordinator && !launchPanel_) {
    launchPanel_ = new MenuBarLaunchPanel([] { ApplicationShell::openSupportFolder(); }, panel_);
    panel_->layout()->addWidget(launchPanel_);
  }
  if (launchPanel_) launchPanel_->setPresentation(MenuBarLaunchPanelPresentation::make(app_.facts()));
  if (livePanel_) livePanel_->refresh();
}

void TrayController::refresh() {
  const ShellFacts facts = app_.facts();
  const MenuBarLabelPresentation label = MenuBarLabelPresentation::make(facts);
  // The segments are written anew every couple of seconds while a session runs, most often
  // changing nothing the label shows.
  if (!hasLabel_ || label != label_) {
    label_ = label;
    hasLabel_ = true;
    showLabel();
  }
  if (launchPanel_) launchPanel_->setPresentation(MenuBarLaunchPanelPresentation::make(facts));
}

void TrayController::showLabel() {
  // Each new look goes to the tray, and the tray's host fetches it anew: a state that flaps (a
  // window switched to and fro many times a second) reaches it at most every quarter of a second,
  // in its latest look.
  if (shownAt_.isValid() && shownAt_.elapsed() < kShowInterval) {
    if (!showLater_.isActive()) showLater_.start(static_cast<int>(kShowInterval - shownAt_.elapsed()));
    return;
  }
  shownAt_.start();
  const bool iconChanged =
      !shownLabel_ || label_.symbolName != shownLabel_->symbolName || label_.tint != shownLabel_->tint;
  const QString toolTip = QString::fromStdString(label_.toolTip());
  if (iconChanged) {
    const QIcon symbol = MenuBarStatusLabel::trayIcon(label_, Palette::appearance());
    if (item_) item_->setIcon(symbol);
    if (icon_) icon_->setIcon(symbol);
  }
  if (!shownLabel_ || toolTip != QString::fromStdString(shownLabel_->toolTip())) {
    if (item_) item_->setToolTip(toolTip);
    if (icon_) icon_->setToolTip(toolTip);
  }
  shownLabel_ = label_;
}

void TrayController::showPanel(std::optional<QPoint> clickedAt) {
  if (!panel_) {
    auto* window = new PanelWindow;
    panel_ = window;
  }
  fillPanel();
  panel_->adjustSize();
  QRect tray = iconGeometry();
  // A click's point stands for an icon around it: a bar's icons are some 16 to 24 pixels.
  if (clickedAt && (!tray.isValid() || tray.isEmpty())) tray = QRect(*clickedAt - QPoint(12, 12), QSize(24, 24));
  QScreen* screen = tray.isValid() ? QGuiApplication::screenAt(tray.center()) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  QPoint origin;
  if (tray.isValid() && !tray.isEmpty()) {
    origin = QPoint(tray.center().x() - panel_->width() / 2, tray.bottom() + 6);
    // A tray at the bottom of the screen opens the panel above it.
    if (origin.y() + panel_->height() > available.bottom()) origin.setY(tray.top() - 6 - panel_->height());
  } else {
    origin = QPoint(available.right() - panel_->width() - 8, available.top() + 8);
  }
  origin.setX(
      std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - panel_->width())));
  origin.setY(
      std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() - panel_->height())));
  panel_->move(origin);
  panel_->show();
  panel_->raise();
  // The keyboard starts at the panel's first control, as in a menu.
  if (QWidget* first = firstTabStop(*panel_)) first->setFocus(Qt::PopupFocusReason);
}

}  // namespace lanternmoss
