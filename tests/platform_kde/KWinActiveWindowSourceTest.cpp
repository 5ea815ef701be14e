// The KWin source against the tests' own KWin scripting service on a private bus: what it
// loads and when, what the script's calls become, and whom it believes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "platform/kde/KWinActiveWindowScript.hpp"
#include "platform/kde/KWinActiveWindowSource.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

constexpr std::int32_t kOwnPid = 777;

const std::string kEditor = R"({"id":"{e1}","resourceClass":"Editor","resourceName":"editor","desktopFileName":"",)"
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
  explicit FakeKWin(const std::string& address) : process({test::siblingProgram("lm_fake_kwin").string(), address}) {
    EXPECT_TRUE(process.waitForLineContaining("ready"));
  }

  // Waits for the line after the last one waited for, while the test's own event loop runs
  // (the source answers from it).
  bool saw(const std::string& line) {
    return waitFor(seen_, [&](const std::string& next) { return next == line; });
  }

  // Tells it to call the program back as the script would; the answer's error name or "OK".
  std::string report(const std::string& json) {
    process.writeInput("report " + json + "\n");
    if (!waitFor(answered_, [](const std::string& next) { return next.starts_with("answered "); })) return "no answer";
    return lines[answered_ - 1].substr(9);
  }

  // Reads on until `done` answers true, while the test's own event loop runs.
  bool readUntil(const std::function<bool()>& done) {
    return test::processQtEventsUntil([&] {
      while (const auto next = process.readLine(std::chrono::milliseconds(1))) lines.push_back(*next);
      return done();
    });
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

TEST_F(KWinSourceOnPrivateBus, ABurstOfReportsIsToldOnceItHasArrivedAndInTheOrderTheyCame) {
  // As the program has it: reports that arrive together are told once they have all arrived.
  QtMainLoop loop;
  const auto source =
      std::make_unique<KWinActiveWindowSource>(loop, DesktopEntries({}), log.logger("ActivityWatchers"),
                                               KWinActiveWindowSource::Options{bus.address(), scripts.path()}, kOwnPid);
  std::vector<std::string> heard;
  Subscription observer = source->observe([&](const ActiveWindowEvent& event) {
    heard.push_back(event.kind == ActiveWindowEvent::Kind::activated ? event.window.title.value_or("")
                    : event.kind == ActiveWindowEvent::Kind::lost    ? "lost"
                                                                     : "restored");
  });
  ASSERT_TRUE(kwin.saw("started"));
  // The first report shows that KWin runs the script: the window in front is told before the
  // source is back.
  EXPECT_EQ(kwin.report(kEditor), "OK");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"notes.txt", "restored"}));
  heard.clear();

  // A window that flaps, or a script: a hundred windows in front one after the other (as many
  // calls as the bus lets one connection wait for at once), with no window between some of
  // them, each call sent before KWin hears any answer.
  constexpr int kReports = 100;
  std::string commands;
  for (int i = 1; i <= kReports; ++i)
    commands += i % 10 == 5 ? std::string("report {}\n")
                            : R"(report {"id":"{w)" + std::to_string(i) + R"(}","resourceClass":"Editor","caption":")" +
                                  std::to_string(i) + R"(","pid":1201})" + "\n";
  // Sent while this program is busy elsewhere: it takes them once KWin has sent them all.
  kwin.process.writeInput(commands + "sync\n");
  for (std::optional<std::string> line; (line = kwin.process.readLine(std::chrono::seconds(30))) && *line != "done";)
    kwin.lines.push_back(*line);
  ASSERT_TRUE(kwin.readUntil([&] {
    return std::count_if(kwin.lines.begin(), kwin.lines.end(),
                         [](const std::string& line) { return line == "answered OK"; }) == kReports + 1 &&
           !heard.empty() && heard.back() == "100";
  }));
  // Told at every report, they would be 90 activations.
  EXPECT_LT(heard.size(), static_cast<std::size_t>(kReports / 4));
  int previous = 0;
  for (const std::string& title : heard) {
    EXPECT_GT(std::stoi(title), previous) << "told out of order";
    previous = std::stoi(title);
  }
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
  EXPECT_EQ(status.st_mode & 0777, 0644u);       // nothing private in it; only its owner may change it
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
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(variable("service")),
                                                       QString::fromStdString(std::string(kKWinReportPath)),
                                                       QString::fromStdString(std::string(kKWinReportInterface)),
                                                       QString::fromStdString(std::string(kKWinReportMethod)));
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

// The methods of an interface in D-Bus introspection data, each with its arguments' types and
// directions, e.g. "ActiveWindowChanged(in a{sv})".
std::vector<std::string> methodsOf(const std::string& introspection, const std::string& interface) {
  std::vector<std::string> methods;
  const std::size_t start = introspection.find("<interface name=\"" + interface + "\"");
  if (start == std::string::npos) return methods;
  const std::string body = introspection.substr(start, introspection.find("</interface>", start) - start);
  static const std::regex method(R"re(<method name="([^"]+)">([\s\S]*?)</method>)re");
  static const std::regex argument(R"re(<arg ([^>]*)/>)re");
  static const std::regex type(R"re(type="([^"]+)")re");
  static const std::regex direction(R"re(direction="([^"]+)")re");
  for (std::sregex_iterator m(body.begin(), body.end(), method), end; m != end; ++m) {
    std::string shown = (*m)[1].str() + "(";
    const std::string arguments = (*m)[2].str();
    bool first = true;
    for (std::sregex_iterator a(arguments.begin(), arguments.end(), argument); a != end; ++a) {
      const std::string attributes = (*a)[1].str();
      std::smatch t, d;
      std::regex_search(attributes, t, type);
      const bool hasDirection = std::regex_search(attributes, d, direction);
      shown += (first ? "" : ", ") + (hasDirection ? d[1].str() : std::string("in")) + " " + t[1].str();
      first = false;
    }
    methods.push_back(shown + ")");
  }
  return methods;
}

// The object KWin's script calls is the one its interface file describes, method for method.
TEST_F(KWinSourceOnPrivateBus, TheObjectOfferedToTheScriptIsTheOneItsInterfaceFileDescribes) {
  const auto source = makeSource();
  ASSERT_TRUE(kwin.saw("started"));
  const std::string service = scriptVariable(source->scriptPath(), "service");
  const std::string interface(kKWinReportInterface);
  QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "introspection");
  const QDBusMessage reply =
      connection.call(QDBusMessage::createMethodCall(QString::fromStdString(service),
                                                     QString::fromStdString(std::string(kKWinReportPath)),
                                                     "org.freedesktop.DBus.Introspectable", "Introspect"),
                      QDBus::BlockWithGui);  // the source answers on this thread's loop
  QDBusConnection::disconnectFromBus("introspection");
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  const std::string offered = reply.arguments().value(0).toString().toStdString();
  const std::string described =
      test::fileBytes(std::filesystem::path(LM_SOURCE_DIR) / "platform/kde" / (interface + ".xml"));
  EXPECT_EQ(methodsOf(offered, interface), std::vector<std::string>{"ActiveWindowChanged(in a{sv})"}) << offered;
  EXPECT_EQ(methodsOf(described, interface), methodsOf(offered, interface));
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

  std::filesystem::permissions(scripts.path(), std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  source = makeSource();
  EXPECT_TRUE(test::processQtEventsUntil([&] {
    return log.linesContaining("Could not write the script for KWin: ") == 1;
  })) << log.text();
  EXPECT_EQ(log.linesContaining("is writable by other users"), 1u);
  EXPECT_FALSE(std::filesystem::exists(script));
  EXPECT_FALSE(source->accessibilityTrusted());
}

// The script's folder in the runtime folder the environment names, as the program finds it.
class KWinScriptInTheRuntimeFolder : public ::testing::Test {
 protected:
  KWinScriptInTheRuntimeFolder() {
    // Anyone passes through to the runtime folder, as through /run/user.
    std::filesystem::permissions(root.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  }

  std::unique_ptr<KWinActiveWindowSource> makeSource(const test::CapturedLog& log) {
    return std::make_unique<KWinActiveWindowSource>(DesktopEntries({}), log.logger("ActivityWatchers"),
                                                    KWinActiveWindowSource::Options{bus.address(), std::nullopt},
                                                    kOwnPid);
  }

  // The fake KWin's lines from the `from`th on, once it has handled what was sent before.
  std::vector<std::string> kwinLinesFrom(std::size_t from) {
    kwin.tell("sync");
    std::vector<std::string> lines(kwin.lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, kwin.lines.size())),
                                   kwin.lines.end());
    lines.pop_back();  // the sync's "done"
    return lines;
  }

  test::TemporaryFolder root;
  test::PrivateDBus bus;
  FakeKWin kwin{bus.address()};
};

void makeFolder(const std::filesystem::path& folder, std::filesystem::perms permissions) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, permissions);
}

TEST_F(KWinScriptInTheRuntimeFolder, AFolderOnTheScriptsPathThatAnotherUserCouldChangeIsNotUsed) {
  using std::filesystem::perms;
  const bool asRoot = ::geteuid() == 0;
  struct Case {
    std::string what;
    // Makes the runtime folder (and what the case needs) from the case's folder.
    std::function<void(const std::filesystem::path& runtime, const std::filesystem::path& elsewhere)> make;
    // The folder refused and why, after the case's folder.
    std::string refusal;
    bool needsRoot = false;
    // Where the runtime folder is, in the case's folder.
    std::string runtime = "runtime";
  };
  const std::vector<Case> cases = {
      {"a runtime folder that is a symbolic link",
       [](const auto& runtime, const auto& elsewhere) {
         makeFolder(elsewhere, perms::owner_all);
         std::filesystem::create_directory_symlink(elsewhere, runtime);
       },
       "runtime is a symbolic link"},
      {"a runtime folder anyone can write to",
       [](const auto& runtime, const auto&) { makeFolder(runtime, perms::all); },
       "runtime is writable by other users (mode 0777)"},
      {"another user's runtime folder",
       [](const auto& runtime, const auto&) {
         makeFolder(runtime, perms::owner_all);
         const test::TestUser other = test::TestUser::unprivileged();
         ASSERT_EQ(::chown(runtime.c_str(), other.uid, other.gid), 0);
       },
       "runtime belongs to another user", true},
      {"a script folder its group can write to",
       [](const auto& runtime, const auto&) {
         makeFolder(runtime, perms::owner_all);
         makeFolder(runtime / "lanternmoss-kwin", perms::owner_all | perms::group_all);
       },
       "runtime/lanternmoss-kwin is writable by other users (mode 0770)"},
      {"a script folder that is a symbolic link",
       [](const auto& runtime, const auto& elsewhere) {
         makeFolder(runtime, perms::owner_all);
         makeFolder(elsewhere, perms::owner_all);
         std::filesystem::create_directory_symlink(elsewhere, runtime / "lanternmoss-kwin");
       },
       "runtime/lanternmoss-kwin is a symbolic link"},
      {"a runtime folder in a folder anyone can write to",
       [](const auto& runtime, const auto&) {
         makeFolder(runtime.parent_path(), perms::all);
         makeFolder(runtime, perms::owner_all);
       },
       "open is writable by other users (mode 0777)", false, "open/runtime"},
      {"a runtime folder two folders down from one its group can write to",
       [](const auto& runtime, const auto&) {
         makeFolder(runtime.parent_path().parent_path(), perms::owner_all | perms::group_all | perms::others_exec);
         makeFolder(runtime.parent_path(), perms::owner_all | perms::others_exec);
         makeFolder(runtime, perms::owner_all);
       },
       "shared is writable by other users (mode 0771)", false, "shared/inner/runtime"},
      {"a runtime folder in another user's folder",
       [](const auto& runtime, const auto&) {
         makeFolder(runtime.parent_path(), perms::owner_all | perms::others_exec);
         makeFolder(runtime, perms::owner_all);
         const test::TestUser other = test::TestUser::unprivileged();
         ASSERT_EQ(::chown(runtime.parent_path().c_str(), other.uid, other.gid), 0);
       },
       "theirs belongs to another user", true, "theirs/runtime"},
  };
  for (const Case& test : cases) {
    if (test.needsRoot && !asRoot) continue;  // only root can give a folder away
    SCOPED_TRACE(test.what);
    const std::filesystem::path folder = root.path() / test.what;
    makeFolder(folder, perms::owner_all | perms::others_exec);
    test.make(folder / test.runtime, folder / "elsewhere");
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", (folder / test.runtime).string());
    const std::size_t before = kwin.lines.size();
    test::CapturedLog log;
    const auto source = makeSource(log);
    ASSERT_TRUE(test::processQtEventsUntil([&] {
      return log.linesContaining("Could not write the script for KWin: ") == 1;
    })) << log.text();
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_EQ(log.linesContaining((folder / test.refusal).string() + "; the active window under KDE Plasma is unknown"),
              1u)
        << log.text();
    for (const std::string& line : kwinLinesFrom(before)) EXPECT_FALSE(line.starts_with("loaded")) << line;
    EXPECT_FALSE(source->accessibilityTrusted());
    EXPECT_EQ(source->activeWindow(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere" / "kwin-active-window.js"));
  }
}

// KWin reads the script by its path after the program wrote it. Another user who could move the
// script's folder aside then and put one of their own in its place would have KWin run their
// code: the fake KWin has a process of another user try exactly that before it reads.
TEST_F(KWinScriptInTheRuntimeFolder, AnotherUserCannotSwapTheScriptsFolderBeforeKWinReadsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to be made";
  using std::filesystem::perms;
  const test::TestUser other = test::TestUser::unprivileged();
  struct Case {
    std::string what;
    perms parentMode;
    perms runtimeMode;
    bool used;  // whether the program writes its script there at all
  };
  const perms passage = perms::owner_all | perms::others_exec;
  const std::vector<Case> cases = {
      {"a runtime folder anyone can write to", passage, perms::all, false},
      {"a private runtime folder", passage, perms::owner_all, true},
      {"a private runtime folder in a folder anyone can write to", perms::all, perms::owner_all, false},
      // Others may write there, but not move what is not theirs (as in /tmp).
      {"a private runtime folder in a sticky folder anyone can write to", perms::all | perms::sticky_bit,
       perms::owner_all, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::filesystem::path runtime = root.path() / test.what / "runtime";
    makeFolder(runtime.parent_path(), test.parentMode);
    makeFolder(runtime, test.runtimeMode);
    test::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.string());
    kwin.tell("swap-on-load " + std::to_string(other.uid));
    const std::size_t before = kwin.lines.size();
    test::CapturedLog log;
    const auto source = makeSource(log);
    if (test.used) {
      ASSERT_TRUE(kwin.saw("started")) << log.text();
      EXPECT_EQ(kwinLinesFrom(before),
                (std::vector<std::string>{"unloaded lanternmoss-active-window false", "swap failed",
                                          "loaded lanternmoss-active-window", "started"}));
      EXPECT_EQ(kwin.report(kEditor), "OK");
      EXPECT_TRUE(source->accessibilityTrusted());
      EXPECT_EQ(log.text(), "");
    } else {
      // Refused at once; were it used, KWin would load what is in the folder by then.
      const auto refused = [&] { return log.linesContaining("Could not write the script for KWin: ") == 1; };
      ASSERT_TRUE(kwin.readUntil([&] {
        return refused() || std::find(kwin.lines.begin() + static_cast<std::ptrdiff_t>(before), kwin.lines.end(),
                                      "started") != kwin.lines.end();
      }));
      for (const std::string& line : kwinLinesFrom(before)) EXPECT_NE(line, "read the other user's script");
      EXPECT_TRUE(refused()) << log.text();
      EXPECT_FALSE(source->accessibilityTrusted());
    }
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
