#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Watchers/SleepWatcher.hpp"
#include "tests/support/FakeSystemEventSource.hpp"

namespace lanternmoss {
namespace {

class SleepWatcherWithFakeSources : public ::testing::Test {
 protected:
  SleepWatcher::Callbacks recording() {
    return {.onWillSleep = [this] { calls.push_back("will sleep"); },
            .onDidWake = [this] { calls.push_back("did wake"); },
            .onScreenDidBecomeInactive = [this] { calls.push_back("screen inactive"); },
            .onScreenDidBecomeActive = [this] { calls.push_back("screen active"); }};
  }

  test::FakeSystemEventSource login;
  test::FakeSystemEventSource screenSaver;
  std::vector<std::string> calls;
  std::unique_ptr<SleepWatcher> watcher =
      std::make_unique<SleepWatcher>(recording(), std::vector<SystemEventSource*>{&login, &screenSaver});
};

TEST_F(SleepWatcherWithFakeSources, EachOfTheTenChangesCallsExactlyItsOneCallback) {
  const std::vector<std::pair<SystemEvent, std::string>> cases = {
      {SystemEvent::willSleep, "will sleep"},
      {SystemEvent::didWake, "did wake"},
      {SystemEvent::sessionDidResignActive, "screen inactive"},
      {SystemEvent::sessionDidBecomeActive, "screen active"},
      {SystemEvent::screensDidSleep, "screen inactive"},
      {SystemEvent::screensDidWake, "screen active"},
      {SystemEvent::screenLocked, "screen inactive"},
      {SystemEvent::screenUnlocked, "screen active"},
      {SystemEvent::screensaverDidStart, "screen inactive"},
      {SystemEvent::screensaverDidStop, "screen active"},
  };
  watcher->start();
  for (const auto& [event, expected] : cases) {
    SCOPED_TRACE(expected);
    calls.clear();
    login.send(event);
    EXPECT_EQ(calls, std::vector<std::string>{expected});
  }
}

TEST_F(SleepWatcherWithFakeSources, ObservesEverySourceOnceFromStartAndMergesNothing) {
  login.send(SystemEvent::screenLocked);
  EXPECT_TRUE(calls.empty());  // nothing observed before start

  watcher->start();
  watcher->start();
  EXPECT_EQ(login.observerCount(), 1u);
  EXPECT_EQ(screenSaver.observerCount(), 1u);

  login.send(SystemEvent::screenLocked);
  screenSaver.send(SystemEvent::screensaverDidStart);
  login.send(SystemEvent::screensDidSleep);
  EXPECT_EQ(calls, (std::vector<std::string>{"screen inactive", "screen inactive", "screen inactive"}));
}

TEST_F(SleepWatcherWithFakeSources, AReleasedWatcherHearsNothingAndMissingCallbacksAreSkipped) {
  watcher->start();
  watcher.reset();
  EXPECT_EQ(login.observerCount(), 0u);
  login.send(SystemEvent::willSleep);
  EXPECT_TRUE(calls.empty());

  SleepWatcher::Callbacks onlySleep;
  onlySleep.onWillSleep = [this] { calls.push_back("will sleep"); };
  SleepWatcher partial(onlySleep, {&login});
  partial.start();
  login.send(SystemEvent::didWake);
  login.send(SystemEvent::willSleep);
  EXPECT_EQ(calls, std::vector<std::string>{"will sleep"});
}

}  // namespace
}  // namespace lanternmoss
