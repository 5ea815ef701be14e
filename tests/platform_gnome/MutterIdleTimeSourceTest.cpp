#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>

#include "platform/gnome/MutterIdleTimeSource.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/platform_gnome/FakeGnomeShell.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

class IdleMonitorOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override { shell.own(true); }

  void start() {
    source = std::make_unique<MutterIdleTimeSource>(bus.address(), log.logger("ActivityWatchers"));
    // Known once the monitor has answered for its watch.
    ASSERT_TRUE(test::processQtEventsUntil([&] { return source->idleSeconds().has_value(); }));
    ASSERT_TRUE(shell.idleWatch().has_value());
  }

  bool userActiveWatchAsked() {
    return test::processQtEventsUntil([&] { return shell.userActiveWatch().has_value(); });
  }

  test::PrivateDBus bus;
  test::FakeGnomeShell shell{bus.address(), "shell"};
  test::CapturedLog log;
  std::unique_ptr<MutterIdleTimeSource> source;
};

TEST_F(IdleMonitorOnPrivateBus, IdleFromTheIdleWatchUntilTheUserActiveWatchFires) {
  start();
  int returns = 0;
  const Subscription observer = source->observeReturn([&] { ++returns; });
  ASSERT_TRUE(observer.active());
  EXPECT_EQ(shell.watches().at(0).interval, MutterIdleTimeSource::kIdleWatchMilliseconds);
  EXPECT_EQ(source->idleSeconds(), 0);

  // The monitor's own count when its idle watch fires.
  shell.setIdleTime(MutterIdleTimeSource::kIdleWatchMilliseconds);
  shell.watchFired(*shell.idleWatch());
  ASSERT_TRUE(userActiveWatchAsked());
  const double idle = source->idleSeconds().value_or(0);
  EXPECT_GE(idle, 1.0);
  // The time goes on counting here, without asking the monitor.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->idleSeconds() > idle; }));

  EXPECT_EQ(returns, 0);
  // The user-active watch is the return, told as it fires.
  shell.watchFired(*shell.userActiveWatch());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->idleSeconds() == 0; }));
  EXPECT_EQ(returns, 1);

  // The next pause asks for the next return.
  shell.watchFired(*shell.idleWatch());
  ASSERT_TRUE(userActiveWatchAsked());
  EXPECT_GE(source->idleSeconds(), 1.0);
  EXPECT_EQ(log.text(), "");
}

// A key pressed after the pause began and before the monitor took the user-active watch fires
// no watch: the monitor's idle time, asked once the watch is in place, says the user is back, or
// idle again since then.
TEST_F(IdleMonitorOnPrivateBus, AReturnBeforeTheUserActiveWatchIsInPlaceIsSeen) {
  struct Case {
    std::uint64_t monitorSays;
    double lowest;
    double highest;
    int returns;
  };
  for (const Case& c : {Case{200, 0, 0, 1}, Case{3'000, 3, 60, 0}}) {
    SCOPED_TRACE(c.monitorSays);
    shell.setIdleTime(0);
    start();
    int returns = 0;
    const Subscription observer = source->observeReturn([&] { ++returns; });
    shell.setIdleTime(c.monitorSays);
    shell.watchFired(*shell.idleWatch());
    ASSERT_TRUE(userActiveWatchAsked());
    ASSERT_TRUE(test::processQtEventsUntil([&] {
      const double idle = source->idleSeconds().value_or(-1);
      return idle >= c.lowest && idle <= c.highest;
    }));
    // No watch fires: the count holds as the monitor said it.
    test::processQtEventsUntil([] { return false; }, 0.3);
    EXPECT_GE(source->idleSeconds().value_or(-1), c.lowest);
    EXPECT_LE(source->idleSeconds().value_or(-1), c.highest);
    // A key pressed meanwhile is the user's return.
    EXPECT_EQ(returns, c.returns);
    source.reset();
    // The next case meets a monitor with no watches.
    shell.own(false);
    shell.own(true);
  }
}

TEST_F(IdleMonitorOnPrivateBus, AUserAlreadyIdleAtTheStartIsIdleForAsLongAsTheMonitorSays) {
  shell.setIdleTime(75'000);
  start();
  ASSERT_TRUE(userActiveWatchAsked());
  EXPECT_GE(source->idleSeconds(), 75.0);
  // The idle watch firing later does not start the count again.
  shell.watchFired(*shell.idleWatch());
  shell.watchFired(999);  // a watch of another program
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source->idleSeconds() >= 75.0; }));
  EXPECT_EQ(shell.watches().size(), 2u);
  EXPECT_GE(source->idleSeconds(), 75.0);
}

TEST_F(IdleMonitorOnPrivateBus, ForgedAndMistypedWatchSignalsAreIgnored) {
  start();
  QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "stranger");
  QDBusMessage forged =
      QDBusMessage::createSignal("/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "WatchFired");
  forged.setArguments({QVariant::fromValue(uint{*shell.idleWatch()})});
  ASSERT_TRUE(stranger.send(forged));
  // Once the bus has answered the stranger, it has passed the forged signal on: the Shell's
  // signals below come after it.
  stranger.call(
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
  QDBusMessage mistyped = forged;
  mistyped.setArguments({QStringLiteral("1")});
  ASSERT_TRUE(shell.connection().send(mistyped));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_EQ(source->idleSeconds(), 0);
  EXPECT_FALSE(shell.userActiveWatch());
  EXPECT_EQ(log.linesContaining("WatchFired with arguments of signature 's' instead of 'u'"), 1u) << log.text();
  QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(IdleMonitorOnPrivateBus, AShellThatStartsAgainGetsNewWatches) {
  start();
  shell.watchFired(*shell.idleWatch());
  ASSERT_TRUE(userActiveWatchAsked());
  shell.own(false);
  // Without the monitor nothing can be told.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !source->idleSeconds(); }));
  shell.own(true);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return shell.idleWatch().has_value(); }));
}

TEST(IdleMonitorMissing, ABusWithoutMutterCannotTellAndSaysSoInOneLogLine) {
  test::PrivateDBus bus;
  test::CapturedLog log;
  MutterIdleTimeSource source(bus.address(), log.logger("ActivityWatchers"));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_EQ(source.idleSeconds(), std::nullopt);
  test::processQtEventsUntil([] { return false; }, 0.2);
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
