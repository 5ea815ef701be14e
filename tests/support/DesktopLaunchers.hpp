#pragma once

// The three ways a Linux desktop starts a desktop entry, for tests of the entries the program
// and its install write: GLib's launcher (`gio launch`, as GNOME and GLib-based desktops do),
// dex (window managers without a session manager; `dex --autostart` for an entry in an
// autostart folder) and systemd's autostart generator, whose unit the test then runs as
// systemd would: the command in the unit's working folder, after systemd's unescaping and
// specifier expansion. And the ways a link reaches its handler's entry: xdg-open, which a
// browser hands unknown links to, on no known desktop (it then reads the entry itself), on
// GNOME (gio open) and on KDE Plasma (kde-open).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness/Process.hpp"

namespace lanternmoss::test {

struct DesktopLauncher {
  const char* name;
  // Starts the entry with these links (a launcher that takes none drops them). An entry in a
  // folder named "autostart" is started as at login, from the folder above as
  // $XDG_CONFIG_HOME.
  std::function<ProcessResult(const std::filesystem::path& entry, const std::vector<std::string>& links)> start;
};

const std::vector<DesktopLauncher>& desktopLaunchers();
// xdg-open in each of its modes, opening one link with the default handler of its scheme as the
// entry's folders and mimeapps.list name it: the entry's data folder (the one above its
// "applications" folder) and `configHome`. Started from a folder of its own, as from a browser.
struct LinkOpener {
  const char* name;
  std::function<ProcessResult(const std::filesystem::path& entry, const std::filesystem::path& configHome,
                              const std::string& link)>
      open;
};
const std::vector<LinkOpener>& linkOpeners();

// systemd's unit-file text unescaped (C escapes, octal bytes).
std::string unescapeUnitText(std::string_view text);
// A unit's command line as words: split at blanks outside double quotes, each unescaped.
std::vector<std::string> unitCommandWords(std::string_view line);

}  // namespace lanternmoss::test
