#include "tests/support/DunstServer.hpp"

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// Notifications stay until the test acts on them: one that timed out would be closed, and
// its application would rightly ignore an action on it afterwards. Icons are not looked up,
// so a machine without an icon theme shows the same.
std::string configuration(const std::filesystem::path& folder) {
  return "[global]\n"
         "    dmenu = " +
         (folder / "menu").string() +
         "\n"
         "    browser = /bin/false\n"
         "    icon_position = off\n"
         "    show_indicators = no\n"
         "    history_length = 100\n"
         "[urgency_low]\n    timeout = 0\n"
         "[urgency_normal]\n    timeout = 0\n"
         "[urgency_critical]\n    timeout = 0\n"
         "[record]\n"
         "    script = " +
         (folder / "record").string() + "\n";
}

// Run by dunst for every notification it shows, with the notification in its environment;
// each field is a file of its own, so no text can be mistaken for a separator, and the
// notification's folder appears whole.
std::string recordScript(const std::filesystem::path& folder) {
  const std::string shown = (folder / "shown").string();
  return "#!/bin/sh\n"
         "set -e\n"
         "partial=\"" +
         shown +
         "/.$DUNST_ID\"\n"
         "mkdir -p \"$partial\"\n"
         "printf '%s' \"$DUNST_APP_NAME\" > \"$partial/app\"\n"
         "printf '%s' \"$DUNST_SUMMARY\" > \"$partial/summary\"\n"
         "printf '%s' \"$DUNST_BODY\" > \"$partial/body\"\n"
         "mv \"$partial\" \"" +
         shown + "/$DUNST_ID\"\n";
}

// dunst's context menu: its entries ("#Title (summary) [id,key]") come on standard input, and
// the one printed is chosen; the entries offered are kept for the test.
std::string menuScript(const std::filesystem::path& folder) {
  const std::string f = folder.string();
  return "#!/bin/sh\n"
         "cat > \"" +
         f +
         "/offered.partial\"\n"
         "title=$(cat \"" +
         f +
         "/choice-title\")\n"
         "id=$(cat \"" +
         f +
         "/choice-id\")\n"
         "grep -F -e \"#$title (\" \"" +
         f +
         "/offered.partial\" | grep -F -e \"[$id,\" | head -n 1\n"
         "mv \"" +
         f + "/offered.partial\" \"" + f + "/offered\"\n";
}

void writeScript(const std::filesystem::path& path, const std::string& text) {
  writeFileBytes(path, text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

template <class Condition>
bool waitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace

DunstServer::DunstServer(const std::string& busAddress, const std::string& display) : busAddress_(busAddress) {
  const std::filesystem::path& folder = folder_.path();
  std::filesystem::create_directories(folder / "shown");
  writeFileBytes(folder / "dunstrc", configuration(folder));
  writeScript(folder / "record", recordScript(folder));
  writeScript(folder / "menu", menuScript(folder));
  // Its warnings are not read: discarded, they cannot fill a pipe and stall it.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dunst", "-config", (folder / "dunstrc").string()},
      ChildProcess::Options{.environment = {{"DISPLAY", display},
                                            {"DBUS_SESSION_BUS_ADDRESS", busAddress},
                                            {"HOME", folder.string()},
                                            {"XDG_CONFIG_HOME", (folder / "config").string()}},
                            .errorOutput = ChildProcess::ErrorOutput::discard});
  if (!waitFor([&] {
        if (process_->wait(0ms)) return true;
        const auto information = serverInformation();
        return !information.empty() && information[0] == "dunst";
      }) ||
      process_->wait(0ms))
    throw std::runtime_error("dunst did not take the notification service's name on the bus");
}

// dunst stops before its folder goes (members go in reverse order).
DunstServer::~DunstServer() = default;

std::vector<std::string> DunstServer::serverInformation() const {
  const ProcessResult reply =
      runProcess({"gdbus", "call", "--address", busAddress_, "--dest", "org.freedesktop.Notifications", "--object-path",
                  "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.GetServerInformation"});
  std::vector<std::string> fields;
  if (reply.exitStatus != 0) return fields;
  // The reply's four quoted fields: name, vendor, version and protocol version.
  static const std::regex quoted("'([^']*)'");
  for (auto it = std::sregex_iterator(reply.output.begin(), reply.output.end(), quoted); it != std::sregex_iterator();
       ++it)
    fields.push_back((*it)[1].str());
  return fields;
}

std::vector<DunstServer::Shown> DunstServer::waitForShown(std::size_t count) const {
  std::vector<Shown> shown;
  waitFor([&] {
    shown.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "shown")) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      shown.push_back({static_cast<unsigned>(std::stoul(name)), fileBytes(entry.path() / "app"),
                       fileBytes(entry.path() / "summary"), fileBytes(entry.path() / "body")});
    }
    return shown.size() >= count;
  });
  std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.id < b.id; });
  return shown;
}

std::vector<std::string> DunstServer::chooseAction(unsigned id, const std::string& title) {
  const std::filesystem::path offered = folder_.path() / "offered";
  std::filesystem::remove(offered);
  writeFileBytes(folder_.path() / "choice-title", title);
  writeFileBytes(folder_.path() / "choice-id", std::to_string(id));
  if (control({"context"}).exitStatus != 0) return {};
  if (!waitFor([&] { return std::filesystem::exists(offered); })) return {};
  std::vector<std::string> entries;
  std::istringstream menu(fileBytes(offered));
  for (std::string entry; std::getline(menu, entry);) entries.push_back(entry);
  return entries;
}

Json DunstServer::history() const {
  const ProcessResult result = control({"history"});
  if (result.exitStatus != 0) return Json();
  try {
    return parseJson(result.output);
  } catch (const std::exception&) {
    return Json();
  }
}

ProcessResult DunstServer::control(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command{"env", "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "dunstctl"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProcess(command);
}

}  // namespace lanternmoss::test
