#include "platform/AppIdentity.hpp"

#include <array>
#include <utility>

#include "model/ApplicationIdentity.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

// WM_CLASS parts and desktop ids (lowercase) of the Linux builds of applications the rule
// catalog names, with the identifier the catalog knows them by. Browsers take the
// identifiers the browser bridge pairs them with.
// clang-format off
constexpr std::array kKnownApplications = std::to_array<std::pair<std::string_view, std::string_view>>({
    // browsers
    // (and kChromeDesktopIDs)
    {"google-chrome-stable", kChromeBundleID}, {"google-chrome-beta", kChromeBundleID},
    {"google-chrome-unstable", kChromeBundleID},
    {"firefox", "org.mozilla.firefox"}, {"firefox-esr", "org.mozilla.firefox"},
    {"org.mozilla.firefox", "org.mozilla.firefox"}, {"firefox-developer-edition", "org.mozilla.firefox"},
    {"brave-browser", "com.brave.Browser"}, {"com.brave.browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"}, {"microsoft-edge-stable", "com.microsoft.edgemac"},
    {"com.microsoft.edge", "com.microsoft.edgemac"}, {"opera", "com.operasoftware.Opera"},
    {"com.opera.opera", "com.operasoftware.Opera"}, {"vivaldi", "com.vivaldi.Vivaldi"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"}, {"com.vivaldi.vivaldi", "com.vivaldi.Vivaldi"},
    {"tor browser", "org.torproject.torbrowser"}, {"torbrowser", "org.torproject.torbrowser"},
    {"org.torproject.torbrowser-launcher", "org.torproject.torbrowser"}, {"zen", "app.zen-browser.zen"},
    {"zen-browser", "app.zen-browser.zen"}, {"app.zen_browser.zen", "app.zen-browser.zen"},
    // editors and development tools
    {"code", "com.microsoft.VSCode"}, {"code-oss", "com.microsoft.VSCode"},
    {"com.visualstudio.code", "com.microsoft.VSCode"}, {"code-insiders", "com.microsoft.VSCodeInsiders"},
    {"vscodium", "com.vscodium"}, {"codium", "com.vscodium"}, {"com.vscodium.codium", "com.vscodium"},
    {"sublime_text", "com.sublimetext.4"}, {"sublime-text", "com.sublimetext.4"},
    {"com.sublimetext.three", "com.sublimetext.4"}, {"zed", "dev.zed.Zed"}, {"dev.zed.zed", "dev.zed.Zed"},
    {"cursor", "com.todesktop.230313mzl4w4u92"}, {"windsurf", "com.exafunction.windsurf"},
    {"jetbrains-idea", "com.jetbrains.intellij"}, {"jetbrains-idea-ce", "com.jetbrains.intellij.ce"},
    {"jetbrains-pycharm", "com.jetbrains.pycharm"}, {"jetbrains-pycharm-ce", "com.jetbrains.pycharm"},
    {"jetbrains-webstorm", "com.jetbrains.WebStorm"}, {"jetbrains-goland", "com.jetbrains.goland"},
    {"jetbrains-clion", "com.jetbrains.CLion"}, {"jetbrains-rider", "com.jetbrains.rider"},
    {"jetbrains-phpstorm", "com.jetbrains.PhpStorm"}, {"jetbrains-rubymine", "com.jetbrains.rubymine"},
    {"jetbrains-datagrip", "com.jetbrains.datagrip"}, {"jetbrains-studio", "com.google.android.studio"},
    {"github desktop", "com.github.GitHubClient"}, {"github-desktop", "com.github.GitHubClient"},
    {"postman", "com.postmanlabs.mac"}, {"insomnia", "com.insomnia.app"},
    {"docker desktop", "com.docker.docker"}, {"docker-desktop", "com.docker.docker"},
    {"dbeaver", "io.dbeaver.DBeaverCommunity"}, {"io.dbeaver.dbeavercommunity", "io.dbeaver.DBeaverCommunity"},
    {"mongodb compass", "com.mongodb.compass"}, {"tableplus", "com.tinyapp.TablePlus"},
    {"filezilla", "org.filezilla-project.filezilla"},
    // terminals
    {"kitty", "net.kovidgoyal.kitty"}, {"org.wezfurlong.wezterm", "com.github.wez.wezterm"},
    {"wezterm", "com.github.wez.wezterm"}, {"com.mitchellh.ghostty", "com.mitchellh.ghostty"},
    {"ghostty", "com.mitchellh.ghostty"}, {"dev.warp.warp", "dev.warp.Warp-Stable"},
    {"warp", "dev.warp.Warp-Stable"},
    // office, notes, writing, design
    {"libreoffice", "org.libreoffice.script"}, {"soffice", "org.libreoffice.script"},
    {"libreoffice-writer", "org.libreoffice.script"}, {"libreoffice-calc", "org.libreoffice.script"},
    {"libreoffice-impress", "org.libreoffice.script"}, {"libreoffice-draw", "org.libreoffice.script"},
    {"libreoffice-startcenter", "org.libreoffice.script"}, {"org.libreoffice.libreoffice", "org.libreoffice.script"},
    {"obsidian", "md.obsidian"}, {"md.obsidian.obsidian", "md.obsidian"}, {"notion", "notion.id"},
    {"notion-app", "notion.id"}, {"figma-linux", "com.figma.Desktop"}, {"zotero", "org.zotero.zotero"},
    {"org.zotero.zotero", "org.zotero.zotero"}, {"calibre-gui", "net.sourceforge.calibre"},
    {"calibre", "net.sourceforge.calibre"}, {"texstudio", "org.texstudio.texstudio"},
    {"org.texstudio.texstudio", "org.texstudio.texstudio"}, {"gimp", "org.gimp.gimp-2.10"},
    {"gimp-2.10", "org.gimp.gimp-2.10"}, {"org.gimp.gimp", "org.gimp.gimp-2.10"},
    {"blender", "org.blenderfoundation.blender"}, {"org.blender.blender", "org.blenderfoundation.blender"},
    {"darktable", "org.darktable"}, {"org.darktable.darktable", "org.darktable"},
    {"audacity", "com.audacityteam.audacity"}, {"org.audacityteam.audacity", "com.audacityteam.audacity"},
    {"obs", "com.obsproject.obs-studio"}, {"com.obsproject.studio", "com.obsproject.obs-studio"},
    {"reaper", "com.cockos.reaper"}, {"resolve", "com.blackmagic-design.DaVinciResolve"},
    {"ghb", "fr.handbrake.HandBrake"}, {"fr.handbrake.ghb", "fr.handbrake.HandBrake"},
    // chat and meetings
    {"slack", "com.tinyspeck.slackmacgap"}, {"com.slack.slack", "com.tinyspeck.slackmacgap"},
    {"discord", "com.hnc.Discord"}, {"com.discordapp.discord", "com.hnc.Discord"},
    {"telegramdesktop", "ru.keepcoder.Telegram"}, {"telegram-desktop", "ru.keepcoder.Telegram"},
    {"org.telegram.desktop", "ru.keepcoder.Telegram"}, {"signal", "org.whispersystems.signal-desktop"},
    {"signal-desktop", "org.whispersystems.signal-desktop"}, {"org.signal.signal", "org.whispersystems.signal-desktop"},
    {"zoom", "us.zoom.xos"}, {"us.zoom.zoom", "us.zoom.xos"}, {"skype", "com.skype.skype"},
    {"com.skype.client", "com.skype.skype"}, {"teams-for-linux", "com.microsoft.teams2"},
    {"microsoft teams - preview", "com.microsoft.teams2"}, {"whatsapp-for-linux", "net.whatsapp.WhatsApp"},
    // media, games, utilities
    {"spotify", "com.spotify.client"}, {"com.spotify.client", "com.spotify.client"},
    {"steam", "com.valvesoftware.steam"}, {"com.valvesoftware.steam", "com.valvesoftware.steam"},
    {"vlc", "org.videolan.vlc"}, {"org.videolan.vlc", "org.videolan.vlc"}, {"mpv", "io.mpv"},
    {"io.mpv.mpv", "io.mpv"}, {"virtualbox manager", "org.virtualbox.app.VirtualBox"},
    {"virtualbox", "org.virtualbox.app.VirtualBox"}, {"keepassxc", "com.keepassxc.keepassxc"},
    {"org.keepassxc.keepassxc", "com.keepassxc.keepassxc"}, {"bitwarden", "com.bitwarden.desktop"},
    {"1password", "com.1password.1password"}, {"dropbox", "com.getdropbox.dropbox"},
    {"nextcloud", "com.nextcloud.desktopclient"}, {"com.nextcloud.desktopclient.nextcloud", "com.nextcloud.desktopclient"},
    {"transmission-gtk", "org.m0k.transmission"}, {"transmission-qt", "org.m0k.transmission"},
    {"lanternmoss", kOwnApplicationBundleID},
});
// clang-format on

constexpr std::size_t kMaximumDerivedLength = 200;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLowercased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = asciiLower(c);
  return result;
}

std::string_view withoutDesktopSuffix(std::string_view id) {
  constexpr std::string_view suffix = ".desktop";
  if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix) id.remove_suffix(suffix.size());
  return id;
}

// Window properties come from other programs: valid UTF-8 and trimmed before use.
std::string cleaned(std::string_view text) { return trimmingWhitespaceAndNewlines(repairUtf8(text)); }

}  // namespace

std::optional<std::string_view> knownBundleID(std::string_view classOrDesktopID) {
  const std::string key = asciiLowercased(withoutDesktopSuffix(classOrDesktopID));
  if (key.empty()) return std::nullopt;
  for (const auto& [name, bundleID] : kKnownApplications)
    if (name == key) return bundleID;
  for (const std::string_view id : kChromeDesktopIDs)
    if (asciiLowercased(id) == key) return kChromeBundleID;
  return std::nullopt;
}

std::optional<AppIdentity> appIdentity(const WindowApplicationHints& hints, const DesktopEntries& entries,
                                       std::int32_t ownProcessID) {
  if (hints.processID > 0 && hints.processID == ownProcessID)
    return AppIdentity{std::string(kOwnApplicationBundleID), std::string(kOwnApplicationName)};

  const std::string instance = cleaned(hints.instanceName);
  const std::string className = cleaned(hints.className);
  std::optional<std::string> desktopID;
  if (hints.desktopID) {
    std::string id(withoutDesktopSuffix(cleaned(*hints.desktopID)));
    if (!id.empty()) desktopID = std::move(id);
  }
  if (instance.empty() && className.empty() && !desktopID) return std::nullopt;

  const std::optional<DesktopEntry> entry = entries.find(desktopID, instance, className);
  std::optional<std::string_view> known;
  for (const std::optional<std::string>& key : {entry ? std::optional(entry->id) : std::nullopt, desktopID,
                                                std::optional(className), std::optional(instance)}) {
    if (key && (known = knownBundleID(*key))) break;
  }

  AppIdentity identity;
  const std::string& anyName = !className.empty() ? className : !instance.empty() ? instance : *desktopID;
  if (known) {
    identity.bundleID = std::string(*known);
  } else {
    identity.bundleID = std::string(kDerivedBundleIDPrefix) + asciiLowercased(anyName);
    identity.bundleID = std::string(utf8Prefix(identity.bundleID, kMaximumDerivedLength));
  }
  identity.appName = entry && !entry->name.empty() ? entry->name : anyName;
  return identity;
}

ChoosableApplication choosableApplication(const DesktopEntry& entry, const DesktopEntries& entries) {
  const std::string windowClass = entry.startupWMClass.value_or(entry.id);
  const WindowApplicationHints hints{windowClass, windowClass, entry.id, 0};
  ChoosableApplication application{entry.name, entry.id, {}};
  // An entry always names an id, so an identity always results.
  if (std::optional<AppIdentity> identity = appIdentity(hints, entries, 0)) application.identity = std::move(*identity);
  return application;
}

std::vector<ChoosableApplication> choosableApplications(const DesktopEntries& entries) {
  std::vector<ChoosableApplication> result;
  for (const DesktopEntry& entry : entries.listed()) result.push_back(choosableApplication(entry, entries));
  return result;
}

}  // namespace lanternmoss
