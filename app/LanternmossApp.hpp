#pragma once

// The application object: the delegate, the one coordinator (or the launch error), the
// update gate, the main window and the tray. Its three launch states are starting, running
// and failed; starting moves to one of the others once, in bootstrapCoordinator, and that
// lasts until the process ends. A test host never builds a coordinator.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ApplicationShell.hpp"
#include "app/LanternmossAppDelegate.hpp"
#include "app/RootSplitView.hpp"
#include "platform/Subscription.hpp"
#include "ui/presenters/ShellFacts.hpp"

namespace lanternmoss {

class MainWindow;
class SessionCoordinator;
class SessionRequests;
class SessionView;
class TrayController;
class UpdateChecker;

class LanternmossApp : public ApplicationShell {
  Q_OBJECT

 public:
  using CoordinatorFactory = std::function<std::shared_ptr<SessionCoordinator>(const AppLaunchContext& context)>;

  struct Options {
    bool isTestHost = false;
    // Builds the coordinator; makeSessionCoordinator with the windowed file panels by default.
    CoordinatorFactory makeCoordinator;
    // Whether "Check for Updates..." exists; the deployment's update gate by default.
    std::optional<bool> updaterAllowed;
    // The three sheets' contents; the program's own (sheetContentOf) by default.
    RootSplitView::SheetContentFactory sheetContent;
  };

  // The program's sheets: the first-open onboarding, the session-start prompt, the browser
  // setup and a session's detail.
  static QWidget* sheetContentOf(RootSheet sheet, const SessionView& view, SessionRequests& requests);

  explicit LanternmossApp(Options options);
  ~LanternmossApp() override;

  LanternmossAppDelegate& delegate() { return delegate_; }
  bool isTestHost() const override { return isTestHost_; }
  SessionCoordinator* coordinator() const { return coordinator_.get(); }
  std::shared_ptr<const SessionView> sessionView() const override;
  std::shared_ptr<SessionRequests> sessionRequests() const override;
  const std::optional<std::string>& launchError() const { return launchError_; }
  LaunchState launchState() const { return facts().launchState(); }
  ShellFacts facts() const override;
  // Present only when the update gate allowed it at construction.
  UpdateChecker* appUpdater() const override { return appUpdater_.get(); }

  MainWindow& mainWindow() const { return *mainWindow_; }
  TrayController& tray() const { return *tray_; }

  // Shows the main window (whose launch view runs the start task) and the tray icon.
  void start();
  // The display went away for good: the program ends as a quit does (the delegate's
  // termination step pauses a running session), as of now, and the process ends at once.
  void displayLost();
  // The start task: at most once per process, whichever window asks.
  void bootstrapCoordinator() override;
  // Brings the main window forward, showing it when it was hidden or closed.
  void revealMainWindow() override;
  // The tray's panel: the launch panel without a coordinator, the live panel with one.
  void showStatusPanel() override;
  // Hides (never closes) every main window after a login launch with automatic sessions on.
  void hideWindowsAfterLoginLaunch();
  // Work the launch leaves until the main window has drawn its first screen (or turned out
  // hidden); once that has happened, on the next turn of the loop.
  void runAfterFirstFrame(std::function<void()> task);

 private:
  LanternmossAppDelegate delegate_;
  bool isTestHost_;
  CoordinatorFactory makeCoordinator_;
  std::shared_ptr<SessionCoordinator> coordinator_;
  // The screen's blanking and locking, for the animations; they go before the coordinator.
  std::vector<Subscription> screenEvents_;
  std::optional<std::string> launchError_;
  std::unique_ptr<UpdateChecker> appUpdater_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<TrayController> tray_;
  bool bootstrapRan_ = false;
  bool firstFrameDrawn_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;

  void releaseAfterFirstFrameWork();
};

}  // namespace lanternmoss
