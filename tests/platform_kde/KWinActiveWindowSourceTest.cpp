// The KWin source against the tests' own KWin scripting service on a private bus: what it
// loads and when, what the script's calls become, and whom it believes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "platform/kde/KWinActiveWindowScript.hpp"
#include "platform/kde/KWinActiveWindowSource.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/PrivateDBus.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

constexpr std::int32_t kOwnPid = 777;

const std::string kEditor =
    R"({"id":"{e1}","resourceClass":"Editor","resourceName":"editor","desktopFileName":"",)"
    R"("caption":"notes.txt","pid":1201,"kind":"normal"})";
const std::string kBrowser =
    R"({"id":"{b1}","resourceClass":"firefox-esr","resourceName":"","desktopFileName":"firefox-esr",)"
    R"("caption":"Docs <2>","pid":1301,"kind":"normal"})";

// What the script written for KWin sets NAME to (`var NAME = "...";`).
std::string scriptVariable(const std::filesystem::path& script, const std::string& name) {
  const std::string text = test::fileBytes(script);
  const std::string start = "var " + name + " = ";
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return Json::parse(text.substr(at + start.size(), text.find(";\n", at) - at - start.size())).get<std::string>();
}

// The tests' KWin on its own bus; it answers each command with one line.
struct FakeKWin {
  explicit FakeKWin(const std::string& address)
      : process({test::siblingProgram("lm_fake_kwin").string(), address}) {
    EXPECT_TRUE(process.waitForLineContaining("ready"));
  }

  // Waits for the line after the last one waited for, while the test's own event loop runs
  // (the source answers from it).
  bool saw(const std::string& line) { return waitFor(seen_, [&](const std::string& next) { return next == line; }); }

  // Tells it to call the program back as the script would; the answer's error name or "OK".
  std::string report(const std::string& json) {
    process.writeInput("report " + json + "\n");
    if (!waitFor(answered_, [](const std::string& next) { return next.starts_with("answered "); })) return "no answer";
    return lines[answered_ - 1].substr(9);
  }

  void tell(const std::string& command) {
    process.writeInput(command + "\n");
    EXPECT_TRUE(saw("done")) << command;
  }

  test::ChildProcess process;
  std::vector<std::string> lines;

 private:
  // Reads on until a line from `cursor` on matches, and moves the cursor past it.
  bool waitFor(std::size_t& cursor, const std::function<bool(const std::string&)>& matches) {
    std::optional<std::size_t> found;
    test::processQtEventsUntil([&] {
      while (const auto next = process.readLine(std::chrono::milliseconds(1))) lines.push_back(*next);
      for (std::size_t i = cursor; i < lines.size() && !found; ++i)
        if (matches(lines[i])) found = i;
      return found.has_value();
    });
    if (found) cursor = *found + 1;
    return found.has_value();
  }

  std::size_t seen_ = 0;
  std::size_t answered_ = 0;
};

class KWinSourceOnPrivateBus : public ::testing::Test {
 protected:
  KWinSourceOnPrivateBus() { std::filesystem::permissions(scripts.path(), std::filesystem::perms::owner_all); }

  std::unique_ptr<KWinActiveWindowSource> makeSource() { return makeSource(scripts.path()); }
  std::unique_ptr<KWinActiveWindowSource> makeSource(const std::filesystem::path& folder) {
    return std::make_unique<KWinActiveWindowSource>(DesktopEntries({}), log.logger("ActivityWatchers"),
                                                    KWinActiveWindowSource::Options{bus.address(), folder}, kOwnPid);
  }

  // A source that has shown KWin runs its script: loaded at the start, reported, unloaded.
  std::unique_ptr<KWinActiveWindowSource> provenSource() {
    auto source = makeSource();
    EXPECT_TRUE(kwin.saw("started"));
    EXPECT_EQ(kwin.report(kEditor), "OK");
    EXPECT_TRUE(kwin.saw("unloaded lanternmoss-active-window true"));
    EXPECT_TRUE(source->accessibilityTrusted());
    return source;
  }

  test::PrivateDBus bus;
  test::TemporaryFolder scripts;
  test::CapturedLog log;
  FakeKWin kwin{bus.address()};
  std::vector<ActiveWindow> activations;
};

TEST_F(KWinSourceOnPrivateBus, TheScriptIsLoadedWhileObservedAndItsReportsBecomeTheActiveWindow) {
  const auto source = provenSource();
  EXPECT_EQ(source->activeWindow(), std::nullopt);  // unloaded: nothing is known

  Subscription observer = source->observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  ASSERT_TRUE(kwin.saw("started"));
  EXPECT_EQ(kwin.report(kEditor), "OK");
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0], (ActiveWindow{"x11.editor", "Editor", 1201, "notes.txt", WindowKind::normal}));

  // The same window again, or a new title, is no activation; the title is there to sample.
  EXPECT_EQ(kwin.report(kEditor), "OK");
  EXPECT_EQ(kwin.report(R"({"id":"{e1}","resourceClass":"Editor","caption":"draft.txt","pid":1201})"), "OK");
  EXPECT_EQ(activations.size(), 1u);
  EXPECT_EQ(source->activeWindow()->title, "draft.txt");

  EXPECT_EQ(kwin.report(kBrowser), "OK");
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1], (ActiveWindow{"org.mozilla.firefox", "firefox-esr", 1301, "Docs", WindowKind::normal}));

  // No window, then the browser again: that is an activation once more.
  EXPECT_EQ(kwin.report("{}"), "OK");
  EXPECT_EQ(source->activeWindow(), std::nullopt);
  EXPECT_EQ(kwin.report(kBrowser), "OK");
  EXPECT_EQ(activations.size(), 3u);
  EXPECT_TRUE(source->accessibilityTrusted());

  // The last observer gone, the script goes and what it said is forgotten.
  observer = {};
  ASSERT_TRUE(kwin.saw("unloaded lanternmoss-active-window true"));
  EXPECT_EQ(source->activeWindow(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(source->scriptPath()));
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(log.text(), "");
}

TEST_F(KWinSourceOnPrivateBus, EachLoadFirstClearsALeftoverAndTheScriptKWinReadsIsTheUsersOwn) {
  const auto source = makeSource();
  // Before loading, whatever an earlier run left under the same name is unloaded.
  ASSERT_TRUE(kwin.saw("started"));
  const std::vector<std::string> expected = {"unloaded lanternmoss-active-window false",
                                             "loaded lanternmoss-active-window", "started"};
  EXPECT_EQ(kwin.lines, expected);
  struct stat status {};
  ASSERT_EQ(::stat(source->scriptPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, ::geteuid());
  EXPECT_EQ(status.st_mode & 0777, 0644u);  // nothing private in it; only its owner may change it
  EXPECT_FALSE(source->accessibilityTrusted());  // loaded, but nothing reported yet
}

TEST_F(KWinSourceOnPrivateBus, OnlyKWinsConnectionIsBelievedAndEachStrangerIsLoggedOnce) {
  const auto source = makeSource();
  Subscription observer = source->observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  ASSERT_TRUE(kwin.saw("started"));

  // Another program on the bus, which has read the script: it knows where to call and the load.
  const auto variable = [&](const std::string& name) { return scriptVariable(source->scriptPath(), name); };
  QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "stranger");
  const auto impersonate = [&] {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(variable("service")), QString::fromStdString(std::string(kKWinReportPath)),
        QString::fromStdString(std::string(kKWinReportInterface)), QString::fromStdString(std::string(kKWinReportMethod)));
    call.setArguments({QVariantMap{{"script", QString::fromStdString(variable("load"))},
                                   {"id", QStringLiteral("{x}")},
                                   {"resourceClass", QStringLiteral("Bank")},
                                   {"caption", QStringLiteral("Transfer")},
                                   {"pid", 66}}});
    QDBusPendingCallWatcher answer(stranger.asyncCall(call));
    EXPECT_TRUE(test::processQtEventsUntil([&] { return answer.isFinished(); }));
    return answer.reply().errorName().toStdString();
  };
  EXPECT_EQ(impersonate(), "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(impersonate(), "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_TRUE(activations.empty());
  EXPECT_EQ(source->activeWindow(), std::nullopt);
  EXPECT_FALSE(source->accessibilityTrusted());
  EXPECT_EQ(log.linesContaining("Ignored an active-window report from " + stranger.baseService().toStdString() +
                                ", which is not KWin's connection"),
            1u)
      << log.text();

  // KWin itself still gets through.
  EXPECT_EQ(kwin.report(kEditor), "OK");
  EXPECT_EQ(activations.size(), 1u);
  QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(KWinSourceOnPrivateBus, MalformedReportsAndReportsOfAnEarlierLoadChangeNothing) {
  const auto source = makeSource();
  ASSERT_TRUE(kwin.saw("started"));
  const std::string firstLoad = scriptVariable(source->scriptPath(), "load");
  EXPECT_EQ(kwin.report(kEditor), "OK");
  ASSERT_TRUE(kwin.saw("unloaded lanternmoss-active-window true"));
  Subscription observer = source->observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  ASSERT_TRUE(kwin.saw("started"));
  EXPECT_NE(scriptVariable(source->scriptPath(), "load"), firstLoad);
  EXPECT_EQ(kwin.report(kEditor), "OK");

  EXPECT_EQ(kwin.report(R"({"id":"{b1}","resourceClass":"Browser","pid":"1301"})"),
            "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(kwin.report(R"({"id":"{b1}","kind":"popup"})"), "org.freedesktop.DBus.Error.InvalidArgs");
  // Sent by the load before this one, on its way while KWin unloaded it.
  EXPECT_EQ(kwin.report(R"({"script":")" + firstLoad + R"(","id":"{b1}","resourceClass":"Browser"})"), "OK");
  EXPECT_EQ(activations.size(), 1u);
  EXPECT_EQ(source->activeWindow()->bundleID, "x11.editor");
  EXPECT_EQ(log.linesContaining("Ignored a report of KWin's script: the field 'pid' is not of type 'i'"), 1u)
      << log.text();
  EXPECT_EQ(log.linesContaining("Ignored a report of KWin's script: the window kind is not one of"), 1u);
}

TEST_F(KWinSourceOnPrivateBus, TrustFollowsKWinsNameAndAFailedLoadIsUntrustedWithAReason) {
  const auto source = provenSource();

  // KWin leaves: nothing is known and nothing is trusted until it returns and reports again.
  kwin.tell("release");
  EXPECT_TRUE(test::processQtEventsUntil([&] { return !source->accessibilityTrusted(); }));
  EXPECT_EQ(log.linesContaining("KWin left the session bus"), 1u) << log.text();

  kwin.tell("refuse-next-load");
  kwin.tell("acquire");
  ASSERT_TRUE(kwin.saw("refused lanternmoss-active-window"));
  EXPECT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("KWin did not load the script") == 1; }))
      << log.text();
  EXPECT_FALSE(source->accessibilityTrusted());
}

// KWin's leaving is a loss the observers hear of at once, and the new KWin's first report
// restores the source.
TEST_F(KWinSourceOnPrivateBus, ANewKWinIsAskedAgainAndTheFormerOnesCallsAreRefused) {
  const auto source = provenSource();
  Subscription observer = source->observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  std::vector<ActiveWindowEvent::Kind> told;
  const Subscription losses = source->observe([&](const ActiveWindowEvent& event) {
    if (event.kind != ActiveWindowEvent::Kind::activated) told.push_back(event.kind);
  });
  ASSERT_TRUE(kwin.saw("started"));
  EXPECT_EQ(kwin.report(kEditor), "OK");

  kwin.tell("release");
  FakeKWin successor(bus.address());
  ASSERT_TRUE(successor.saw("started"));
  EXPECT_FALSE(source->accessibilityTrusted());
  EXPECT_EQ(kwin.report(kBrowser), "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(successor.report(kBrowser), "OK");
  EXPECT_TRUE(source->accessibilityTrusted());
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1].bundleID, "org.mozilla.firefox");
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::lost, ActiveWindowEvent::Kind::restored}));
}

TEST_F(KWinSourceOnPrivateBus, TheScriptIsUnloadedWhenTheSourceGoesAndFoldersOthersCanWriteAreRefused) {
  auto source = makeSource();
  ASSERT_TRUE(kwin.saw("started"));
  const std::filesystem::path script = source->scriptPath();
  ASSERT_TRUE(std::filesystem::exists(script));
  source.reset();
  EXPECT_TRUE(kwin.saw("unloaded lanternmoss-active-window true"));
  EXPECT_FALSE(std::filesystem::exists(script));

  std::filesystem::permissions(scripts.path(), std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  source = makeSource();
  EXPECT_TRUE(test::processQtEventsUntil(
      [&] { return log.linesContaining("Could not write the script for KWin: ") == 1; }))
      << log.text();
  EXPECT_EQ(log.linesContaining("is writable by other users"), 1u);
  EXPECT_FALSE(std::filesystem::exists(script));
  EXPECT_FALSE(source->accessibilityTrusted());
}

TEST_F(KWinSourceOnPrivateBus, AScriptFolderAnotherUserCouldChangeIsRefusedWhateverMakesItSo) {
  namespace fs = std::filesystem;
  struct Case {
    std::string name;
    // Makes the folder under the base; gives the path the source is told.
    std::function<fs::path(const fs::path&)> make;
    std::string reason;
  };
  const auto privateFolder = [](const fs::path& path, fs::perms mode) {
    fs::create_directory(path);
    fs::permissions(path, mode);
    return path;
  };
  const std::vector<Case> cases = {
      {"writable by its group",
       [&](const fs::path& base) { return privateFolder(base / "group", fs::perms::owner_all | fs::perms::group_all); },
       "is writable by other users"},
      {"writable by anyone",
       [&](const fs::path& base) {
         return privateFolder(base / "anyone", fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec);
       },
       "is writable by other users"},
      {"a symbolic link to a private folder",
       [&](const fs::path& base) {
         privateFolder(base / "real", fs::perms::owner_all);
         fs::create_directory_symlink(base / "real", base / "link");
         return base / "link";
       },
       "is not a real folder"},
      {"another user's",
       [&](const fs::path& base) {
         const fs::path folder = privateFolder(base / "theirs", fs::perms::owner_all);
         EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         return folder;
       },
       "belongs to another user"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Only root can give a folder away.
    if (row.reason == "belongs to another user" && ::geteuid() != 0) continue;
    const std::size_t refusals = log.linesContaining("Could not write the script for KWin: ");
    const std::size_t reasons = log.linesContaining(row.reason);
    const fs::path folder = row.make(scripts.path());
    auto source = makeSource(folder);
    EXPECT_TRUE(test::processQtEventsUntil([&] {
      return log.linesContaining("Could not write the script for KWin: ") == refusals + 1;
    })) << log.text();
    EXPECT_EQ(log.linesContaining(row.reason), reasons + 1) << log.text();
    EXPECT_TRUE(fs::is_empty(fs::canonical(folder)));
    EXPECT_FALSE(source->accessibilityTrusted());
  }
}

TEST(KWinSourceWithoutKWin, NothingIsTrustedAndTheProbeSaysSo) {
  test::PrivateDBus bus;
  test::TemporaryFolder scripts;
  test::CapturedLog log;
  EXPECT_FALSE(KWinActiveWindowSource::kwinRuns(bus.address()));
  KWinActiveWindowSource source(DesktopEntries({}), log.logger("ActivityWatchers"), {bus.address(), scripts.path()});
  EXPECT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("KWin is not on the session bus") == 1; }));
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_EQ(source.activeWindow(), std::nullopt);

  FakeKWin kwin(bus.address());
  EXPECT_TRUE(KWinActiveWindowSource::kwinRuns(bus.address()));
  EXPECT_TRUE(kwin.saw("started"));  // found as it came
}

}  // namespace
}  // namespace lanternmoss
