#include "tests/support/PrivateDBus.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace lanternmoss::test {
namespace {

std::filesystem::path makeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lanternmoss-dbus-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Everyone on this bus is the test, so everything is allowed, eavesdropping included.
std::string configuration(const std::filesystem::path& folder, bool withServices) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
         folder.string() + R"(</listen>
  <auth>EXTERNAL</auth>
)" + (withServices ? "  <servicedir>" + (folder / "services").string() + "</servicedir>\n" : std::string()) +
         R"(  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

PrivateDBus::PrivateDBus() : PrivateDBus(std::vector<std::string>{}) {}

PrivateDBus::PrivateDBus(const std::vector<std::string>& activatableNames) : folder_(makeFolder()) {
  try {
    if (!activatableNames.empty()) std::filesystem::create_directory(folder_ / "services");
    for (const std::string& name : activatableNames)
      std::ofstream(folder_ / "services" / (name + ".service"))
          << "[D-BUS Service]\nName=" << name << "\nExec=/bin/false\n";
    const std::filesystem::path config = folder_ / "bus.conf";
    std::ofstream(config) << configuration(folder_, !activatableNames.empty());
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1",
                                 "--config-file=" + config.string()},
        ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::discard});
    const auto address = daemon_->readLine();
    if (!address || address->empty()) throw std::runtime_error("dbus-daemon gave no address");
    address_ = *address;
  } catch (...) {
    daemon_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

PrivateDBus::~PrivateDBus() {
  daemon_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<ChildProcess> PrivateDBus::startMonitor(const std::string& matchRule) const {
  auto monitor = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-monitor", "--address", address_, matchRule}, ChildProcess::Options{});
  // A monitor loses its own bus name when it starts watching; from then on it sees all.
  if (!monitor->waitForLineContaining("member=NameLost"))
    throw std::runtime_error("dbus-monitor did not start watching:\n" + monitor->output());
  return monitor;
}

}  // namespace lanternmoss::test
