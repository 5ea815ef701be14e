#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/LogindEventSource.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

// A private bus in the system bus's place, with the test's own login manager on it.
class LogindOnPrivateSystemBus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(login1.waitForLineContaining("ready")); }

  // Tells the login manager to act and waits until it has.
  void tell(const std::string& command) {
    login1.writeInput(command + "\n");
    ASSERT_TRUE(login1.waitForLineContaining("sent")) << command;
  }

  // Waits for the login manager's line while the loop runs: the lock's last copy may sit in a
  // D-Bus reply that the loop frees only when it runs.
  bool seenWhileLoopRuns(const std::string& text) {
    bool seen = false;
    return test::processQtEventsUntil([&] {
      seen = seen || login1.waitForLineContaining(text, {}).has_value();
      return seen;
    });
  }

  // Observes and waits until the source has taken its inhibitor and found the session.
  Subscription observeReady(SystemEventSource::Handler handler) {
    Subscription subscription = source.observe(std::move(handler));
    EXPECT_TRUE(login1.waitForLineContaining("inhibitor taken sleep delay"));
    EXPECT_TRUE(login1.waitForLineContaining("session requested c7"));
    return subscription;
  }

  test::ScopedEnvironment sessionID{"XDG_SESSION_ID", "c7"};
  test::PrivateDBus systemBus;
  test::ChildProcess login1{{test::siblingProgram("lm_fake_login1").string(), systemBus.address()}};
  test::CapturedLog log;
  LogindEventSource source{systemBus.address(), log.logger("SystemEvents")};
  std::vector<SystemEvent> events;
};

TEST_F(LogindOnPrivateSystemBus, WillSleepRunsWhileSleepIsHeldOffAndTheInhibitorIsReleasedAfter) {
  std::string heldDuringWillSleep;
  const Subscription observer = observeReady([&](SystemEvent event) {
    events.push_back(event);
    if (event != SystemEvent::willSleep) return;
    login1.writeInput("held\n");
    heldDuringWillSleep = login1.waitForLineContaining("held ").value_or("no answer");
  });

  tell("sleep true");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(heldDuringWillSleep, "held 1");
  ASSERT_TRUE(seenWhileLoopRuns("inhibitor released"));

  tell("sleep false");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::willSleep, SystemEvent::didWake}));
  EXPECT_TRUE(login1.waitForLineContaining("inhibitor taken sleep delay"));  // held again for the next sleep
  EXPECT_EQ(log.text(), "");
}

TEST_F(LogindOnPrivateSystemBus, LockSignalsAndLockedHintGiveOneEventPerChangeAndActiveTellsSwitches) {
  const Subscription observer = observeReady([&](SystemEvent event) { events.push_back(event); });
  for (const char* command : {"lock", "locked-hint true", "unlock", "locked-hint false", "locked-hint true",
                              "active false", "active true", "sleep true"})
    tell(command);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !events.empty() && events.back() == SystemEvent::willSleep; }));
  EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::screenLocked, SystemEvent::screenUnlocked,
                                              SystemEvent::screenLocked, SystemEvent::sessionDidResignActive,
                                              SystemEvent::sessionDidBecomeActive, SystemEvent::willSleep}));
}

TEST_F(LogindOnPrivateSystemBus, AForeignSenderIsIgnoredAndAWrongSignatureLoggedOnce) {
  const Subscription observer = observeReady([&](SystemEvent event) { events.push_back(event); });
  QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(systemBus.address()), "stranger");
  QDBusMessage forged =
      QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
  forged.setArguments({true});
  ASSERT_TRUE(stranger.send(forged));
  tell("bad-sleep");
  tell("sleep false");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<SystemEvent>{SystemEvent::didWake});
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("PrepareForSleep with arguments of signature 's'"), std::string::npos) << lines[0];
  QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(LogindOnPrivateSystemBus, TheLastObserverGoingReleasesTheInhibitor) {
  Subscription observer = observeReady([&](SystemEvent event) { events.push_back(event); });
  observer.cancel();
  // The loop runs meanwhile: the inhibitor may still be on its way to the source.
  EXPECT_TRUE(seenWhileLoopRuns("inhibitor released"));
}

TEST(LogindMissing, ABusWithoutTheLoginManagerGivesLogLinesAndNoEvents) {
  test::PrivateDBus bus;
  test::CapturedLog log;
  LogindEventSource source(bus.address(), log.logger("SystemEvents"));
  const Subscription observer = source.observe([](SystemEvent) { ADD_FAILURE() << "no event expected"; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.lines().size() == 2; }));
  EXPECT_NE(log.text().find("did not let sleep wait"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("did not name this session"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace lanternmoss
