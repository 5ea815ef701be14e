#include "tests/support/XvfbDisplay.hpp"

#include <chrono>
#include <stdexcept>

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
  // Windows mapped while openbox is still starting may be lost to it; the command it runs
  // once started says when it is ready for them.
  manager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"openbox", "--sm-disable", "--startup", "echo openbox-ready"}, options);
  if (!manager_->waitForLineContaining("openbox-ready")) throw std::runtime_error("openbox did not start");
}

OpenboxSession::~OpenboxSession() = default;

TestWindow::TestWindow(const XvfbDisplay& display, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {siblingProgram("lm_test_window").string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ChildProcess::Options childOptions = display.childOptions();
  childOptions.errorOutput = ChildProcess::ErrorOutput::merge;
  client_ = std::make_unique<ChildProcess>(arguments, childOptions);
  const auto line = client_->waitForLineContaining("window ");
  if (!line) {
    const auto status = client_->wait(std::chrono::milliseconds(0));
    throw std::runtime_error("lm_test_window did not map its window (" +
                             (status ? "exit status " + std::to_string(*status) : std::string("still running")) +
                             "): " + client_->output());
  }
  id_ = line->substr(line->find(' ') + 1);
}

}  // namespace lanternmoss::test
