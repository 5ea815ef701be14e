#include "app/MainWindow.hpp"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>

#include "app/ApplicationShell.hpp"
#include "app/LaunchStatusView.hpp"
#include "app/UpdateChecker.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/LaunchPresentation.hpp"

namespace lanternmoss {

MainWindow::MainWindow(ApplicationShell& app, RootSplitView::SheetContentFactory sheetContent)
    : app_(app), sheetContent_(std::move(sheetContent)) {
  setObjectName("mainWindow");
  setWindowTitle("Lanternmoss");
  setWindowIcon(BrandIconView::applicationIcon());
  stack_ = new QStackedWidget(this);
  stack_->setObjectName("mainContent");
  setCentralWidget(stack_);
  if (app_.isTestHost()) {
    // A test host's window is empty and one point square.
    stack_->addWidget(new QWidget(stack_));
    resize(1, 1);
    return;
  }
  setMinimumSize(kMinimumSize);
  resize(kDefaultSize);
  launchView_ = new LaunchStatusView([] { ApplicationShell::openSupportFolder(); }, stack_);
  stack_->addWidget(launchView_);
  // The start task belongs to the launch view: it runs when the view is first shown, after
  // the window has drawn its starting state.
  connect(launchView_, &LaunchStatusView::shown, this,
          [this] { QMetaObject::invokeMethod(&app_, &ApplicationShell::bootstrapCoordinator, Qt::QueuedConnection); });
  toolbar_ = addStatusToolbar(*this);
  toolbar_->hide();
  buildMenus();
  refresh();
}

MainWindow::~MainWindow() = default;

QToolBar* MainWindow::addStatusToolbar(QMainWindow& window) {
  QToolBar* toolbar = window.addToolBar("Status");
  toolbar->setObjectName("toolbar");
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  return toolbar;
}

void MainWindow::placeStatus(QToolBar& toolbar, QWidget& status) {
  auto* spacer = new QWidget(&toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar.addWidget(spacer);
  toolbar.addWidget(&status);
}

void MainWindow::buildMenus() {
  QMenu* application = menuBar()->addMenu("Lanternmoss");
  application->setObjectName("applicationMenu");
  if (UpdateChecker* updater = app_.appUpdater()) {
    QAction* check = application->addAction("Check for Updates...");
    check->setObjectName("checkForUpdatesAction");
    connect(check, &QAction::triggered, this, [updater] { updater->checkForUpdates(); });
    application->addSeparator();
  }
  QAction* quit = application->addAction("Quit Lanternmoss");
  quit->setObjectName("quitAction");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, qApp, &QApplication::quit);

  QMenu* window = menuBar()->addMenu("Window");
  window->setObjectName("windowMenu");
  QAction* panel = window->addAction("Show Status Panel");
  panel->setObjectName("showStatusPanelAction");
  connect(panel, &QAction::triggered, &app_, &ApplicationShell::showStatusPanel);
  QAction* close = window->addAction("Close Window");
  close->setObjectName("closeWindowAction");
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  connect(close, &QAction::triggered, this, &QWidget::close);
  QAction* main = window->addAction("Show Main Window");
  main->setObjectName("showMainWindowAction");
  connect(main, &QAction::triggered, &app_, &ApplicationShell::revealMainWindow);
}

void MainWindow::refresh() {
  if (app_.isTestHost()) return;
  std::shared_ptr<const SessionView> session = app_.sessionView();
  if (!session) {
    launchView_->setPresentation(LaunchStatusPresentation::make(app_.facts()));
    setWindowTitle("Lanternmoss");
    return;
  }
  if (rootView_) return;
  // The coordinator lives as long as the process; the view shares it.
  const SessionView& shown = *session;
  rootView_ = new RootSplitView(std::move(session), app_.sessionRequests(), sheetContent_, stack_);
  connect(rootView_, &RootSplitView::titleChanged, this, &QWidget::setWindowTitle);
  setWindowTitle(QString::fromStdString(DestinationRow::of(shown.interface.selectedDestination.get()).title));
  stack_->addWidget(rootView_);
  stack_->setCurrentWidget(rootView_);
  rootView_->installEventFilter(this);
  placeStatus(*toolbar_, *rootView_->toolbarStatus());
  toolbar_->show();
  // The layouts settle now, so the window's next frame draws the screen once, where it stays,
  // rather than once as it stood and again when the queued layout requests have moved it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rootView_ && event->type() == QEvent::Paint) {
    rootView_->removeEventFilter(this);
    Q_EMIT firstScreenDrawn();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace lanternmoss
