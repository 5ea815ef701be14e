#include "platform/gnome/GnomeShellActiveWindowSource.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>
#include <vector>

#include "tests/platform_gnome/FakeGnomeShell.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/PrivateDBus.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

constexpr std::int32_t kOwnProcessID = 31337;

QVariantMap codeWindow(qulonglong id, const QString& title) {
  return {{"id", QVariant::fromValue(id)}, {"wm_class", "Code"}, {"wm_class_instance", "code"}, {"title", title},
          {"pid", 4242}};
}

QVariantMap firefoxWindow(qulonglong id) {
  return {{"id", QVariant::fromValue(id)}, {"app_id", "firefox-esr.desktop"}, {"wm_class", "firefox-esr"},
          {"title", "Mozilla Firefox"}, {"pid", 5151}};
}

class ShellOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.own(true);
    shell.setWindow(codeWindow(1, "main.cpp"));
  }

  std::unique_ptr<GnomeShellActiveWindowSource> makeSource() {
    auto made = std::make_unique<GnomeShellActiveWindowSource>(bus.address(), DesktopEntries({}),
                                                               log.logger("ActivityWatchers"), kOwnProcessID);
    subscription = made->observeActivation([this](const ActiveWindow& window) { activations.push_back(window); });
    losses = made->observe([this](const ActiveWindowEvent& event) {
      if (event.kind != ActiveWindowEvent::Kind::activated) told.push_back(event.kind);
    });
    return made;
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
  ASSERT_TRUE(trustedBecomes(true));
  const auto active = source->activeWindow();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->bundleID, "com.microsoft.VSCode");
  EXPECT_EQ(active->processID, 4242);
  EXPECT_EQ(active->title, "main.cpp");
  EXPECT_TRUE(activations.size() <= 1);  // the first answer is the window already in front
  EXPECT_EQ(source->trustRemedy(), TrustRemedy::enableGnomeShellExtension);
}

TEST_F(ShellOnPrivateBus, AnotherWindowIsAnActivationAndATitleChangeOnlyChangesWhatIsAnswered) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(trustedBecomes(true));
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

TEST_F(ShellOnPrivateBus, ThisProcesssWindowIsLanternmoss) {
  shell.enableExtension(true);
  shell.setWindow({{"id", QVariant::fromValue(qulonglong{5})}, {"wm_class", "lanternmoss"}, {"pid", kOwnProcessID},
                   {"title", "Lanternmoss"}});
  source = makeSource();
  ASSERT_TRUE(trustedBecomes(true));
  EXPECT_EQ(source->activeWindow()->bundleID, "com.velmora.Lanternmoss");
}

TEST_F(ShellOnPrivateBus, ForgedSignalsWrongSignaturesAndUnusableReportsAreIgnored) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(trustedBecomes(true));
  activations.clear();

  // Another program on the bus says another window is in front.
  QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "stranger");
  QDBusMessage forged = QDBusMessage::createSignal("/com/velmora/Lanternmoss/ActiveWindow",
                                                   "com.velmora.Lanternmoss.ActiveWindow", "ActiveWindowChanged");
  forged.setArguments({firefoxWindow(66)});
  ASSERT_TRUE(stranger.send(forged));
  // Once the bus has answered the stranger, it has passed the forged signal on: the Shell's
  // signals below come after it.
  stranger.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                               "GetId"));
  // The Shell sends a text instead of a dictionary, then a report without a window id.
  shell.activeWindowChanged(QStringLiteral("firefox"));
  shell.activeWindowChanged(QVariantMap{{"title", "no id"}, {"wm_class", "firefox"}});
  shell.activeWindowChanged(QVariantMap{{"title", "no id"}, {"wm_class", "firefox"}});
  sendAndSettle(codeWindow(1, "after"));

  EXPECT_TRUE(activations.empty());
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u) << log.text();
  EXPECT_NE(lines[1].find("ActiveWindowChanged with arguments of signature 's' instead of 'a{sv}'"),
            std::string::npos);
  EXPECT_NE(lines[2].find("the field 'id' is missing"), std::string::npos);
  QDBusConnection::disconnectFromBus("stranger");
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
  ASSERT_TRUE(trustedBecomes(true));
  EXPECT_EQ(shell.windowQuestions(), 1);
  EXPECT_EQ(source->activeWindow()->title, "main.cpp");

  shell.enableExtension(false);
  ASSERT_TRUE(trustedBecomes(false));
  EXPECT_FALSE(source->activeWindow());
  // A source that never answered was never lost; the one disabled after it answered was.
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost}));
}

TEST_F(ShellOnPrivateBus, AShellThatEndsTakesTheTrustAndOneThatStartsIsAskedAgain) {
  shell.enableExtension(true);
  source = makeSource();
  ASSERT_TRUE(trustedBecomes(true));
  shell.own(false);
  ASSERT_TRUE(trustedBecomes(false));
  EXPECT_FALSE(source->activeWindow());
  shell.own(true);
  ASSERT_TRUE(trustedBecomes(true));
  EXPECT_EQ(shell.windowQuestions(), 2);
  // Restored with the window in front, which is an activation again.
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::restored, ActiveWindowEvent::Kind::lost,
                               ActiveWindowEvent::Kind::restored}));
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().title, "main.cpp");
}

TEST(ShellMissing, ABusWithoutTheShellGivesAnUntrustedSourceAndOneLogLine) {
  test::PrivateDBus bus;
  test::CapturedLog log;
  GnomeShellActiveWindowSource source(bus.address(), DesktopEntries({}), log.logger("ActivityWatchers"));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
  EXPECT_EQ(log.linesContaining("org.freedesktop.DBus.Error.ServiceUnknown"), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
