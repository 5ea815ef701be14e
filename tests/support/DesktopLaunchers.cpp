#include "tests/support/DesktopLaunchers.hpp"

#include <optional>
#include <utility>

#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemdGenerator = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";

std::string unitValue(const std::string& unit, const std::string& key) {
  const std::string prefix = "\n" + key + "=";
  const auto start = unit.find(prefix);
  if (start == std::string::npos) return {};
  const auto value = start + prefix.size();
  return unit.substr(value, unit.find('\n', value) - value);
}

bool isAutostartEntry(const fs::path& entry) { return entry.parent_path().filename() == "autostart"; }

ProcessResult startWithGio(const fs::path& entry, const std::vector<std::string>& links) {
  std::vector<std::string> command{"gio", "launch", entry.string()};
  command.insert(command.end(), links.begin(), links.end());
  return runProcess(command);
}

ProcessResult startWithDex(const fs::path& entry, const std::vector<std::string>&) {
  if (!isAutostartEntry(entry)) return runProcess({"dex", entry.string()});
  return runProcess({"dex", "--autostart"}, {{"XDG_CONFIG_HOME", entry.parent_path().parent_path().string()},
                                             {"XDG_CONFIG_DIRS", "/nonexistent"}});
}

// The generator makes a unit of each autostart entry; the unit's command then runs in its
// working folder, as systemd would start it.
ProcessResult startWithSystemd(const fs::path& entry, const std::vector<std::string>&) {
  TemporaryFolder scratch;
  fs::path configHome = entry.parent_path().parent_path();
  if (!isAutostartEntry(entry)) {
    configHome = scratch.path() / "config";
    fs::create_directories(configHome / "autostart");
    fs::copy_file(entry, configHome / "autostart" / entry.filename());
  }
  const fs::path units = scratch.path() / "units";
  fs::create_directories(units);
  const ProcessResult generated =
      runProcess({kSystemdGenerator, units.string(), units.string(), units.string()},
                 {{"XDG_CONFIG_HOME", configHome.string()}, {"XDG_CONFIG_DIRS", "/nonexistent"}});
  const std::string unit = fileBytes(units / ("app-" + entry.stem().string() + "@autostart.service"));
  if (generated.exitStatus != 0 || unit.empty()) return {1, generated.output + "no unit was generated\n"};
  std::string folder = unitValue(unit, "WorkingDirectory");
  if (folder.starts_with('-')) folder.erase(0, 1);
  folder = unescapeUnitText(folder);
  // systemd expands specifiers there; "%%" is the only one that stands for itself.
  for (std::size_t at = folder.find('%'); at != std::string::npos; at = folder.find('%', at + 1)) {
    if (at + 1 >= folder.size() || folder[at + 1] != '%') return {1, "a specifier in the working folder: " + folder};
    folder.erase(at, 1);
  }
  std::vector<std::string> command{"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.empty() ? "." : folder};
  for (std::string& word : unitCommandWords(unitValue(unit, "ExecStart"))) command.push_back(std::move(word));
  return runProcess(command);
}

// xdg-open as a browser runs it: in a folder of its own, whose name holds a blank and what a
// shell would read, and where a program of our name lies that is not ours (it fails, saying so).
ProcessResult openWithXdgOpen(const fs::path& entry, const fs::path& configHome, const std::string& link,
                              const std::vector<std::pair<std::string, std::optional<std::string>>>& desktop) {
  TemporaryFolder scratch;
  const fs::path caller = scratch.path() / "a caller's $folder";
  writeFileBytes(caller / "lanternmoss", "#!/bin/sh\necho 'the program in the caller folder ran' >&2\nexit 9\n");
  fs::permissions(caller / "lanternmoss", fs::perms::owner_all);
  // KDE's Frameworks find an application's desktop file only through an applications menu,
  // which a desktop's packages install: the plainest, under the names Frameworks 5 and 6 read.
  const std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n";
  for (const char* name : {"applications.menu", "kf5-applications.menu"})
    writeFileBytes(scratch.path() / "xdg" / "menus" / name, menu);
  std::vector<std::pair<std::string, std::optional<std::string>>> environment{
      {"XDG_DATA_HOME", entry.parent_path().parent_path().string()},
      {"XDG_DATA_DIRS", "/usr/share"},
      {"XDG_CONFIG_HOME", configHome.string()},
      {"XDG_CONFIG_DIRS", (scratch.path() / "xdg").string()},
      {"XDG_MENU_PREFIX", std::nullopt},
      {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
      // Without a display it would not look for a handler at all; none is opened here.
      {"DISPLAY", ":0"},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"XDG_CURRENT_DESKTOP", std::nullopt},
      {"KDE_SESSION_VERSION", std::nullopt},
      {"KDE_FULL_SESSION", std::nullopt},
      {"GNOME_DESKTOP_SESSION_ID", std::nullopt},
      {"DESKTOP_SESSION", std::nullopt},
      // Its fallback asks the session bus for GNOME's session manager.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
      {"BROWSER", "/bin/false"},
  };
  environment.insert(environment.end(), desktop.begin(), desktop.end());
  return runProcess({"sh", "-c", "cd \"$0\" && exec xdg-open \"$1\"", caller.string(), link}, environment);
}

// Plasma 5 names its opener kde-open5, Plasma 6 kde-open; xdg-open picks it by the session's
// version.
std::string plasmaVersion() { return fs::exists("/usr/bin/kde-open5") ? "5" : "6"; }

}  // namespace

const std::vector<LinkOpener>& linkOpeners() {
  static const std::vector<LinkOpener> all{
      {"xdg-open", [](const fs::path& entry, const fs::path& config,
                      const std::string& link) { return openWithXdgOpen(entry, config, link, {}); }},
      {"xdg-open on GNOME",
       [](const fs::path& entry, const fs::path& config, const std::string& link) {
         return openWithXdgOpen(entry, config, link, {{"XDG_CURRENT_DESKTOP", "GNOME"}});
       }},
      {"xdg-open on KDE",
       [](const fs::path& entry, const fs::path& config, const std::string& link) {
         return openWithXdgOpen(entry, config, link,
                                {{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", plasmaVersion()}});
       }},
  };
  return all;
}

const std::vector<DesktopLauncher>& desktopLaunchers() {
  static const std::vector<DesktopLauncher> all{
      {"gio", &startWithGio}, {"dex", &startWithDex}, {"systemd", &startWithSystemd}};
  return all;
}

std::string unescapeUnitText(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    if (next >= '0' && next <= '7' && i + 2 < text.size()) {
      plain += static_cast<char>(std::stoi(std::string(text.substr(i, 3)), nullptr, 8));
      i += 2;
    } else if (next == 'x' && i + 2 < text.size()) {
      plain += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      constexpr std::string_view from = "ntrsab";
      constexpr std::string_view to = "\n\t\r \a\b";
      const auto found = from.find(next);
      plain += found == std::string_view::npos ? next : to[found];
    }
  }
  return plain;
}

std::vector<std::string> unitCommandWords(std::string_view line) {
  // The prefixes that change how systemd runs the command, not what it runs.
  while (!line.empty() && std::string_view(":-@+!").find(line.front()) != std::string_view::npos) line.remove_prefix(1);
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      word += c;
      word += line[++i];
      inWord = true;
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(unescapeUnitText(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(unescapeUnitText(word));
  return words;
}

}  // namespace lanternmoss::test
