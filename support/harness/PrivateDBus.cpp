#include "support/harness/PrivateDBus.hpp"

#include <fstream>
#include <stdexcept>

namespace lanternmoss::test {
namespace {

// Everyone on this bus is the test, so everything is allowed, eavesdropping included.
std::string configuration(const std::filesystem::path& folder, bool withServices, bool everyUser) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
         folder.string() + R"(</listen>
  <auth>EXTERNAL</auth>
)" + (withServices ? "  <servicedir>" + (folder / "services").string() + "</servicedir>\n" : std::string()) +
         R"(  <policy context="default">
)" + (everyUser ? "    <allow user=\"*\"/>\n" : std::string()) +
         R"(    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

PrivateDBus::PrivateDBus() : PrivateDBus(PrivateDBusOptions{}) {}

PrivateDBus::PrivateDBus(const std::vector<std::string>& activatableNames)
    : PrivateDBus(PrivateDBusOptions{.activatableNames = activatableNames}) {}

// A daemon that started and the folder go with the members if anything fails on the way.
PrivateDBus::PrivateDBus(const PrivateDBusOptions& options) {
  const std::vector<std::string>& activatableNames = options.activatableNames;
  const std::filesystem::path& folder = folder_.path();
  // The other users' programs reach the socket through the folder.
  if (options.everyUser)
    std::filesystem::permissions(folder, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
  if (!activatableNames.empty()) std::filesystem::create_directory(folder / "services");
  for (const std::string& name : activatableNames)
    std::ofstream(folder / "services" / (name + ".service"))
        << "[D-BUS Service]\nName=" << name << "\nExec=/bin/false\n";
  const std::filesystem::path config = folder / "bus.conf";
  std::ofstream(config) << configuration(folder, !activatableNames.empty(), options.everyUser);
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1",
                               "--config-file=" + config.string()},
      ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::discard});
  const auto address = daemon_->readLine();
  if (!address || address->empty()) throw std::runtime_error("dbus-daemon gave no address");
  address_ = *address;
}

// The daemon stops before its folder goes (members go in reverse order).
PrivateDBus::~PrivateDBus() = default;

std::unique_ptr<ChildProcess> PrivateDBus::startMonitor(const std::string& matchRule) const {
  auto monitor = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-monitor", "--address", address_, matchRule}, ChildProcess::Options{});
  // A monitor loses its own bus name when it starts watching; from then on it sees all.
  if (!monitor->waitForLineContaining("member=NameLost"))
    throw std::runtime_error("dbus-monitor did not start watching:\n" + monitor->output());
  return monitor;
}

}  // namespace lanternmoss::test
