#include "app/LanternmossApp.hpp"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/MainWindow.hpp"
#include "app/MakeSessionCoordinator.hpp"
#include "app/QtFileDialogs.hpp"
#include "app/TrayController.hpp"
#include "app/UpdateChecker.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "platform/Logger.hpp"
#include "services/DeploymentConfiguration.hpp"
#include "services/InstallAttribution.hpp"
#include "services/TelemetryCommonProperties.hpp"
#include "storage/FailureDescription.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/screens/browser_setup/BrowserSetupScreen.hpp"
#include "ui/screens/onboarding/FirstOpenOnboardingSheet.hpp"
#include "ui/screens/sessions/SessionDetailSheet.hpp"
#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"
#include "ui/screens/settings/LocalDataResetSheet.hpp"

namespace lanternmoss {

namespace {

const Logger& logger() {
  static const Logger value(kLogSubsystem, "LanternmossApp");
  return value;
}

}  // namespace

LanternmossApp::LanternmossApp(Options options)
    : isTestHost_(options.isTestHost), makeCoordinator_(std::move(options.makeCoordinator)) {
  if (!makeCoordinator_) {
    makeCoordinator_ = [app = QPointer<LanternmossApp>(this)](const AppLaunchContext& context) {
      return makeSessionCoordinator(context.launchedAsLoginItem, context.pendingExternalURLs,
                                    std::make_shared<QtFileDialogs>(), [app](std::function<void()> task) {
                                      if (app) app->runAfterFirstFrame(std::move(task));
                                    });
    };
  }
  const BundleInfo bundle = BundleInfo::standard();
  const Environment environment = currentEnvironment();
  if (options.updaterAllowed.value_or(shouldEnableUpdater(bundle, environment)))
    appUpdater_ = std::make_unique<UpdateChecker>(UpdateChecker::configuredFeed(),
                                                  appVersionAndBuild(bundle).version.value_or("0"));
  if (!options.sheetContent) options.sheetContent = &LanternmossApp::sheetContentOf;
  delegate_.applicationWillFinishLaunching(isTestHost_);
  mainWindow_ = std::make_unique<MainWindow>(*this, std::move(options.sheetContent));
  connect(mainWindow_.get(), &MainWindow::firstScreenDrawn, this, &LanternmossApp::releaseAfterFirstFrameWork);
  tray_ = std::make_unique<TrayController>(*this);
  if (auto* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { delegate_.applicationWillTerminate(); });
}

std::shared_ptr<const SessionView> LanternmossApp::sessionView() const { return coordinator_; }

std::shared_ptr<SessionRequests> LanternmossApp::sessionRequests() const { return coordinator_; }

QWidget* LanternmossApp::sheetContentOf(RootSheet sheet, const SessionView& view, SessionRequests& requests) {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return FirstOpenOnboardingSheet::make(view, requests);
    case RootSheet::sessionStartPrompt:
      return new SessionStartPromptSheet(view, requests);
    case RootSheet::browserSetup:
      return new BrowserSetupScreen(view, requests);
    case RootSheet::localDataReset:
      return new LocalDataResetSheet(requests);
    case RootSheet::sessionDetail:
      return new SessionDetailSheet(view, requests);
    case RootSheet::ruleTemplateConfirmation:
      // Asked by the rules screen, which the split view builds it from.
      return nullptr;
  }
  return nullptr;
}

LanternmossApp::~LanternmossApp() {
  // The windows read the coordinator; they go first.
  tray_.reset();
  mainWindow_.reset();
}

ShellFacts LanternmossApp::facts() const { return ShellFacts::read(isTestHost_, launchError_, coordinator_.get()); }

void LanternmossApp::start() {
  if (!isTestHost_) tray_->show();
  mainWindow_->show();
}

void LanternmossApp::bootstrapCoordinator() {
  // At most once per process: a failed start is never retried.
  if (isTestHost_ || coordinator_ || launchError_ || bootstrapRan_) return;
  bootstrapRan_ = true;
  logger().notice("Starting the session coordinator.");
  const bool launchedAsLoginItem = delegate_.launchContext.launchedAsLoginItem;
  AppLaunchContext context{launchedAsLoginItem, delegate_.takePendingExternalURLs()};
  std::shared_ptr<SessionCoordinator> coordinator;
  try {
    coordinator = makeCoordinator_(context);
  } catch (const std::exception& error) {
    launchError_ = launchErrorFor(error).description;
    const std::optional<std::string> detail = failureDetail(error);
    logger().error("The session coordinator could not start." + (detail ? " " + *detail : std::string()));
    mainWindow_->refresh();
    Q_EMIT launchStateChanged();
    return;
  }
  delegate_.onAppClosure = [coordinator] {
    if (coordinator->isSessionRunning()) coordinator->pauseSessionManually();
  };
  delegate_.onOpenURL = [weak = std::weak_ptr<SessionCoordinator>(coordinator)](const std::string& url) {
    if (const auto strong = weak.lock()) strong->handleOpenedURL(url);
  };
  coordinator_ = std::move(coordinator);
  // A screen that is blanked or locked shows no animation.
  for (const std::shared_ptr<SystemEventSource>& source : coordinator_->dependencies().systemEventSources)
    screenEvents_.push_back(source->observe([](SystemEvent event) { AmbientMotion::instance().handle(event); }));
  mainWindow_->refresh();
  Q_EMIT launchStateChanged();
  // The construction tried the queued links as install-attribution links only; any other link
  // (the one that started the program, say) is opened now, as one arriving later would be.
  for (const std::string& url : context.pendingExternalURLs)
    if (!isInstallAttributionURL(url)) delegate_.onOpenURL(url);
  if (launchedAsLoginItem && coordinator_->settings.automaticSessionOnLoginEnabled.get()) hideWindowsAfterLoginLaunch();
  // No frame is coming: what waited for it runs now.
  if (!mainWindow_->isVisible()) releaseAfterFirstFrameWork();
}

void LanternmossApp::displayLost() {
  logger().error("The display went away; Lanternmoss ends as Quit does.");
  delegate_.applicationWillTerminate();
  // Qt ends the process next with exit(), whose static destructors run while this program's
  // threads (the watchers, the store's readers, the bus) are still at work, and can crash it.
  // What the session needs is stored: the process ends here, as Qt would have it end.
  std::fflush(nullptr);
  std::_Exit(1);
}

void LanternmossApp::runAfterFirstFrame(std::function<void()> task) {
  if (firstFrameDrawn_) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    return;
  }
  afterFirstFrame_.push_back(std::move(task));
}

void LanternmossApp::releaseAfterFirstFrameWork() {
  if (firstFrameDrawn_) return;
  firstFrameDrawn_ = true;
  // On a later turn of the loop: the frame is on its way to the screen first.
  QMetaObject::invokeMethod(
      this,
      [tasks = std::exchange(afterFirstFrame_, {})] {
        for (const std::function<void()>& task : tasks) task();
      },
      Qt::QueuedConnection);
}

void LanternmossApp::revealMainWindow() {
  if (isTestHost_) return;
  mainWindow_->show();
  mainWindow_->setWindowState((mainWindow_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void LanternmossApp::showStatusPanel() { tray_->showPanel(); }

void LanternmossApp::hideWindowsAfterLoginLaunch() { mainWindow_->hide(); }

}  // namespace lanternmoss
