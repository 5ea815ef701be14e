// The toplevel list's state machine, driven event by event as a compositor sends them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "platform/wayland/ToplevelActivity.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

// Runs a script of compositor events, one command per line:
//   new H | app H ID | title H TEXT | on H | off H | done H | close H | gone | back | turn
// H is a small number standing for a handle; "gone" and "back" withdraw and offer the list
// again; "turn" lets the main loop run what is posted. The app ids reported as activations
// are collected, and "lost" and "restored" where the observers hear of those.
class Script {
 public:
  Script() {
    activity.setOffered(true);
    subscription_ = activity.observe([this](const ActiveWindowEvent& event) {
      if (event.kind == ActiveWindowEvent::Kind::lost) activations.emplace_back("lost");
      if (event.kind == ActiveWindowEvent::Kind::restored) activations.emplace_back("restored");
      const ActiveWindow& window = event.window;
      if (event.kind == ActiveWindowEvent::Kind::activated)
        activations.push_back(window.appName + (window.title ? "|" + *window.title : ""));
    });
  }

  void run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line, ';')) {
      std::istringstream words(line);
      std::string command;
      if (!(words >> command)) continue;
      if (command == "turn") {
        loop.drain();
        continue;
      }
      if (command == "gone" || command == "back") {
        activity.setOffered(command == "back");
        continue;
      }
      ToplevelActivity::Handle handle = 0;
      words >> handle;
      std::string rest;
      std::getline(words >> std::ws, rest);
      if (command == "new") activity.added(handle);
      if (command == "app") activity.appIDChanged(handle, rest);
      if (command == "title") activity.titleChanged(handle, rest);
      if (command == "on" || command == "off") activity.stateChanged(handle, command == "on");
      if (command == "done") activity.done(handle);
      if (command == "close") activity.closed(handle);
    }
    loop.drain();
  }

  // The app name of the active window and its title, as the activations are written.
  std::string active() {
    const auto window = activity.activeWindow();
    if (!window) return "none";
    return window->appName + (window->title ? "|" + *window->title : "");
  }

  test::FakeClock clock;
  test::ManualLoop loop{clock};
  test::CapturedLog log;
  ToplevelActivity activity{loop, DesktopEntries({}), log.logger("Wayland")};
  std::vector<std::string> activations;

 private:
  Subscription subscription_;
};

// Two windows opened as compositors open them: announced, described, completed.
constexpr const char* kEditorAndTerminal =
    "new 1; app 1 editor; title 1 notes; off 1; done 1;"
    "new 2; app 2 terminal; title 2 ~; off 2; done 2;";

TEST(ToplevelActivity, ActivationsFollowTheActivatedStateAcrossToplevels) {
  struct Case {
    std::string name;
    std::string script;
    std::vector<std::string> activations;
    std::string active;
  };
  const std::vector<Case> cases = {
      {"a toplevel that opens activated is an activation",
       "new 1; app 1 editor; title 1 notes; on 1; done 1",
       {"editor|notes"},
       "editor|notes"},
      {"nothing takes effect before done", "new 1; app 1 editor; title 1 notes; on 1; turn", {}, "none"},
      {"the new one activated before the old one lets go (wlroots' order)",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; on 2; done 2; off 1; done 1",
       {"editor|notes", "terminal|~"},
       "terminal|~"},
      {"the old one lets go before the new one is activated",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; off 1; done 1; on 2; done 2",
       {"editor|notes", "terminal|~"},
       "terminal|~"},
      {"a title change that resends the activated state is no activation",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; title 1 notes*; on 1; done 1",
       {"editor|notes"},
       "editor|notes*"},
      {"an app id change is seen by the next sample, not as an activation",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; app 1 writer; done 1",
       {"editor|notes"},
       "writer|notes"},
      {"only the window in front after a burst counts",
       std::string(kEditorAndTerminal) +
           "on 1; done 1; turn; on 2; done 2; off 1; done 1; on 1; done 1; off 2; done 2; on 2; done 2; off 1; done 1",
       {"editor|notes", "terminal|~"},
       "terminal|~"},
      {"a burst that ends on the window already reported reports nothing",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; on 2; done 2; off 1; done 1; on 1; done 1; off 2; done 2",
       {"editor|notes"},
       "editor|notes"},
      {"the same window in front again after nothing was is reported again",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; off 1; done 1; turn; on 1; done 1",
       {"editor|notes", "editor|notes"},
       "editor|notes"},
      {"closing the window in front leaves none in front",
       std::string(kEditorAndTerminal) + "on 2; done 2; turn; close 2",
       {"terminal|~"},
       "none"},
      {"closing another window changes nothing in front",
       std::string(kEditorAndTerminal) + "on 2; done 2; turn; close 1",
       {"terminal|~"},
       "terminal|~"},
      {"a window closed before its first done was never there",
       "new 1; app 1 editor; on 1; close 1; done 1",
       {},
       "none"},
      {"events of a toplevel never announced or already closed are ignored",
       std::string(kEditorAndTerminal) + "close 1; on 1; done 1; title 7 x; on 7; done 7",
       {},
       "none"},
      {"a new toplevel at a closed one's address is another window",
       "new 1; app 1 editor; on 1; done 1; turn; close 1; new 1; app 1 viewer; on 1; done 1",
       {"editor", "viewer"},
       "viewer"},
      {"a withdrawn list forgets every toplevel and ignores events until offered again",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; gone; new 3; app 3 ghost; on 3; done 3; turn; back;"
                                         "new 4; app 4 viewer; on 4; done 4",
       {"editor|notes", "lost", "restored", "viewer"},
       "viewer"},
      {"a window that came just before the list was withdrawn is told before the loss",
       std::string(kEditorAndTerminal) + "on 1; done 1; turn; on 2; done 2; off 1; done 1; gone",
       {"editor|notes", "terminal|~", "lost"},
       "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.run(c.script);
    EXPECT_EQ(script.activations, c.activations);
    EXPECT_EQ(script.active(), c.active);
  }
}

TEST(ToplevelActivity, IsTrustedOnlyWhileTheCompositorOffersTheList) {
  Script script;
  EXPECT_TRUE(script.activity.accessibilityTrusted());
  script.run("new 1; app 1 editor; on 1; done 1; turn; gone; gone");
  EXPECT_FALSE(script.activity.accessibilityTrusted());
  EXPECT_EQ(script.active(), "none");
  script.run("back; back");
  EXPECT_TRUE(script.activity.accessibilityTrusted());
  // The observers are told once each way.
  EXPECT_EQ(script.activations, (std::vector<std::string>{"editor", "lost", "restored"}));
}

TEST(ToplevelActivity, NoActivationReachesAnObserverThatLeftOrASourceThatIsGone) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::CapturedLog log;
  std::vector<std::string> seen;
  auto activity = std::make_unique<ToplevelActivity>(loop, DesktopEntries({}), log.logger("Wayland"));
  activity->setOffered(true);
  Subscription subscription = activity->observeActivation([&](const ActiveWindow& w) { seen.push_back(w.appName); });
  activity->added(1);
  activity->appIDChanged(1, "editor");
  activity->stateChanged(1, true);
  activity->done(1);
  subscription.cancel();
  loop.drain();
  activity->added(2);
  activity->appIDChanged(2, "viewer");
  activity->stateChanged(2, true);
  activity->done(2);
  activity.reset();  // the delivery task is still on the loop
  loop.drain();
  EXPECT_TRUE(seen.empty());
}

// A list that is listened to only while observed, as the wlroots one is: it brings the
// toplevels there are when the first observer comes, and forgets them when the last one goes.
TEST(ToplevelActivity, WhatTheListBringsForTheFirstObserverIsWhereItStartsAndNoActivation) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::CapturedLog log;
  ToplevelActivity activity(loop, DesktopEntries({}), log.logger("Wayland"));
  activity.setOffered(true);
  std::vector<std::string> calls;
  const Subscription list = activity.whileObserved([&](bool observed) {
    calls.push_back(observed ? "listen" : "stop");
    if (!observed) return activity.stoppedListening();
    // The compositor's first answer: every toplevel as it is, the editor in front.
    activity.added(1);
    activity.appIDChanged(1, "editor");
    activity.stateChanged(1, true);
    activity.done(1);
    activity.added(2);
    activity.appIDChanged(2, "viewer");
    activity.done(2);
  });
  const auto active = [&] { return activity.activeWindow() ? activity.activeWindow()->appName : "none"; };
  EXPECT_TRUE(calls.empty());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> told;
    Subscription first = activity.observe([&](const ActiveWindowEvent& event) {
      told.push_back(event.kind == ActiveWindowEvent::Kind::activated ? event.window.appName : "other event");
    });
    EXPECT_EQ(active(), "editor");
    Subscription second = activity.observeActivation([](const ActiveWindow&) {});
    loop.drain();
    EXPECT_TRUE(told.empty());
    // Later changes are activations as ever.
    activity.stateChanged(2, true);
    activity.done(2);
    activity.stateChanged(1, false);
    activity.done(1);
    loop.drain();
    EXPECT_EQ(told, std::vector<std::string>{"viewer"});

    first.cancel();
    EXPECT_EQ(calls.back(), "listen");
    second.cancel();
    EXPECT_EQ(calls.back(), "stop");
    // Nobody listens: nothing is known, and that is no loss of the compositor's word.
    EXPECT_EQ(active(), "none");
    EXPECT_TRUE(activity.accessibilityTrusted());
    loop.drain();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"listen", "stop", "listen", "stop"}));

  // A handler that comes while observed is told so at once, and never again once it has gone.
  Subscription observer = activity.observeActivation([](const ActiveWindow&) {});
  std::vector<bool> late;
  Subscription lateHandler = activity.whileObserved([&](bool observed) { late.push_back(observed); });
  EXPECT_EQ(late, std::vector<bool>{true});
  lateHandler.cancel();
  observer.cancel();
  EXPECT_EQ(late, std::vector<bool>{true});
  EXPECT_EQ(calls.back(), "stop");
}

TEST(ToplevelActivity, NamesTheApplicationFromTheAppIDAsADesktopIDAndKnowsItsOwnWindows) {
  test::TemporaryFolder applications;
  test::writeFileBytes(applications.path() / "org.example.Notes.desktop",
                       "[Desktop Entry]\nType=Application\nName=Example Notes\nExec=notes\n");
  test::writeFileBytes(applications.path() / "chromium.desktop",
                       "[Desktop Entry]\nType=Application\nName=Chromium Web Browser\nExec=chromium\n");
  test::writeFileBytes(applications.path() / "footclient.desktop",
                       "[Desktop Entry]\nType=Application\nName=Foot Client\nExec=footclient\n"
                       "StartupWMClass=foot\n");
  struct Case {
    std::string appID;
    std::string bundleID;
    std::string appName;
  };
  const std::vector<Case> cases = {
      {"org.example.Notes", "x11.org.example.notes", "Example Notes"},
      {"chromium", "com.google.Chrome", "Chromium Web Browser"},
      {"firefox", "org.mozilla.firefox", "firefox"},
      // An entry whose StartupWMClass names the app id, as for the X11 class.
      {"foot", "x11.foot", "Foot Client"},
      {"Some Tool", "x11.some tool", "Some Tool"},
      {"lanternmoss", std::string(kOwnApplicationBundleID), "Lanternmoss"},
      // This program under Xwayland, listed by its X class.
      {"Lanternmoss", std::string(kOwnApplicationBundleID), "Lanternmoss"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appID);
    test::FakeClock clock;
    test::ManualLoop loop(clock);
    test::CapturedLog log;
    ToplevelActivity activity(loop, DesktopEntries({applications.path()}), log.logger("Wayland"));
    activity.setOffered(true);
    activity.added(1);
    activity.appIDChanged(1, c.appID);
    activity.stateChanged(1, true);
    activity.done(1);
    const auto window = activity.activeWindow();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->bundleID, c.bundleID);
    EXPECT_EQ(window->appName, c.appName);
    EXPECT_EQ(window->processID, 0);
    EXPECT_EQ(window->kind, WindowKind::normal);
  }
}

TEST(ToplevelActivity, TitlesAreBoundedAndRepairedWithOneLogLineThatNeverHoldsThem) {
  const std::string longTitle = std::string(kMaximumWindowTitleBytes - 1, 'a') + "é tail";
  struct Case {
    std::string name;
    std::optional<std::string> title;  // none: the compositor sends no title
    std::optional<std::string> expected;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"an ordinary title", "Résumé – draft", "Résumé – draft", {}},
      {"no title at all", std::nullopt, std::nullopt, {}},
      {"an empty title", "", std::nullopt, {}},
      {"a title cut before a character that does not fit",
       longTitle,
       std::string(kMaximumWindowTitleBytes - 1, 'a'),
       {"A window title longer than 4096 bytes was cut"}},
      {"a title that is not UTF-8",
       std::string("caf\xE9 \xFF"),
       "caf\xEF\xBF\xBD \xEF\xBF\xBD",
       {"A window title that was not valid UTF-8 was repaired"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeClock clock;
    test::ManualLoop loop(clock);
    test::CapturedLog log;
    ToplevelActivity activity(loop, DesktopEntries({}), log.logger("Wayland"));
    activity.setOffered(true);
    activity.added(1);
    activity.appIDChanged(1, "editor");
    if (c.title) activity.titleChanged(1, *c.title);
    activity.stateChanged(1, true);
    activity.done(1);
    // Asked twice: the problem is told once.
    EXPECT_EQ(activity.activeWindow()->title, c.expected);
    EXPECT_EQ(activity.activeWindow()->title, c.expected);
    std::vector<std::string> messages;
    for (const test::LogEntry& entry : log.entries()) messages.push_back(entry.message);
    EXPECT_EQ(messages, c.log);
  }
}

}  // namespace
}  // namespace lanternmoss
