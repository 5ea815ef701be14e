// The GNOME sources against a real GNOME Shell, headless, with Lanternmoss's extension
// loaded by it: Wayland windows (foot terminals) take the focus in turn, one changes its
// title, and the keyboard of Mutter's remote-desktop service ends a pause.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <memory>
#include <string>
#include <vector>

#include "platform/gnome/GnomeShellActiveWindowSource.hpp"
#include "platform/gnome/MutterIdleTimeSource.hpp"
#include "support/harness/HeadlessGnomeShell.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/DBusSignalListener.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

const QString kReporterPath = QStringLiteral("/com/velmora/Lanternmoss/ActiveWindow");
const QString kReporterInterface = QStringLiteral("com.velmora.Lanternmoss.ActiveWindow");

class GnomeShellHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::missingPrograms(test::HeadlessGnomeShell::programs())) GTEST_SKIP() << *missing;
  }

  bool frontTitleBecomes(GnomeShellActiveWindowSource& source, const std::string& title) {
    return test::processQtEventsUntil(
        [&] {
          const auto active = source.activeWindow();
          return active && active->title == title;
        },
        60);
  }

  test::TemporaryFolder folder;
  test::CapturedLog log;
};

TEST_F(GnomeShellHeadless, TheExtensionTellsEachWindowInFrontAndItsTitleAndTheIdleMonitorTellsPausesAndReturns) {
  test::HeadlessGnomeShell shell;
  GnomeShellActiveWindowSource source(DesktopEntries({}), log.logger("ActivityWatchers"),
                                      GnomeShellActiveWindowSource::Options{shell.sessionBusAddress(), std::nullopt});
  MutterIdleTimeSource idle(shell.sessionBusAddress(), log.logger("ActivityWatchers"));
  std::vector<ActiveWindow> activations;
  const Subscription observer = source.observeActivation([&](const ActiveWindow& w) { activations.push_back(w); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source.accessibilityTrusted(); }, 60)) << log.text();

  // A new window takes the focus.
  const test::WaylandTerminal editor(shell.compositor(), folder.path(), "code", "notes.txt");
  ASSERT_TRUE(frontTitleBecomes(source, "notes.txt")) << shell.compositor().log();
  const test::WaylandTerminal browser(shell.compositor(), folder.path(), "org.mozilla.firefox", "Docs");
  ASSERT_TRUE(frontTitleBecomes(source, "Docs")) << shell.compositor().log();
  shell.switchWindows();
  ASSERT_TRUE(frontTitleBecomes(source, "notes.txt")) << shell.compositor().log();
  editor.retitle("notes.txt (edited)");
  ASSERT_TRUE(frontTitleBecomes(source, "notes.txt (edited)"));

  ASSERT_EQ(activations.size(), 3u);
  EXPECT_EQ(activations[0].bundleID, "com.microsoft.VSCode");
  EXPECT_EQ(activations[0].processID, editor.pid());
  EXPECT_EQ(activations[1].bundleID, "org.mozilla.firefox");
  EXPECT_EQ(activations[1].title, "Docs");
  EXPECT_EQ(activations[1].processID, browser.pid());
  EXPECT_EQ(activations[2].bundleID, "com.microsoft.VSCode");
  EXPECT_EQ(activations[2].title, "notes.txt");

  // Only the subscribers hear of the windows: another peer of the bus, listening for the signal
  // as any program may, hears nothing of a change, and is refused the window in front.
  test::DBusSignalListener peer(shell.sessionBusAddress(), kReporterPath, kReporterInterface,
                                QStringLiteral("ActiveWindowChanged"));
  editor.retitle("notes.txt (told to one)");
  ASSERT_TRUE(frontTitleBecomes(source, "notes.txt (told to one)"));
  test::processQtEventsUntil([] { return false; }, 0.2);
  EXPECT_TRUE(peer.heard().empty());
  const QDBusMessage refused = peer.connection().call(
      QDBusMessage::createMethodCall("org.gnome.Shell", kReporterPath, kReporterInterface, "GetActiveWindow"));
  EXPECT_EQ(refused.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied")
      << refused.errorMessage().toStdString();

  // No key since the last one: a pause begins after a second, and the next key ends it. The
  // return is heard as it comes: a loaded machine may also take the next pause's start, a second
  // after the key, in the same turn, and the idle time is then never seen at 0.
  int returns = 0;
  const Subscription returned = idle.observeReturn([&] { ++returns; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return idle.idleSeconds() >= 1; }, 60));
  EXPECT_EQ(returns, 0);
  shell.press({test::kKeyShiftLeft});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return returns > 0; }, 60));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(log.linesContaining("Ignored"), 0u) << log.text();

  // Another program of the user's takes the Shell's name, as the Shell lets it, and tells every
  // connection of the bus that another window is in front: it is not believed.
  const std::size_t before = activations.size();
  QDBusConnectionInterface& names = *peer.connection().interface();
  ASSERT_TRUE(names
                  .registerService("org.gnome.Shell", QDBusConnectionInterface::ReplaceExistingService,
                                   QDBusConnectionInterface::DontAllowReplacement)
                  .isValid());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !source.accessibilityTrusted(); }, 60)) << log.text();
  const QVariantMap forged{{"id", QVariant::fromValue(qulonglong{66})}, {"wm_class", "firefox"}, {"title", "forged"}};
  for (const QString& name : names.registeredServiceNames().value()) {
    if (!name.startsWith(':')) continue;
    QDBusMessage report =
        QDBusMessage::createTargetedSignal(name, kReporterPath, kReporterInterface, "ActiveWindowChanged");
    report.setArguments({forged});
    ASSERT_TRUE(peer.connection().send(report));
  }
  test::processQtEventsUntil([] { return false; }, 0.5);
  EXPECT_EQ(activations.size(), before);
  EXPECT_FALSE(source.activeWindow());
  EXPECT_EQ(log.linesContaining("GNOME Shell's name moved to another connection"), 1u) << log.text();
}

// The user turns the extension off and on again, a few times, while a session wants the window:
// each time it is back the source takes it up again, with the window in front.
TEST_F(GnomeShellHeadless, TurnedOffAndOnAgainTheExtensionIsTakenUpAgainEachTime) {
  test::HeadlessGnomeShell shell;
  const test::WaylandTerminal editor(shell.compositor(), folder.path(), "code", "notes.txt");
  GnomeShellActiveWindowSource source(DesktopEntries({}), log.logger("ActivityWatchers"),
                                      GnomeShellActiveWindowSource::Options{shell.sessionBusAddress(), std::nullopt});
  const Subscription observer = source.observeActivation([](const ActiveWindow&) {});
  ASSERT_TRUE(frontTitleBecomes(source, "notes.txt")) << log.text();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const test::ProcessResult off = shell.extensionsTool({"disable", "lanternmoss@velmora.com"});
    ASSERT_EQ(off.exitStatus, 0) << off.output;
    ASSERT_TRUE(test::processQtEventsUntil([&] { return !source.accessibilityTrusted(); }, 60)) << log.text();
    EXPECT_FALSE(source.activeWindow());
    const test::ProcessResult on = shell.extensionsTool({"enable", "lanternmoss@velmora.com"});
    ASSERT_EQ(on.exitStatus, 0) << on.output;
    ASSERT_TRUE(frontTitleBecomes(source, "notes.txt")) << log.text();
    EXPECT_TRUE(source.accessibilityTrusted());
  }
  EXPECT_EQ(log.linesContaining("does not answer"), 0u) << log.text();
}

TEST_F(GnomeShellHeadless, WithoutTheExtensionTheShellLeavesTheSourceUntrusted) {
  test::HeadlessGnomeShell shell({.extension = false});
  GnomeShellActiveWindowSource source(DesktopEntries({}), log.logger("ActivityWatchers"),
                                      GnomeShellActiveWindowSource::Options{shell.sessionBusAddress(), std::nullopt});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("does not answer") == 1; }, 60))
      << log.text();
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
}

}  // namespace
}  // namespace lanternmoss
