#include "tests/support/XvfbDisplay.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace lanternmoss::test {

XvfbDisplay::XvfbDisplay() {
  // -displayfd: the server takes the first free display number and writes it to its
  // standard output once it accepts connections.
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
      ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::discard});
  const auto number = server_->readLine();
  if (!number || number->empty()) throw std::runtime_error("Xvfb gave no display number");
  name_ = ":" + *number;
}

XvfbDisplay::~XvfbDisplay() = default;

void XvfbDisplay::kill() { server_->stop(); }

ProcessResult XvfbDisplay::run(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"env", "DISPLAY=" + name_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProcess(command);
}

ChildProcess::Options XvfbDisplay::childOptions() const {
  return {.environment = {{"DISPLAY", name_}}, .errorOutput = ChildProcess::ErrorOutput::discard};
}

OpenboxSession::OpenboxSession(const XvfbDisplay& display) {
  ChildProcess::Options options = display.childOptions();
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    options.environment.emplace_back(variable, home_.path().string());
  options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, options);
  // Ready once its check window is on the root window; a bounded wait for a failure.
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::kPatience;
  while (display.run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

OpenboxSession::~OpenboxSession() = default;

TestWindow::TestWindow(const XvfbDisplay& display, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {siblingProgram("lm_test_window").string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  client_ = std::make_unique<ChildProcess>(arguments, display.childOptions());
  const auto line = client_->waitForLineContaining("window ");
  if (!line) throw std::runtime_error("lm_test_window did not map its window");
  id_ = line->substr(line->find(' ') + 1);
}

}  // namespace lanternmoss::test
