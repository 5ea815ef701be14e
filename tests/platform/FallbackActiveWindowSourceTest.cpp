// Two ways to learn the active window, the second taken while the first has lost the desktop's
// word: which one is observed when, what the observers hear, and what the texts are told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FallbackActiveWindowSource.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeActiveWindowSource.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

ActiveWindow windowOf(const std::string& app, const std::string& title) {
  return ActiveWindow{"x11." + app, app, 0, title, WindowKind::normal};
}

// What the observers heard, one word each: the app of an activation, "lost" or "restored".
std::string heard(const ActiveWindowEvent& event) {
  switch (event.kind) {
    case ActiveWindowEvent::Kind::activated:
      return event.window.appName;
    case ActiveWindowEvent::Kind::lost:
      return "lost";
    case ActiveWindowEvent::Kind::restored:
      return "restored";
  }
  return "?";
}

class FallbackActiveWindow : public ::testing::Test {
 protected:
  void observe() {
    observation = source.observe([this](const ActiveWindowEvent& event) { told.push_back(heard(event)); });
    loop.drain();
  }

  // The road in use is observed, the other is not.
  void expectObserved(bool firstObserved) {
    EXPECT_EQ(first.observerCount(), firstObserved ? 1u : 0u);
    EXPECT_EQ(second.observerCount(), firstObserved ? 0u : 1u);
  }

  test::FakeClock clock{1000};
  test::ManualLoop loop{clock};
  test::CapturedLog log;
  test::FakeActiveWindowSource first;
  test::FakeActiveWindowSource second;
  FallbackActiveWindowSource source{first, &second, loop, log.logger("ActivityWatchers"), {"the list", "the IPC"}};
  Subscription observation;
  std::vector<std::string> told;
};

TEST_F(FallbackActiveWindow, TheSecondServesFromTheFirstsLossUntilItIsLostItselfWithNoLossToldBetween) {
  first.setActiveWindow(windowOf("editor", "notes.txt"));
  second.setActiveWindow(windowOf("editor", "notes.txt"));
  observe();
  expectObserved(true);
  first.activate(windowOf("terminal", "build"));
  EXPECT_EQ(source.activeWindow()->appName, "terminal");

  // The first is lost: let go at once, and the second tells the same windows. The observers
  // hear only that the source is back: the window in front is worth asking for again.
  second.setActiveWindow(windowOf("terminal", "build"));
  first.lose();
  loop.drain();
  expectObserved(false);
  EXPECT_TRUE(source.usesSecond());
  EXPECT_TRUE(source.accessibilityTrusted());
  EXPECT_EQ(source.activeWindow()->appName, "terminal");
  second.activate(windowOf("editor", "notes.txt"));
  EXPECT_EQ(told, (std::vector<std::string>{"terminal", "restored", "editor"}));
  EXPECT_EQ(log.linesContaining("followed through the IPC, since the list cannot be read"), 1u) << log.text();

  // The first comes back meanwhile: the second still serves.
  first.restore(windowOf("editor", "notes.txt"), true);
  EXPECT_TRUE(source.usesSecond());
  EXPECT_EQ(told.size(), 3u);

  // The second is lost: the first serves again, and it tells.
  second.lose();
  loop.drain();
  expectObserved(true);
  EXPECT_FALSE(source.usesSecond());
  EXPECT_EQ(source.activeWindow()->appName, "editor");
  EXPECT_EQ(told.back(), "restored");
  EXPECT_FALSE(source.trustRemedy().stoppedTelling);
}

TEST_F(FallbackActiveWindow, WithNeitherTellingTheLossIsToldOnceAndTheFirstIsWaitedForWhileTheSecondIsTriedAtEachLoss) {
  observe();
  second.setTrusted(false);
  first.lose();
  loop.drain();
  // The second is tried, and given a while to tell; nothing is told meanwhile.
  expectObserved(false);
  EXPECT_TRUE(told.empty());
  loop.advance(FallbackActiveWindowSource::kSecondAnswerSeconds);
  // It could not tell: the first is observed again, to come back when it does.
  expectObserved(true);
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
  EXPECT_TRUE(source.trustRemedy().stoppedTelling);
  EXPECT_EQ(told, (std::vector<std::string>{"lost"}));

  // A first that comes back for an instant and is lost again (a compositor that drops the
  // program at each connection) is a return and a loss each time; the log says so once.
  for (int again = 0; again < 3; ++again) {
    first.restore(windowOf("editor", "notes.txt"), false);
    EXPECT_FALSE(source.trustRemedy().stoppedTelling);
    first.lose();
    loop.drain();
    loop.advance(FallbackActiveWindowSource::kSecondAnswerSeconds);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"lost", "restored", "lost", "restored", "lost", "restored", "lost"}));
  EXPECT_EQ(log.linesContaining("Neither the list nor the IPC tells the active window"), 1u) << log.text();

  // At the next loss the second can tell: it serves.
  second.restore(windowOf("terminal", "build"), false);
  first.restore(windowOf("editor", "notes.txt"), false);
  first.lose();
  loop.drain();
  expectObserved(false);
  EXPECT_EQ(source.activeWindow()->appName, "terminal");
  EXPECT_FALSE(source.trustRemedy().stoppedTelling);
  EXPECT_EQ(told.back(), "restored");
}

// A second that connects without making the main thread wait tells a moment after it is
// observed: it serves, with no loss told between.
TEST_F(FallbackActiveWindow, ASecondThatTellsWithinItsWhileServesWithNoLossTold) {
  first.setActiveWindow(windowOf("editor", "notes.txt"));
  observe();
  second.setTrusted(false);
  first.lose();
  loop.drain();
  loop.advance(FallbackActiveWindowSource::kSecondAnswerSeconds / 2);
  expectObserved(false);
  second.restore(windowOf("editor", "notes.txt"), false);
  EXPECT_TRUE(source.usesSecond());
  EXPECT_TRUE(source.accessibilityTrusted());
  second.activate(windowOf("terminal", "build"));
  // Its while is over: nothing more is decided by it.
  loop.advance(FallbackActiveWindowSource::kSecondAnswerSeconds);
  expectObserved(false);
  EXPECT_EQ(told, (std::vector<std::string>{"restored", "terminal"}));
  EXPECT_FALSE(source.trustRemedy().stoppedTelling);
  EXPECT_EQ(log.linesContaining("followed through the IPC, since the list cannot be read"), 1u) << log.text();
  EXPECT_EQ(log.linesContaining("Neither"), 0u) << log.text();
}

TEST_F(FallbackActiveWindow,
       AFirstThatCannotTellAsTheObservationStartsHandsOverAndTheNextObservationStartsWithItAgain) {
  first.setTrusted(false);
  second.setActiveWindow(windowOf("terminal", "build"));
  observe();
  expectObserved(false);
  EXPECT_EQ(source.activeWindow()->appName, "terminal");
  EXPECT_EQ(told, (std::vector<std::string>{"restored"}));

  observation.cancel();
  EXPECT_EQ(first.observerCount(), 0u);
  EXPECT_EQ(second.observerCount(), 0u);
  first.setTrusted(true);
  first.setActiveWindow(windowOf("editor", "notes.txt"));
  observe();
  expectObserved(true);
  EXPECT_EQ(source.activeWindow()->appName, "editor");
}

TEST(FallbackActiveWindowAlone, WithoutASecondTheFirstsLossIsToldAndTheTextsSayTheDesktopStoppedTelling) {
  test::FakeClock clock{1000};
  test::ManualLoop loop{clock};
  test::CapturedLog log;
  test::FakeActiveWindowSource first;
  first.setTrustRemedy(TrustRemedy{.idleTimeSeen = true});
  FallbackActiveWindowSource source{first, nullptr, loop, log.logger("ActivityWatchers"), {"the list", "the IPC"}};
  std::vector<std::string> told;
  const Subscription observation =
      source.observe([&](const ActiveWindowEvent& event) { told.push_back(heard(event)); });
  EXPECT_FALSE(source.trustRemedy().stoppedTelling);
  first.lose();
  loop.drain();
  EXPECT_EQ(told, (std::vector<std::string>{"lost"}));
  EXPECT_TRUE(source.trustRemedy().stoppedTelling);
  EXPECT_EQ(first.observerCount(), 1u);
  first.restore(windowOf("editor", "notes.txt"), true);
  EXPECT_EQ(told, (std::vector<std::string>{"lost", "editor", "restored"}));
  EXPECT_FALSE(source.trustRemedy().stoppedTelling);
}

}  // namespace
}  // namespace lanternmoss
