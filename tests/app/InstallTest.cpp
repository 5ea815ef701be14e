// scripts/install into a home of the test's own: every file lands where the desktop looks for
// it, the desktop entry is valid and handles lanternmoss: links, and --uninstall takes back
// exactly what was written while the user's data and later changes stay.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/Json.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/DesktopLaunchers.hpp"

namespace lanternmoss::test {
namespace {

namespace fs = std::filesystem;

const std::string kExtensionId = "abcdefghijklmnopabcdefghijklmnop";
const std::string kHostManifest = "com.velmora.lanternmoss.browser_host.json";

fs::path buildFolder() { return siblingProgram("lanternmoss").parent_path(); }

// Every entry under `root`: its kind, permissions and, for small files, bytes; links by target.
using Tree = std::map<std::string, std::string>;
Tree snapshot(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const fs::file_status status = fs::symlink_status(path);
    const auto mode = std::to_string(static_cast<unsigned>(status.permissions() & fs::perms::all));
    std::string entry;
    if (fs::is_symlink(status)) {
      entry = "link -> " + fs::read_symlink(path).string();
    } else if (fs::is_directory(status)) {
      entry = "folder " + mode;
    } else {
      const auto size = fs::file_size(path);
      entry = "file " + mode + " " + (size < 64 * 1024 ? fileBytes(path) : std::to_string(size) + " bytes");
    }
    tree[path.lexically_relative(root).string()] = entry;
  }
  return tree;
}

// A user's home with what a user already has there: a profile, a model in the program's own data
// folder, configuration, another application, a browser profile. (xdg-mime's queries break on a
// space in the home's path; the desktop test installs into one.)
struct Home {
  Home() {
    writeFileBytes(data() / "Lanternmoss" / "Lanternmoss.sqlite", "SQLite format 3");
    writeFileBytes(data() / "lanternmoss" / "models" / "MobileNetV2_SSDLite.onnx", "model");
    writeFileBytes(config() / "lanternmoss" / "config.json", R"({"CHROME_EXTENSION_IDS":"x"})");
    fs::permissions(config() / "lanternmoss" / "config.json", fs::perms::owner_read | fs::perms::owner_write);
    writeFileBytes(config() / "mimeapps.list",
                   "[Added Associations]\ntext/plain=other.desktop;\n\n[Default Applications]\n"
                   "text/html=other.desktop\n");
    writeFileBytes(data() / "applications" / "other.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=true %u\nMimeType=text/html;\n");
    writeFileBytes(config() / "chromium" / "Default" / "Preferences", "{}");
  }

  fs::path home() const { return folder.path() / "home"; }
  fs::path prefix() const { return home() / ".local"; }
  fs::path data() const { return home() / ".local" / "share"; }
  fs::path config() const { return home() / ".config"; }
  fs::path manifest() const { return data() / "lanternmoss" / "install-manifest.txt"; }
  fs::path program() const { return prefix() / "lib" / "lanternmoss" / "lanternmoss"; }
  fs::path entry() const { return data() / "applications" / "lanternmoss.desktop"; }

  // A program run with this home's folders (and the extension identifiers, when given).
  ProcessResult run(const std::vector<std::string>& arguments,
                    const std::optional<std::string>& extensionIds = std::nullopt) const {
    return runProcess(arguments, {{"HOME", home().string()},
                                  {"XDG_CONFIG_HOME", config().string()},
                                  {"XDG_DATA_HOME", data().string()},
                                  {"XDG_DATA_DIRS", std::nullopt},
                                  {"CHROME_EXTENSION_IDS", extensionIds}});
  }

  ProcessResult install(const fs::path& build, const std::optional<std::string>& extensionIds = std::nullopt,
                        const std::optional<std::string>& prefixArgument = std::nullopt) const {
    return run({script(), "--build", build.string(), "--prefix", prefixArgument.value_or(prefix().string())},
               extensionIds);
  }
  ProcessResult uninstall() const { return run({script(), "--uninstall", "--prefix", prefix().string()}); }

  static std::string script() { return std::string(LM_SOURCE_DIR) + "/scripts/install"; }

  TemporaryFolder folder;
};

// The build folder's files with a small program in the place of the application, for the cases
// that are about the install itself rather than what it copies.
struct SmallBuild {
  SmallBuild() {
    for (const char* name : {"Info.json", "lanternmoss.desktop", "lanternmoss.svg", "bootstrap-icons-LICENSE"})
      fs::copy_file(buildFolder() / name, folder.path() / name);
    for (const char* program : {"lanternmoss", "lanternmoss-app"}) {
      writeFileBytes(folder.path() / program, "#!/bin/sh\nexit 0\n");
      fs::permissions(folder.path() / program, fs::perms::owner_all);
    }
    fs::create_symlink(buildFolder() / "lanternmoss-browser-host", folder.path() / "lanternmoss-browser-host");
  }
  const fs::path& path() const { return folder.path(); }
  TemporaryFolder folder;
};

std::set<std::string> addedFiles(const Tree& before, const Tree& after) {
  std::set<std::string> added;
  for (const auto& [path, entry] : after)
    if (!before.contains(path) && !entry.starts_with("folder")) added.insert(path);
  return added;
}

std::string desktopKey(const std::string& entry, const std::string& key) {
  const std::string prefix = "\n" + key + "=";
  const auto start = entry.find(prefix);
  if (start == std::string::npos) return {};
  const auto value = start + prefix.size();
  return entry.substr(value, entry.find('\n', value) - value);
}

TEST(Install, PutsEveryFileWhereTheDesktopLooksAndUninstallLeavesTheHomeAsItWas) {
  Home home;
  const Tree before = snapshot(home.home());

  const ProcessResult installed = home.install(buildFolder(), kExtensionId);
  ASSERT_EQ(installed.exitStatus, 0) << installed.output;
  const Tree after = snapshot(home.home());
  EXPECT_EQ(addedFiles(before, after),
            (std::set<std::string>{
                ".local/bin/lanternmoss",
                ".local/lib/lanternmoss/lanternmoss",
                ".local/lib/lanternmoss/lanternmoss-app",
                ".local/lib/lanternmoss/lanternmoss-browser-host",
                ".local/lib/lanternmoss/Info.json",
                ".local/lib/lanternmoss/bootstrap-icons-LICENSE",
                ".local/share/applications/lanternmoss.desktop",
                ".local/share/applications/mimeinfo.cache",
                ".local/share/icons/hicolor/scalable/apps/lanternmoss.svg",
                ".local/share/lanternmoss/install-manifest.txt",
                ".local/share/lanternmoss/mimeapps.list.before",
                ".local/share/lanternmoss/mimeapps.list.after",
                ".local/share/gnome-shell/extensions/lanternmoss@velmora.com/extension.js",
                ".local/share/gnome-shell/extensions/lanternmoss@velmora.com/metadata.json",
                ".local/share/gnome-shell/extensions/lanternmoss@velmora.com/com.velmora.Lanternmoss.ActiveWindow.xml",
                ".config/chromium/NativeMessagingHosts/" + kHostManifest,
                ".config/google-chrome/NativeMessagingHosts/" + kHostManifest,
            }));
  // Of what was there, only the list of default applications changed.
  for (const auto& [path, entry] : before) {
    if (path == ".config/mimeapps.list") continue;
    EXPECT_EQ(after.at(path), entry) << path;
  }

  // The program and its host are the built ones; Info.json lies beside the program, in a folder
  // only the user may write, and the command links to it.
  for (const char* name :
       {"lanternmoss", "lanternmoss-app", "lanternmoss-browser-host", "Info.json", "bootstrap-icons-LICENSE"}) {
    SCOPED_TRACE(name);
    const fs::path copy = home.program().parent_path() / name;
    EXPECT_EQ(runProcess({"cmp", copy.string(), (buildFolder() / name).string()}).exitStatus, 0);
  }
  EXPECT_EQ(::access(home.program().c_str(), X_OK), 0);
  EXPECT_EQ(fs::status(home.program().parent_path()).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(fs::canonical(home.prefix() / "bin" / "lanternmoss"), fs::canonical(home.program()));
  EXPECT_EQ(fileBytes(home.data() / "icons/hicolor/scalable/apps/lanternmoss.svg"),
            fileBytes(std::string(LM_SOURCE_DIR) + "/resources/BrandIcon.svg"));

  // The entry passes the desktop's validator, starts the installed program in its folder and is
  // the default handler of lanternmoss: links.
  const ProcessResult valid = runProcess({"desktop-file-validate", home.entry().string()});
  EXPECT_EQ(valid.exitStatus, 0) << valid.output;
  EXPECT_EQ(valid.output, "");
  const std::string entry = fileBytes(home.entry());
  EXPECT_EQ(desktopKey(entry, "Exec"),
            "/usr/bin/env --chdir=" + home.program().parent_path().string() + "/ ./lanternmoss %u");
  EXPECT_EQ(desktopKey(entry, "Icon"), "lanternmoss");
  EXPECT_EQ(desktopKey(entry, "MimeType"), "x-scheme-handler/lanternmoss;");
  EXPECT_EQ(home.run({"xdg-mime", "query", "default", "x-scheme-handler/lanternmoss"}).output, "lanternmoss.desktop\n");
  EXPECT_EQ(home.run({"xdg-mime", "query", "default", "text/html"}).output, "other.desktop\n");
  EXPECT_NE(fileBytes(home.data() / "applications" / "mimeinfo.cache").find("x-scheme-handler/lanternmoss="),
            std::string::npos);

  // The browsers' manifests name the installed host.
  for (const char* browser : {"chromium", "google-chrome"}) {
    const Json manifest = parseJson(fileBytes(home.config() / browser / "NativeMessagingHosts" / kHostManifest));
    EXPECT_EQ(manifest.at("path"), (home.program().parent_path() / "lanternmoss-browser-host").string()) << browser;
    EXPECT_EQ(manifest.at("allowed_origins"), Json::array({"chrome-extension://" + kExtensionId + "/"}));
  }

  // The Shell extension in the form this machine's GNOME Shell loads (43: a script, 45 on: a
  // module), and the output says how to enable it.
  const fs::path extension = home.data() / "gnome-shell/extensions/lanternmoss@velmora.com";
  const Json metadata = parseJson(fileBytes(extension / "metadata.json"));
  EXPECT_EQ(metadata.at("uuid"), "lanternmoss@velmora.com");
  const std::string shellVersion = runProcess({"gnome-extensions", "version"}).output;
  const bool scriptForm = shellVersion.starts_with("43.") || shellVersion.starts_with("44.");
  EXPECT_EQ(metadata.at("shell-version").front(), scriptForm ? "43" : "45") << shellVersion;
  const fs::path extensionSource = fs::path(LM_SOURCE_DIR) / "platform/gnome/shell-extension";
  std::string expected = fileBytes(extensionSource / "extension.js");
  if (scriptForm) {
    // The script that the Shell extension's installer writes for any Shell of that form.
    TemporaryFolder written;
    ASSERT_EQ(
        runProcess({(extensionSource / "install-shell-extension").string(), written.path().string(), "43"}).exitStatus,
        0);
    expected = fileBytes(written.path() / "extension.js");
  }
  EXPECT_EQ(fileBytes(extension / "extension.js"), expected);
  EXPECT_TRUE(fs::exists(extension / "com.velmora.Lanternmoss.ActiveWindow.xml"));
  // The order that works: the Shell reads extensions only at login, so the login comes first.
  EXPECT_NE(installed.output.find("log out and back in, then (the first time) run\n  gnome-extensions enable "
                                  "lanternmoss@velmora.com"),
            std::string::npos)
      << installed.output;

  const ProcessResult removed = home.uninstall();
  ASSERT_EQ(removed.exitStatus, 0) << removed.output;
  EXPECT_EQ(snapshot(home.home()), before);
  EXPECT_EQ(home.run({"xdg-mime", "query", "default", "x-scheme-handler/lanternmoss"}).output, "");
}

// An install over an earlier one replaces it (here without the browser host); one uninstall
// then still leaves the home as it was before either.
TEST(Install, ASecondInstallReplacesTheFirstAndOneUninstallUndoesBoth) {
  Home home;
  SmallBuild build;
  const Tree before = snapshot(home.home());
  ASSERT_EQ(home.install(build.path(), kExtensionId).exitStatus, 0);

  const ProcessResult again = home.install(build.path());
  ASSERT_EQ(again.exitStatus, 0) << again.output;
  EXPECT_NE(again.output.find("CHROME_EXTENSION_IDS is not set"), std::string::npos) << again.output;
  EXPECT_FALSE(fs::exists(home.program().parent_path() / "lanternmoss-browser-host"));
  EXPECT_FALSE(fs::exists(home.config() / "chromium" / "NativeMessagingHosts"));
  EXPECT_TRUE(fs::exists(home.entry()));
  EXPECT_EQ(home.run({"xdg-mime", "query", "default", "x-scheme-handler/lanternmoss"}).output, "lanternmoss.desktop\n");

  ASSERT_EQ(home.uninstall().exitStatus, 0);
  EXPECT_EQ(snapshot(home.home()), before);
}

// What the user changed or added after the install is theirs: uninstall takes only its own line
// out of mimeapps.list and leaves a folder that is not empty.
TEST(Install, UninstallKeepsWhatTheUserChangedAfterTheInstall) {
  Home home;
  SmallBuild build;
  ASSERT_EQ(home.install(build.path()).exitStatus, 0);
  ASSERT_EQ(home.run({"xdg-mime", "default", "other.desktop", "x-scheme-handler/other"}).exitStatus, 0);
  writeFileBytes(home.program().parent_path() / "notes.txt", "mine");

  const ProcessResult removed = home.uninstall();
  ASSERT_EQ(removed.exitStatus, 0) << removed.output;
  const std::string list = fileBytes(home.config() / "mimeapps.list");
  EXPECT_NE(list.find("x-scheme-handler/other=other.desktop"), std::string::npos) << list;
  EXPECT_NE(list.find("text/html=other.desktop"), std::string::npos) << list;
  EXPECT_EQ(list.find("lanternmoss"), std::string::npos) << list;
  EXPECT_EQ(fileBytes(home.program().parent_path() / "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(home.program()));
  EXPECT_FALSE(fs::exists(home.entry()));
  EXPECT_FALSE(fs::exists(home.manifest()));
  EXPECT_EQ(fileBytes(home.data() / "lanternmoss" / "models" / "MobileNetV2_SSDLite.onnx"), "model");
}

// Wherever PREFIX puts the program, the desktop's launchers start it from the installed entry,
// and xdg-open, in whatever folder it runs, opens a link with it, with the link where the
// launcher passes links on; a launcher that misreads such an entry starts nothing at all.
TEST(Install, TheInstalledEntryStartsTheProgramThroughEveryLauncherWhateverThePrefix) {
  struct Prefix {
    std::string folder;
    // The launchers that misread such an entry.
    std::vector<std::string> misreadBy{};
  };
  // xdg-open on a desktop it does not know splits the data folders and the Exec line at blanks
  // and takes quotes as they stand, so it starts only a program whose path needs no quoting;
  // dex takes a backslash inside quotes as it stands.
  const std::string generic = "xdg-open";
  const std::vector<Prefix> prefixes{
      {"plain"},
      {"equals=sign"},
      {"with space", {generic}},
      {"quote\"and'apostrophe", {generic, "dex"}},
      {"dollar$HOME", {generic, "dex"}},
      {"back`tick`", {generic, "dex"}},
      {"semi;colon&amp", {generic}},
      {"ünïcødé 名前", {generic}},
      // systemd's generator unescapes the path once more (it then reads "\\s" as a blank).
      {"back\\slash", {generic, "dex", "systemd"}},
  };
  const std::string link = "lanternmoss://challenge?token=FROM-THE-DESKTOP";
  for (const Prefix& row : prefixes) {
    Home home;
    SmallBuild build;
    const fs::path report = home.folder.path() / "report.txt";
    writeFileBytes(build.path() / "lanternmoss", "#!/bin/sh\necho \"args=$#:$*\" > '" + report.string() + "'\n");
    const fs::path prefix = home.folder.path() / row.folder / "local";
    const ProcessResult installed = home.install(build.path(), std::nullopt, prefix.string());
    ASSERT_EQ(installed.exitStatus, 0) << row.folder << ": " << installed.output;
    const fs::path entry = prefix / "share" / "applications" / "lanternmoss.desktop";
    const auto expectStarted = [&](const std::string& launcher, const ProcessResult& launch,
                                   const std::string& started) {
      const bool misread = std::find(row.misreadBy.begin(), row.misreadBy.end(), launcher) != row.misreadBy.end();
      const std::string expected = misread ? "" : started;
      if (misread) {
        // Given its time, a program it started would have written by now.
        std::this_thread::sleep_for(std::chrono::seconds(1));
      } else {
        for (int tries = 0; tries < 400 && fileBytes(report) != expected; ++tries)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_EQ(fileBytes(report), expected) << launch.output << "\n" << fileBytes(entry);
    };
    for (const DesktopLauncher& launcher : desktopLaunchers()) {
      SCOPED_TRACE(row.folder + " by " + launcher.name);
      fs::remove(report);
      const ProcessResult launch = launcher.start(entry, {link});
      // gio hands the link on; dex and an autostart unit drop the link's field code.
      expectStarted(launcher.name, launch, launcher.name == std::string("gio") ? "args=1:" + link + "\n" : "args=0:\n");
    }
    for (const LinkOpener& opener : linkOpeners()) {
      SCOPED_TRACE(row.folder + " by " + opener.name);
      fs::remove(report);
      expectStarted(opener.name, opener.open(entry, home.config(), link), "args=1:" + link + "\n");
    }
  }
}

// A refused install writes nothing, also when it fails halfway; a refused uninstall removes
// nothing.
TEST(Install, RefusedOrFailedRunsLeaveTheHomeAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const Home&)> prepare;
    std::function<ProcessResult(const Home&, const fs::path& build)> run;
    const char* says;
  };
  const auto installWith = [](std::optional<std::string> ids, std::optional<std::string> prefix = std::nullopt) {
    return [=](const Home& home, const fs::path& build) { return home.install(build, ids, prefix); };
  };
  const auto uninstall = [](const Home& home, const fs::path&) { return home.uninstall(); };
  const auto installedThen = [](std::function<void(const Home&)> change) {
    return [=](const Home& home) {
      SmallBuild build;
      ASSERT_EQ(home.install(build.path()).exitStatus, 0);
      change(home);
    };
  };
  const std::vector<Case> cases = {
      {"empty prefix", nullptr, installWith(std::nullopt, ""), "PREFIX must not be empty"},
      {"relative prefix", nullptr, installWith(std::nullopt, "local"), "must be an absolute path"},
      {"prefix with a line break", nullptr, installWith(std::nullopt, "/tmp/a\nb"), "control character"},
      {"prefix with a percent sign", nullptr, installWith(std::nullopt, "/tmp/100%"), "'%'"},
      {"a wrong extension identifier", nullptr, installWith("abcdefghijklmnopabcdefghijklmnoq"),
       "not an extension identifier"},
      {"the build folder lacks a file", [](const Home&) {},
       [](const Home& home, const fs::path&) { return home.install(home.folder.path()); }, "build the programs first"},
      // The icon's folder cannot be made, after the program has been copied.
      {"a file where a folder must go", [](const Home& home) { writeFileBytes(home.data() / "icons", "x"); },
       installWith(std::nullopt), ""},
      {"uninstall without an install", nullptr, uninstall, "nothing of Lanternmoss is installed"},
      {"a manifest others may write", installedThen([](const Home& home) {
         fs::permissions(home.manifest(), fs::perms::group_write, fs::perm_options::add);
       }),
       uninstall, "may be changed by others"},
      {"a manifest with a relative path",
       installedThen([](const Home& home) { writeFileBytes(home.manifest(), "file\tlib/lanternmoss/lanternmoss\n"); }),
       uninstall, "is not an absolute path"},
      {"a manifest with an unknown line",
       installedThen([](const Home& home) { writeFileBytes(home.manifest(), "tree\t/\n"); }), uninstall,
       "unknown line"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Home home;
    SmallBuild build;
    if (one.prepare) one.prepare(home);
    const Tree before = snapshot(home.home());
    const ProcessResult result = one.run(home, build.path());
    EXPECT_NE(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find(one.says), std::string::npos) << result.output;
    EXPECT_EQ(snapshot(home.home()), before);
  }
}

}  // namespace
}  // namespace lanternmoss::test
