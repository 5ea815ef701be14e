#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/gnome/GnomeShellActiveWindowSource.hpp"
#include "platform/gnome/ShellExtensionState.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/platform_gnome/FakeGnomeShell.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

constexpr std::int32_t kOwnProcessID = 31337;
const QString kUUID = QStringLiteral("lanternmoss@velmora.com");

QVariantMap codeWindow(qulonglong id, const QString& title) {
  return {{"id", QVariant::fromValue(id)},
          {"wm_class", "Code"},
          {"wm_class_instance", "code"},
          {"title", title},
          {"pid", 4242}};
}

QVariantMap firefoxWindow(qulonglong id) {
  return {{"id", QVariant::fromValue(id)},
          {"app_id", "firefox-esr.desktop"},
          {"wm_class", "firefox-esr"},
          {"title", "Mozilla Firefox"},
          {"pid", 5151}};
}

// A connection of the test's own on the private bus, closed with the test.
struct Peer {
  Peer(const std::string& address, const QString& connectionName)
      : name(connectionName), bus(QDBusConnection::connectToBus(QString::fromStdString(address), connectionName)) {}
  ~Peer() { QDBusConnection::disconnectFromBus(name); }
  // Once the bus has answered this peer, it has passed on what the peer sent before.
  void settle() {
    bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "GetId"));
  }
  QString name;
  QDBusConnection bus;
};

class ShellOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.own(true);
    shell.setWindow(codeWindow(1, "main.cpp"));
  }

  std::unique_ptr<GnomeShellActiveWindowSource> makeSource(bool observed = true) {
    auto made = std::make_unique<GnomeShellActiveWindowSource>(
        DesktopEntries({}), log.logger("ActivityWatchers"),
        GnomeShellActiveWindowSource::Options{bus.address(), std::vector{extensions.path()}}, kOwnProcessID);
    if (observed) observe(*made);
    return made;
  }

  void observe(GnomeShellActiveWindowSource& made) {
    subscription = made.observeActivation([this](const ActiveWindow& window) { activations.push_back(window); });
    losses = made.observe([this](const ActiveWindowEvent& event) {
      if (event.kind != ActiveWindowEvent::Kind::activated) told.push_back(event.kind);
    });
  }

  bool trustedBecomes(bool trusted) {
    return test::processQtEventsUntil([&] { return source->accessibilityTrusted() == trusted; });
  }

  // Signals of one sender arrive in order: once the last one shows, the ones before it have
  // been taken.
  void sendAndSettle(const QVariantMap& window) {
    shell.activeWindowChanged(window);
    ASSERT_TRUE(test::processQtEventsUntil([&] {
      const auto active = source->activeWindow();
      return active && active->title == window.value("title").toString().toStdString();
    }));
  }

  test::PrivateDBus bus;
  test::FakeGnomeShell shell{bus.address(), "shell"};
  test::TemporaryFolder extensions;
  test::CapturedLog log;
  std::unique_ptr<GnomeShellActiveWindowSource> source;
  Subscription subscription;
  std::vector<ActiveWindow> activations;
  Subscription losses;
  // The losses and returns the observers heard of, in order.
  std::vector<ActiveWindowEvent::Kind> told;
};

TEST_F(ShellOnPrivateBus, TheEnabledExtensionMakesTheSourceTrustedAndItsAnswerTheActiveWindow) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_TRUE(source->accessibilityTrusted());
  const auto active = source->activeWindow();
  EXPECT_EQ(active->bundleID, "com.microsoft.VSCode");
  EXPECT_EQ(active->processID, 4242);
  EXPECT_EQ(active->title, "main.cpp");
  EXPECT_TRUE(activations.size() <= 1);  // the first answer is the window already in front
  EXPECT_EQ(shell.subscriptions(), 1);
}

TEST_F(ShellOnPrivateBus, AnotherWindowIsAnActivationAndATitleChangeOnlyChangesWhatIsAnswered) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  activations.clear();

  sendAndSettle(firefoxWindow(2));
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].bundleID, "org.mozilla.firefox");
  EXPECT_EQ(activations[0].title, "Mozilla Firefox");

  sendAndSettle(codeWindow(1, "main.cpp"));
  sendAndSettle(codeWindow(1, "other.cpp"));
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1].title, "main.cpp");
  EXPECT_EQ(source->activeWindow()->title, "other.cpp");

  // Nothing in front (the overview), then the same window again: an activation.
  shell.activeWindowChanged(QVariantMap{});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !source->activeWindow(); }));
  sendAndSettle(codeWindow(1, "other.cpp"));
  EXPECT_EQ(activations.size(), 3u);
  EXPECT_EQ(log.lines().size(), 1u) << log.text();  // that the extension answers
}

TEST_F(ShellOnPrivateBus, TheFirstAnswersWindowIsToldAsTrustedThoughTheShellAnswersItsOtherQuestionsLate) {
  shell.enableExtension(true);
  // A busy Shell: the extension answers Subscribe before the Shell answers what runs there.
  shell.holdIntrospection();
  source = makeSource(false);
  std::vector<bool> trustedWhenTold;
  subscription = source->observeActivation([&](const ActiveWindow& window) {
    activations.push_back(window);
    trustedWhenTold.push_back(source->accessibilityTrusted());
  });
  losses = source->observe([this](const ActiveWindowEvent& event) {
    if (event.kind != ActiveWindowEvent::Kind::activated) told.push_back(event.kind);
  });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(source->activeWindow()->title, "main.cpp");
  EXPECT_EQ(trustedWhenTold, std::vector<bool>(activations.size(), true));
  EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::restored});

  // The late answer changes nothing: the source was back once.
  shell.releaseIntrospection();
  sendAndSettle(firefoxWindow(2));
  EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::restored});
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

TEST_F(ShellOnPrivateBus, ThisProcesssWindowIsLanternmoss) {
  shell.enableExtension(true);
  shell.setWindow({{"id", QVariant::fromValue(qulonglong{5})},
                   {"wm_class", "lanternmoss"},
                   {"pid", kOwnProcessID},
                   {"title", "Lanternmoss"}});
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_EQ(source->activeWindow()->bundleID, "com.velmora.Lanternmoss");
}

TEST_F(ShellOnPrivateBus, ReportsAreAskedForOnlyWhileObservedAndTheTrustIsKnownWithoutThem) {
  shell.enableExtension(true);
  source = makeSource(false);
  ASSERT_TRUE(trustedBecomes(true));
  EXPECT_EQ(shell.subscriptions(), 0);
  EXPECT_FALSE(source->activeWindow());

  observe(*source);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_EQ(shell.subscribers().size(), 1u);

  // The watcher stops: the extension is told, and what it said is forgotten.
  subscription.cancel();
  losses.cancel();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return shell.subscribers().empty(); }));
  EXPECT_FALSE(source->activeWindow());
  EXPECT_TRUE(source->accessibilityTrusted());

  observe(*source);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_EQ(shell.subscriptions(), 2);
}

TEST_F(ShellOnPrivateBus, ForgedSignalsWrongSignaturesAndUnusableReportsAreIgnored) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  activations.clear();

  // Another program on the bus says another window is in front, to everyone and to the source.
  Peer stranger(bus.address(), "stranger");
  QDBusMessage forged = QDBusMessage::createSignal("/com/velmora/Lanternmoss/ActiveWindow",
                                                   "com.velmora.Lanternmoss.ActiveWindow", "ActiveWindowChanged");
  forged.setArguments({firefoxWindow(66)});
  ASSERT_TRUE(stranger.bus.send(forged));
  QDBusMessage addressed =
      QDBusMessage::createTargetedSignal(*shell.subscribers().begin(), "/com/velmora/Lanternmoss/ActiveWindow",
                                         "com.velmora.Lanternmoss.ActiveWindow", "ActiveWindowChanged");
  addressed.setArguments({firefoxWindow(67)});
  ASSERT_TRUE(stranger.bus.send(addressed));
  stranger.settle();
  // The Shell sends a text instead of a dictionary, a report without a window id (twice), and
  // one with a field of another type.
  shell.activeWindowChanged(QStringLiteral("firefox"));
  shell.activeWindowChanged(QVariantMap{{"title", "no id"}, {"wm_class", "firefox"}});
  shell.activeWindowChanged(QVariantMap{{"title", "no id"}, {"wm_class", "firefox"}});
  shell.activeWindowChanged(QVariantMap{{"id", QVariant::fromValue(qulonglong{68})}, {"title", 7}});
  sendAndSettle(codeWindow(1, "after"));

  EXPECT_TRUE(activations.empty());
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 4u) << log.text();
  EXPECT_NE(lines[1].find("ActiveWindowChanged with arguments of signature 's' instead of 'a{sv}'"), std::string::npos);
  EXPECT_NE(lines[2].find("the field 'id' is missing"), std::string::npos);
  EXPECT_NE(lines[3].find("the field 'title' is not of type 's'"), std::string::npos);
}

TEST_F(ShellOnPrivateBus, WithoutTheExtensionTheSourceIsUntrustedUntilItIsEnabled) {
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("does not answer") == 1; }));
  EXPECT_FALSE(source->accessibilityTrusted());
  EXPECT_FALSE(source->activeWindow());
  EXPECT_NE(log.text().find("lanternmoss@velmora.com"), std::string::npos);

  // Another extension's change asks nothing; ours makes the source ask again.
  shell.extensionStateChanged("other@example.org");
  shell.enableExtension(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(shell.subscriptions(), 1);
  EXPECT_EQ(source->activeWindow()->title, "main.cpp");

  shell.enableExtension(false);
  ASSERT_TRUE(trustedBecomes(false));
  EXPECT_FALSE(source->activeWindow());
  // A source that never answered was never lost; the one disabled after it answered was.
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost}));
}

// Enabled again, the extension's object answered "No such method 'Subscribe'" though it offered
// it: while a session wants the window, the source asks again until the object is whole.
TEST_F(ShellOnPrivateBus, AnExtensionObjectThatAnswersNoSuchMethodIsAskedAgainUntilItIsWhole) {
  shell.enableExtension(true);
  shell.answerNoSuchMethod(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("UnknownMethod") == 1; })) << log.text();
  EXPECT_FALSE(source->accessibilityTrusted());
  EXPECT_FALSE(source->activeWindow());
  const std::size_t reported = log.linesContaining("The GNOME Shell extension reports the active window");

  shell.answerNoSuchMethod(false);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }, 10)) << log.text();
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(source->activeWindow()->title, "main.cpp");
  EXPECT_EQ(shell.subscriptions(), 1);
  EXPECT_EQ(log.linesContaining("The GNOME Shell extension reports the active window"), reported + 1) << log.text();
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().title, "main.cpp");
}

// GNOME Shell 46 and later tell first that the user turned the extension off, its state still
// active, and then turn it off: the reporter already subscribed to is not asked again, as the
// question would meet it going.
TEST_F(ShellOnPrivateBus, AnActiveExtensionTheShellTellsOfAgainIsNotAskedAgain) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  shell.extensionStateChanged(kUUID, 1, false);
  shell.activeWindowChanged(firefoxWindow(2));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.size() == 2; }));
  EXPECT_TRUE(source->accessibilityTrusted());
  // Its Unsubscribe, when the session ends, comes after any question it asked before.
  subscription.cancel();
  losses.cancel();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return shell.subscribers().empty(); }));
  EXPECT_EQ(shell.subscriptions(), 1);
}

// Turned on and at once off again, in the steps of GNOME Shell 46 and later, while the Shell's
// main loop is busy: GLib answers the new object's introspection from its bus thread as the
// question comes, and the Subscribe once the loop gets to it, when the object is gone. Neither is
// the next object's answer: the source says nothing of a fault, is not back for the moment
// between, and takes up the extension when it is turned on again.
TEST_F(ShellOnPrivateBus, AnswersFromAnExtensionObjectTheShellTurnsOffMeanwhileAreNoFaultAndTheNextOneIsTakenUp) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  const auto turnOff = [&](const std::function<void()>& whileDeactivating) {
    shell.extensionStateChanged(kUUID, 1, false);
    shell.extensionStateChanged(kUUID, 7, false);
    whileDeactivating();
    shell.exportReporter(false);
    shell.releaseCalls();
    shell.extensionStateChanged(kUUID, 2, false);
  };
  turnOff([] {});
  ASSERT_TRUE(trustedBecomes(false));

  shell.holdIntrospection();
  shell.holdCalls();
  shell.extensionStateChanged(kUUID, 2, true);
  shell.extensionStateChanged(kUUID, 8, true);
  shell.exportReporter(true);
  shell.extensionStateChanged(kUUID, 1, true);
  // Its introspection and its Subscribe.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return shell.held() == 2; }));
  turnOff([&] { shell.releaseIntrospection(); });

  shell.setWindow(codeWindow(3, "again.cpp"));
  shell.enableExtension(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    const auto active = source->activeWindow();
    return active && active->title == "again.cpp";
  })) << log.text();
  EXPECT_TRUE(source->accessibilityTrusted());
  EXPECT_EQ(log.linesContaining("does not answer"), 0u) << log.text();
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost,
                               ActiveWindowEvent::Kind::restored}));
  EXPECT_EQ(shell.subscriptions(), 2);
}

TEST_F(ShellOnPrivateBus, AShellThatEndsTakesTheTrustAndOneThatStartsIsAskedAgain) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  shell.own(false);
  ASSERT_TRUE(trustedBecomes(false));
  EXPECT_FALSE(source->activeWindow());
  shell.own(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_EQ(shell.subscriptions(), 2);
  EXPECT_EQ(log.linesContaining("GNOME Shell left the session bus"), 1u) << log.text();
  EXPECT_EQ(log.linesContaining("GNOME Shell is on the session bus again"), 1u) << log.text();
  // Restored with the window in front, which is an activation again.
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost,
                               ActiveWindowEvent::Kind::restored}));
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().title, "main.cpp");
}

TEST_F(ShellOnPrivateBus, AnImpostorThatTakesTheShellsNameIsNotBelievedUntilTheExtensionAnswersThere) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  const QString subscriber = *shell.subscribers().begin();
  activations.clear();

  // Another program of the user's takes the name, as the Shell lets it, and reports a window.
  Peer impostor(bus.address(), "impostor");
  ASSERT_TRUE(impostor.bus.interface()
                  ->registerService("org.gnome.Shell", QDBusConnectionInterface::ReplaceExistingService,
                                    QDBusConnectionInterface::DontAllowReplacement)
                  .isValid());
  ASSERT_TRUE(trustedBecomes(false));
  QDBusMessage forged =
      QDBusMessage::createTargetedSignal(subscriber, "/com/velmora/Lanternmoss/ActiveWindow",
                                         "com.velmora.Lanternmoss.ActiveWindow", "ActiveWindowChanged");
  forged.setArguments({firefoxWindow(66)});
  ASSERT_TRUE(impostor.bus.send(forged));
  impostor.settle();
  test::processQtEventsUntil([] { return false; }, 0.2);
  EXPECT_TRUE(activations.empty());
  EXPECT_FALSE(source->activeWindow());
  EXPECT_EQ(log.linesContaining("GNOME Shell's name moved to another connection"), 1u) << log.text();
  // The move is a loss at once, and the impostor restores nothing.
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost}));

  // The impostor goes and the Shell takes its name again: its extension answers there.
  impostor.bus.interface()->unregisterService("org.gnome.Shell");
  shell.own(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->activeWindow().has_value(); }));
  EXPECT_EQ(source->activeWindow()->title, "main.cpp");
}

TEST_F(ShellOnPrivateBus, TheStepTheUserTakesNextFollowsWhatTheShellSaysOfTheExtension) {
  struct Case {
    const char* name;
    QVariantMap info;
    bool installed;
    bool older;
    TrustStep step;
  };
  const QVariantMap none;
  const auto state = [](double value) { return QVariantMap{{"uuid", "lanternmoss@velmora.com"}, {"state", value}}; };
  const std::vector<Case> cases = {
      {"not installed", none, false, false, TrustStep::installShellExtension},
      {"installed since the Shell's login", none, true, false, TrustStep::logInForShellExtension},
      {"read at login, never enabled", state(6), true, false, TrustStep::enableShellExtension},
      {"disabled", state(2), true, false, TrustStep::enableShellExtension},
      {"an older copy runs", state(1), true, true, TrustStep::logInForShellExtension},
      {"out of date", state(4), true, false, TrustStep::shellExtensionOutOfDate},
      {"failed", state(3), true, false, TrustStep::shellExtensionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path metadata = extensions.path() / "lanternmoss@velmora.com" / "metadata.json";
    std::filesystem::remove_all(metadata.parent_path());
    if (c.installed) {
      std::filesystem::create_directories(metadata.parent_path());
      test::writeFileBytes(metadata, "{}");
    }
    shell.enableExtension(c.older);
    shell.offerOlderInterface(c.older);
    shell.setExtensionInfo(c.info);
    source = makeSource(false);
    const TrustRemedy expected{c.step, "43.9"};
    EXPECT_TRUE(test::processQtEventsUntil([&] { return source->trustRemedy() == expected; }))
        << static_cast<int>(source->trustRemedy().step) << " " << source->trustRemedy().shellVersion;
    EXPECT_FALSE(source->accessibilityTrusted());
  }
}

// As the program has it: reports that arrive together are told once they have all arrived.
class ShellOnPrivateBusWithALoop : public ShellOnPrivateBus {
 protected:
  void SetUp() override {
    ShellOnPrivateBus::SetUp();
    source = std::make_unique<GnomeShellActiveWindowSource>(
        loop, DesktopEntries({}), log.logger("ActivityWatchers"),
        GnomeShellActiveWindowSource::Options{bus.address(), std::vector{extensions.path()}}, kOwnProcessID);
    subscription = source->observe([this](const ActiveWindowEvent& event) { events.push_back(event); });
  }

  // The events so far, each an activation's title or the loss or return of the desktop's word.
  std::vector<std::string> heard() const {
    std::vector<std::string> texts;
    for (const ActiveWindowEvent& event : events)
      texts.push_back(event.kind == ActiveWindowEvent::Kind::activated ? event.window.title.value_or("")
                      : event.kind == ActiveWindowEvent::Kind::lost    ? "lost"
                                                                       : "restored");
    return texts;
  }

  QtMainLoop loop;
  std::vector<ActiveWindowEvent> events;
};

TEST_F(ShellOnPrivateBusWithALoop, ABurstOfReportsIsToldOnceItHasArrivedAndInTheOrderTheyCame) {
  shell.enableExtension(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 2; }));
  events.clear();

  // A window that flaps, or a script: a thousand windows in front one after the other, with
  // the overview (no window) between some of them.
  constexpr int kReports = 1000;
  for (int i = 1; i <= kReports; ++i)
    shell.activeWindowChanged(i % 10 == 5 ? QVariantMap{}
                                          : codeWindow(static_cast<qulonglong>(100 + i), QString::number(i)));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !events.empty() && heard().back() == "1000"; }));
  // Told at every report, they would be 900 activations.
  EXPECT_LT(events.size(), static_cast<std::size_t>(kReports / 4));
  int previous = 0;
  for (const std::string& title : heard()) {
    EXPECT_GT(std::stoi(title), previous) << "told out of order";
    previous = std::stoi(title);
  }
}

TEST_F(ShellOnPrivateBusWithALoop, AWindowReportedJustBeforeTheLossOrTheReturnIsToldFirst) {
  shell.enableExtension(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 2; }));
  events.clear();

  // The Shell reports a window and then disables the extension, both before the program looks.
  shell.activeWindowChanged(firefoxWindow(2));
  shell.enableExtension(false);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !events.empty() && heard().back() == "lost"; }));
  // Enabled again, its answer to Subscribe is what tells the source that it answers (the
  // question of its interface waits): the window in front named there is told before the
  // source is back.
  shell.holdIntrospection();
  shell.setWindow(codeWindow(3, "again.cpp"));
  shell.enableExtension(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return heard().back() == "restored"; }));
  EXPECT_EQ(heard(), (std::vector<std::string>{"Mozilla Firefox", "lost", "again.cpp", "restored"}));
  shell.releaseIntrospection();
}

TEST(ShellExtensionState, TheShellsNumbersAndWhatTheyAskOfTheUser) {
  struct Case {
    QVariantMap info;
    std::optional<ShellExtensionState> state;
  };
  const auto state = [](const QVariant& value) { return QVariantMap{{"uuid", "x"}, {"state", value}}; };
  const std::vector<Case> cases = {
      {{}, ShellExtensionState::unknownToShell},
      {state(1.0), ShellExtensionState::active},
      {state(2.0), ShellExtensionState::inactive},
      {state(3.0), ShellExtensionState::failed},
      {state(4.0), ShellExtensionState::outOfDate},
      {state(5.0), ShellExtensionState::changing},
      {state(6.0), ShellExtensionState::inactive},
      {state(7.0), ShellExtensionState::inactive},
      {state(8.0), ShellExtensionState::changing},
      {state(99.0), ShellExtensionState::unknownToShell},
      {state(QStringLiteral("1")), std::nullopt},
      {QVariantMap{{"uuid", "x"}}, std::nullopt},
      // Forged by anyone on the bus: no state the Shell has, taken as any unknown number is.
      {state(-5.0), ShellExtensionState::inactive},
      {state(std::numeric_limits<double>::quiet_NaN()), ShellExtensionState::inactive},
      {state(std::numeric_limits<double>::infinity()), ShellExtensionState::inactive},
      {state(-std::numeric_limits<double>::infinity()), ShellExtensionState::inactive},
      {state(1e300), ShellExtensionState::inactive},
      {state(-1e300), ShellExtensionState::inactive},
      {state(4294967297.0), ShellExtensionState::inactive},
      {state(1.5), ShellExtensionState::inactive},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shellExtensionStateOf(c.info), c.state) << c.info.value("state").toString().toStdString();
  // A Shell that has not answered points at what the files say.
  EXPECT_EQ(shellExtensionStep(std::nullopt, false, false), TrustStep::installShellExtension);
  EXPECT_EQ(shellExtensionStep(std::nullopt, true, false), TrustStep::enableShellExtension);
  EXPECT_EQ(shellExtensionStep(ShellExtensionState::changing, true, false), TrustStep::logInForShellExtension);
}

TEST(ShellMissing, ABusWithoutTheShellGivesAnUntrustedSourceAndOneLogLine) {
  test::PrivateDBus bus;
  test::CapturedLog log;
  GnomeShellActiveWindowSource source(DesktopEntries({}), log.logger("ActivityWatchers"),
                                      GnomeShellActiveWindowSource::Options{bus.address(), std::nullopt});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
  EXPECT_EQ(log.linesContaining("GNOME Shell is not on the session bus"), 1u) << log.text();
}

// The desktop is taken for GNOME's only while the Shell owns its name, whatever else is on the bus.
TEST(ShellProbe, TheShellRunsWhileItOwnsItsNameOnTheBus) {
  test::PrivateDBus bus;
  EXPECT_FALSE(GnomeShellActiveWindowSource::shellRuns(bus.address()));
  // On the bus, its objects exported, but not yet owning the name.
  test::FakeGnomeShell shell{bus.address(), "probed-shell"};
  EXPECT_FALSE(GnomeShellActiveWindowSource::shellRuns(bus.address()));
  shell.own(true);
  EXPECT_TRUE(GnomeShellActiveWindowSource::shellRuns(bus.address()));
  shell.own(false);
  EXPECT_FALSE(GnomeShellActiveWindowSource::shellRuns(bus.address()));
  // A bus that cannot be reached is no Shell.
  EXPECT_FALSE(GnomeShellActiveWindowSource::shellRuns("unix:path=/nonexistent/lanternmoss-bus"));
}

}  // namespace
}  // namespace lanternmoss
