// lanternmoss: the application. A second launch hands its arguments (links, --show-panel) to
// the running instance and exits; `lanternmoss --hook <command> [arguments]` sends one test-hook
// command to it and prints the answer.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/SingleInstance.hpp"
#include "app/TestHook.hpp"
#include "app/TestHost.hpp"
#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/Palette.hpp"

namespace {

using lanternmoss::SingleInstance;

int runHookClient(const std::vector<std::string>& command) {
  if (command.empty()) {
    std::cerr << "usage: lanternmoss --hook <command> [arguments]\n";
    return 2;
  }
  const auto reply = SingleInstance::sendHook(command);
  if (!reply) {
    std::cerr << "lanternmoss: no running instance answered\n";
    return 3;
  }
  if (!reply->ok) {
    std::cerr << "lanternmoss: " << reply->output << "\n";
    return 1;
  }
  std::cout << reply->output;
  if (!reply->output.empty() && reply->output.back() != '\n') std::cout << '\n';
  return 0;
}

// SIGTERM and SIGINT end the application as its Quit command does, so a running session is
// paused on the way out (a logout sends SIGTERM).
int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

void quitOnTerminationSignals(QApplication& application) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
  QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
    char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::read(signalPipe[0], &byte, 1);
    QApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front() == "--hook")
    return runHookClient(std::vector<std::string>(arguments.begin() + 1, arguments.end()));

  // Another instance runs: it gets the links (and --show-panel) and this process is done.
  if (SingleInstance::sendOpen(arguments)) return 0;

  QApplication application(argc, argv);
  QApplication::setApplicationName("Lanternmoss");
  QApplication::setApplicationDisplayName("Lanternmoss");
  QApplication::setDesktopFileName("lanternmoss");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(lanternmoss::BrandIconView::applicationIcon());
  quitOnTerminationSignals(application);
  lanternmoss::Palette::applyToApplication(lanternmoss::Palette::appearance());

  lanternmoss::LanternmossApp shell(
      lanternmoss::LanternmossApp::Options{lanternmoss::isRunningAsTestHost(), {}, {}, {}});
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
  SingleInstance instance(handleArguments,
                          lanternmoss::TestHook::isEnabled()
                              ? SingleInstance::HookHandler(
                                    [&hook](const std::vector<std::string>& command) { return hook.handle(command); })
                              : SingleInstance::HookHandler());
  if (!instance.listen()) {
    // Another instance started meanwhile.
    return SingleInstance::sendOpen(arguments) ? 0 : 1;
  }
  shell.start();
  handleArguments(arguments);
  return application.exec();
}
