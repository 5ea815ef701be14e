// lanternmoss-app: the application, started by `lanternmoss` (app/launcher/) with that
// program's arguments. A second launch on the same store hands its arguments (links,
// --show-panel) to the running instance and exits; one that cannot reach it says so and exits
// too, never running beside it.
// (`lanternmoss --hook` never starts this program.)

#include <QApplication>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "app/InstanceLock.hpp"
#include "app/LanternmossApp.hpp"
#include "app/MainWindow.hpp"
#include "app/SharedMemoryQuickFrames.hpp"
#include "app/SingleInstance.hpp"
#include "app/TestHook.hpp"
#include "app/TestHost.hpp"
#include "platform/Logger.hpp"
#include "platform/TerminationSignals.hpp"
#include "platform/gui/DisplayLoss.hpp"
#include "platform/gui/DisplayPlatform.hpp"
#include "platform/gui/SwayWindowVisibility.hpp"
#include "platform/gui/X11WindowCoverage.hpp"
#include "platform/gui/XInputDeviceChanges.hpp"
#include "platform/qt/DesktopMotionSetting.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "services/SupportDirectories.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/Palette.hpp"

using lanternmoss::SingleInstance;

namespace {

// How long a start waits for the program to take its arguments: the program may itself have
// just started, which a loaded machine can make take a while.
constexpr std::chrono::minutes kHandOverPatience{2};

}  // namespace

int main(int argc, char** argv) {
  // A peer that goes away while we write to it (an X server or compositor that ends, a browser's
  // connection) is an error where the write happens, not the end of the program: without this,
  // a display that ends kills the program before it can store the session's state.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);

  // Who is the program is settled before anything is built, on the store's own folder, before
  // the store is opened. When another process is, it gets the links (and --show-panel, or
  // brings its window forward) and this one is done; two programs would write one store twice
  // over.
  const lanternmoss::InstanceClaim claim =
      lanternmoss::claimInstance(lanternmoss::applicationSupportDirectory(), arguments, kHandOverPatience);
  if (claim.outcome == lanternmoss::InstanceClaim::Outcome::handedOver) return 0;
  if (const auto words = lanternmoss::claimEndingWords(claim)) {
    lanternmoss::Logger(lanternmoss::kLogSubsystem, "SingleInstance").error(*words);
    return 1;
  }

  // Qt would end the process with words of its own (and a core dump) where no display takes it.
  if (const auto unreachable = lanternmoss::displayUnreachableHere()) {
    lanternmoss::Logger(lanternmoss::kLogSubsystem, "LanternmossApp").error(*unreachable);
    return 1;
  }
  const std::vector<std::string> qtChoice = lanternmoss::chooseQtPlatform();
  QApplication application(argc, argv);
  lanternmoss::forgetQtPlatformChoice(qtChoice);
  // Before the first X event is handled: one of them would end the program under Qt 6.8 and later.
  const lanternmoss::XInputDeviceChanges deviceChanges;
  QApplication::setApplicationName("Lanternmoss");
  QApplication::setApplicationDisplayName("Lanternmoss");
  QApplication::setDesktopFileName("lanternmoss");
  QApplication::setQuitOnLastWindowClosed(false);
  lanternmoss::keepOnePaintThread();
  QApplication::setWindowIcon(lanternmoss::BrandIconView::applicationIcon());
  // A logout's SIGTERM, a terminal's SIGINT and SIGHUP end the program as Quit does, so a
  // running session is paused on the way out.
  lanternmoss::QtDescriptorWatch descriptorWatch;
  const lanternmoss::TerminationSignals terminationSignals(descriptorWatch, [](int) { QApplication::quit(); });
  lanternmoss::Palette::applyToApplication(lanternmoss::Palette::appearance());
  // Before any window exists, so screen readers meet the kit's roles and the keyboard its ring.
  lanternmoss::accessibility::install();
  lanternmoss::FocusRing::install();
  // Ambient animations follow the desktop's wish for less motion as it changes, and stop in a
  // window the X server (under sway, sway) says is covered.
  const lanternmoss::DesktopMotionSetting motionSetting(
      [](bool reduced) { lanternmoss::AmbientMotion::instance().setDesktopReducesMotion(reduced); },
      lanternmoss::Logger(lanternmoss::kLogSubsystem, "Motion"),
      {std::nullopt, lanternmoss::DesktopMotionSetting::kdeGlobalsOfThisDesktop()});
  const auto windowCovered = [](QWindow* window, bool covered) {
    lanternmoss::AmbientMotion::instance().setWindowCovered(window, covered);
  };
  lanternmoss::X11WindowCoverage coverage(windowCovered);
  lanternmoss::SwayWindowVisibility swayVisibility(windowCovered);
  const lanternmoss::SharedMemoryQuickFrames sharedFrames;

  lanternmoss::LanternmossApp shell(
      lanternmoss::LanternmossApp::Options{lanternmoss::isRunningAsTestHost(), {}, {}, {}});
  // A display gone for good (its X server, or Xwayland with its compositor) ends the program as
  // Quit does, before Qt ends the process.
  lanternmoss::onDisplayLost([&shell] { shell.displayLost(); });
  lanternmoss::TestHook hook(shell);
  const auto handleArguments = [&shell](const std::vector<std::string>& received) {
    for (const std::string& argument : received) {
      if (argument == "--show-panel") {
        shell.showStatusPanel();
      } else if (!argument.starts_with("--")) {
        shell.delegate().handleIncomingURL(argument);
      }
    }
  };
  // Launching the program again while it runs brings its window back, as starting an
  // application that is already open does; links and --show-panel do what they say instead.
  const auto handleSecondLaunch = [&shell, &handleArguments](const std::vector<std::string>& received) {
    if (received.empty()) {
      shell.revealMainWindow();
      return;
    }
    handleArguments(received);
  };
  SingleInstance instance(handleSecondLaunch,
                          lanternmoss::TestHook::isEnabled()
                              ? SingleInstance::HookHandler(
                                    [&hook](const std::vector<std::string>& command) { return hook.handle(command); })
                              : SingleInstance::HookHandler());
  // A socket that cannot be made is logged; this process is the program all the same.
  instance.listen(claim.lock);
  shell.start();
  if (QWindow* window = shell.mainWindow().windowHandle()) {
    // Xwayland calls every window unobscured: sway's own word counts there.
    if (swayVisibility.active())
      swayVisibility.follow(*window);
    else
      coverage.follow(*window);
  }
  handleArguments(arguments);
  return application.exec();
}
