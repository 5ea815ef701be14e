// The one place where every desktop's reports of the window in front become activations and
// shaped titles, driven by a scripted desktop.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ActiveWindowTracker.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

// A desktop whose windows are named by letters, driven by a script of commands separated by
// ';':
//   front K   K is in front now (and the tracker is told that the window in front may be another)
//   none      no window is in front (told likewise)
//   title K T K's title becomes T (no change of the window in front)
//   gone K    K closes, so it can no longer be described
//   blind     the desktop cannot be asked which window is in front; `see`: it can again
//   reset K   the tracker takes K as told (`reset` alone: no window)
//   watch / unwatch   an observer comes or goes
//   lost / back       the source loses the desktop's word, or has it again
//   turn      the loop runs what was posted (a tracker without a loop has nothing to run)
// Activations are collected as "K" or "K|title", the loss and the return as "lost" and "restored".
class Desktop {
 public:
  explicit Desktop(bool withLoop)
      : tracker(log.logger("Tracker"), observers,
                {[this] {
                   ++asked;
                   if (!answers) return std::optional<ActiveWindowTracker::Focus>();
                   if (!front) return std::optional<ActiveWindowTracker::Focus>(ActiveWindowTracker::Focus());
                   return std::optional<ActiveWindowTracker::Focus>(WindowKey(*front));
                 },
                 [this](const WindowKey& key) -> std::optional<WindowReport> {
                   ++reads;
                   const std::string& name = std::get<std::string>(key);
                   if (closed.contains(name)) return std::nullopt;
                   WindowReport report;
                   report.window.bundleID = name;
                   if (const auto title = titles.find(name); title != titles.end()) report.window.title = title->second;
                   return report;
                 }},
                withLoop ? &loop : nullptr) {
    watch();
  }

  void watch() {
    subscription = observers.add([this](const ActiveWindowEvent& event) {
      const ActiveWindow& window = event.window;
      if (event.kind != ActiveWindowEvent::Kind::activated) {
        activations.emplace_back(event.kind == ActiveWindowEvent::Kind::lost ? "lost" : "restored");
        return;
      }
      activations.push_back(window.bundleID + (window.title ? "|" + *window.title : ""));
      fromLoopTask.push_back(event.fromLoopTask);
    });
  }

  void run(const std::string& script) {
    std::istringstream commands(script);
    std::string command;
    while (std::getline(commands, command, ';')) {
      std::istringstream words(command);
      std::string verb;
      std::string name;
      if (!(words >> verb)) continue;
      words >> name;
      std::string rest;
      std::getline(words >> std::ws, rest);
      if (verb == "front") {
        front = name;
        tracker.focusChanged();
      } else if (verb == "none") {
        front.reset();
        tracker.focusChanged();
      } else if (verb == "title") {
        titles[name] = rest;
      } else if (verb == "gone") {
        closed.insert(name);
      } else if (verb == "blind" || verb == "see") {
        answers = verb == "see";
      } else if (verb == "reset") {
        tracker.reset(name.empty() ? ActiveWindowTracker::Focus() : ActiveWindowTracker::Focus(name));
      } else if (verb == "lost") {
        tracker.setTrusted(false);
      } else if (verb == "back") {
        tracker.setTrusted(true);
      } else if (verb == "watch") {
        watch();
      } else if (verb == "unwatch") {
        subscription.cancel();
      } else if (verb == "turn") {
        loop.drain();
      } else {
        ADD_FAILURE() << "unknown command " << verb;
      }
    }
    loop.drain();
  }

  test::FakeClock clock;
  test::ManualLoop loop{clock};
  test::CapturedLog log;
  ObserverList<const ActiveWindowEvent&> observers;
  std::optional<std::string> front;
  bool answers = true;
  std::map<std::string, std::string> titles;
  std::set<std::string> closed;
  // How often the desktop was asked which window is in front, and to describe one.
  int asked = 0;
  int reads = 0;
  ActiveWindowTracker tracker;
  Subscription subscription;
  std::vector<std::string> activations;
  // For each activation, whether it was told from the tracker's own task on the loop.
  std::vector<bool> fromLoopTask;
};

TEST(ActiveWindowTracker, AnActivationIsAnotherWindowInFrontThanTheOneLastTold) {
  struct Case {
    std::string name;
    std::string script;
    std::vector<std::string> withLoop;  // changes told after each burst
    std::vector<std::string> atOnce;    // changes told as they come
  };
  const std::vector<Case> cases = {
      {"each switch to another window", "front a; turn; front b; turn; front a", {"a", "b", "a"}, {"a", "b", "a"}},
      {"the window told with its title as it is then",
       "title a notes; front a; turn; title b ~; front b",
       {"a|notes", "b|~"},
       {"a|notes", "b|~"}},
      {"the same window again, or a new title of it, is none",
       "front a; turn; front a; turn; title a renamed; front a",
       {"a"},
       {"a"}},
      {"the same window after no window was is one", "front a; turn; none; turn; front a", {"a", "a"}, {"a", "a"}},
      {"a burst is told by the window in front after it",
       "front a; turn; front b; front c",
       {"a", "c"},
       {"a", "b", "c"}},
      {"a burst that ends where it began tells nothing",
       "front a; turn; front b; none; front a",
       {"a"},
       {"a", "b", "a"}},
      {"a desktop that cannot be asked changes nothing",
       "front a; turn; blind; none; turn; see; front a",
       {"a"},
       {"a"}},
      {"the window in front at the start is no activation", "reset a; front a; turn; front b", {"b"}, {"b"}},
      {"after a loss the window in front is one again, whichever it is",
       "front a; turn; reset; front a",
       {"a", "a"},
       {"a", "a"}},
      {"a window gone before it is described is told to nobody, but is the one last told",
       "front a; turn; gone b; front b; turn; front b; turn; front a",
       {"a", "a"},
       {"a", "a"}},
      {"changes nobody observes are not told later",
       "unwatch; front a; turn; watch; front a; turn; front b",
       {"b"},
       {"b"}},
  };
  for (const Case& c : cases) {
    for (const bool withLoop : {true, false}) {
      SCOPED_TRACE(c.name + (withLoop ? " (with a loop)" : " (at once)"));
      Desktop desktop(withLoop);
      desktop.run(c.script);
      EXPECT_EQ(desktop.activations, withLoop ? c.withLoop : c.atOnce);
      EXPECT_EQ(desktop.log.text(), "");
    }
  }
}

// A source tells the tracker only what it saw; the observers hear it in the order it happened:
// a window reported before a loss or a return is told first, with its title trusted.
TEST(ActiveWindowTracker, TheLossAndReturnOfTheDesktopsWordAreToldAfterTheWindowReportedBeforeThem) {
  struct Case {
    std::string name;
    std::string script;
    std::vector<std::string> told;  // the same with a loop and at once
  };
  const std::vector<Case> cases = {
      {"a window reported just before a loss", "front a; turn; title b draft; front b; lost", {"a", "b|draft", "lost"}},
      {"nothing is told while the word is lost", "front a; turn; lost; front b; turn; none; turn", {"a", "lost"}},
      {"the window the return brings is told before it", "lost; front a; back", {"lost", "a", "restored"}},
      {"the window from before the loss is news once back",
       "front a; turn; lost; back; front a",
       {"a", "lost", "restored", "a"}},
      {"a return with nothing new is the return alone", "front a; turn; lost; back", {"a", "lost", "restored"}},
      {"the same word again tells nothing",
       "back; front a; turn; lost; lost; front b; back; back",
       {"a", "lost", "b", "restored"}},
  };
  for (const Case& c : cases) {
    for (const bool withLoop : {true, false}) {
      SCOPED_TRACE(c.name + (withLoop ? " (with a loop)" : " (at once)"));
      Desktop desktop(withLoop);
      desktop.run(c.script);
      EXPECT_EQ(desktop.activations, c.told);
    }
  }

  // Without the desktop's word the window in front is unknown, whatever the desktop answers.
  Desktop desktop(true);
  desktop.run("front a; turn; lost");
  EXPECT_FALSE(desktop.tracker.trusted());
  EXPECT_FALSE(desktop.tracker.activeWindow());
  desktop.run("back");
  EXPECT_TRUE(desktop.tracker.trusted());
  // Only a change of the word counts as one.
  EXPECT_FALSE(desktop.tracker.setTrusted(true));
  EXPECT_TRUE(desktop.tracker.setTrusted(false));
  EXPECT_FALSE(desktop.tracker.setTrusted(false));
  EXPECT_TRUE(desktop.tracker.setTrusted(true));
  ASSERT_TRUE(desktop.tracker.activeWindow());
  EXPECT_EQ(desktop.tracker.activeWindow()->bundleID, "a");
}

// Told from the tracker's own task, an activation needs no further turn of the loop; told from
// inside the source's event (at once, or before a loss or a return) it does.
TEST(ActiveWindowTracker, AnActivationSaysWhetherItIsToldFromTheTrackersOwnTask) {
  Desktop withLoop(true);
  withLoop.run("front a; turn; front b; lost; back; front c; turn");
  EXPECT_EQ(withLoop.activations, (std::vector<std::string>{"a", "b", "lost", "restored", "c"}));
  EXPECT_EQ(withLoop.fromLoopTask, (std::vector<bool>{true, false, true}));

  Desktop atOnce(false);
  atOnce.run("front a; front b");
  EXPECT_EQ(atOnce.fromLoopTask, (std::vector<bool>{false, false}));
}

TEST(ActiveWindowTracker, AWindowIsReadOnceABurstOnlyWhileObservedAndNoTaskOutlivesTheTracker) {
  auto desktop = std::make_unique<Desktop>(true);
  desktop->run("front a; front b; front c; front b");
  EXPECT_EQ(desktop->asked, 1);
  EXPECT_EQ(desktop->reads, 1);
  desktop->run("unwatch; front a; turn; front c");
  EXPECT_EQ(desktop->reads, 1);
  // Asked directly, the window in front is read each time.
  EXPECT_EQ(desktop->tracker.activeWindow()->bundleID, "c");
  EXPECT_EQ(desktop->reads, 2);

  // A delivery still on the loop when the tracker goes finds nothing.
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  ObserverList<const ActiveWindowEvent&> observers;
  int asked = 0;
  auto tracker = std::make_unique<ActiveWindowTracker>(
      desktop->log.logger("Tracker"), observers,
      ActiveWindowTracker::Desktop{[&] {
                                     ++asked;
                                     return std::optional<ActiveWindowTracker::Focus>(WindowKey(std::uint64_t{1}));
                                   },
                                   [](const WindowKey&) { return std::optional<WindowReport>(WindowReport{}); }},
      &loop);
  tracker->focusChanged();
  tracker.reset();
  loop.drain();
  EXPECT_EQ(asked, 0);
}

TEST(ActiveWindowTracker, TitlesAreCutAndRepairedWithOneLogLinePerWindowAndProblem) {
  const std::string cutLine = "A window title longer than 4096 bytes was cut";
  const std::string repairLine = "A window title that was not valid UTF-8 was repaired";
  const std::string full(kMaximumWindowTitleBytes, 'a');
  const std::string allButOne(kMaximumWindowTitleBytes - 1, 'a');
  struct Case {
    std::string name;
    std::optional<std::string> raw;
    TitleEncoding encoding;
    bool cutBefore;
    std::optional<std::string> title;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"an ordinary title", "Résumé – draft", TitleEncoding::utf8, false, "Résumé – draft", {}},
      {"blanks stay as given", "  two  blanks ", TitleEncoding::utf8, false, "  two  blanks ", {}},
      {"each run of control characters becomes one blank",
       std::string("tab\there\r\nnul\0end\x1B\x7F\x01", 20) + "line\u2028next\u0085end",
       TitleEncoding::utf8,
       false,
       "tab here nul end line next end",
       {}},
      {"escape sequences show nothing",
       "\x1B]0;\x1B[1;31mred\x1B[0m plain\x1B(B",
       TitleEncoding::utf8,
       false,
       "0;red plain",
       {}},
      {"compound text's switches between Latin-1 and ASCII",
       "caf\x1B-A\xE9\x1B(B au lait",
       TitleEncoding::latin1UnlessUtf8,
       false,
       "café au lait",
       {}},
      {"C1 controls in Latin-1",
       "a\x85\x9B"
       "b",
       TitleEncoding::latin1UnlessUtf8,
       false,
       "a b",
       {}},
      {"no title", std::nullopt, TitleEncoding::utf8, false, std::nullopt, {}},
      {"an empty title is none", "", TitleEncoding::utf8, true, std::nullopt, {}},
      {"exactly the bound", full, TitleEncoding::utf8, false, full, {}},
      {"one byte more", full + "b", TitleEncoding::utf8, false, full, {cutLine}},
      {"a character across the bound goes whole",
       allButOne + "é tail",
       TitleEncoding::utf8,
       false,
       allButOne,
       {cutLine}},
      {"the desktop gave only the first bytes", "partial", TitleEncoding::utf8, true, "partial", {cutLine}},
      {"not UTF-8", "caf\xE9 \xFF", TitleEncoding::utf8, false, "caf\xEF\xBF\xBD \xEF\xBF\xBD", {repairLine}},
      {"cut, then repaired",
       allButOne + "\xFF\xFF",
       TitleEncoding::utf8,
       false,
       allButOne + "\xEF\xBF\xBD",
       {cutLine, repairLine}},
      {"Latin-1", "Caf\xE9", TitleEncoding::latin1UnlessUtf8, false, "Café", {}},
      {"UTF-8 where Latin-1 may be", "Café", TitleEncoding::latin1UnlessUtf8, false, "Café", {}},
      // "é°°" in Latin-1 is one valid UTF-8 character: only the byte after the bound shows that
      // the title is not UTF-8.
      {"Latin-1 decided on the whole title, then cut",
       std::string(kMaximumWindowTitleBytes - 4, 'a') + " \xE9\xB0\xB0\xB0",
       TitleEncoding::latin1UnlessUtf8,
       false,
       std::string(kMaximumWindowTitleBytes - 4, 'a') + " é°°",
       {cutLine}},
      {"a Latin-1 cut splits no character",
       allButOne + "\xE9\xE9",
       TitleEncoding::latin1UnlessUtf8,
       false,
       allButOne + "é",
       {cutLine}},
      {"UTF-8 handed over cut inside its last character",
       std::string(kMaximumWindowTitleBytes - 1, 'a') + "\xC3",
       TitleEncoding::latin1UnlessUtf8,
       true,
       std::string(kMaximumWindowTitleBytes - 1, 'a') + "\xEF\xBF\xBD",
       {cutLine, repairLine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CapturedLog log;
    ObserverList<const ActiveWindowEvent&> observers;
    ActiveWindowTracker tracker(log.logger("Tracker"), observers, {});
    WindowReport report;
    report.window = ActiveWindow{"org.example.Editor", "Editor", 42, c.raw, WindowKind::dock};
    report.titleEncoding = c.encoding;
    report.titleCutBefore = c.cutBefore;
    ActiveWindow expected = report.window;
    expected.title = c.title;
    // Shaped as each sample shapes it: the problem is told once for the window, and again
    // for another window.
    EXPECT_EQ(tracker.shape(WindowKey(std::uint64_t{7}), report), expected);
    EXPECT_EQ(tracker.shape(WindowKey(std::uint64_t{7}), report), expected);
    EXPECT_EQ(log.lines().size(), c.log.size()) << log.text();
    EXPECT_EQ(tracker.shape(WindowKey(std::string("7")), report), expected);
    std::vector<std::string> messages;
    for (const test::LogEntry& entry : log.entries()) messages.push_back(entry.message);
    std::vector<std::string> twice = c.log;
    twice.insert(twice.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(messages, twice);
  }
}

TEST(ActiveWindowTracker, WhatWasLoggedIsRememberedForBoundedlyManyWindows) {
  test::CapturedLog log;
  ObserverList<const ActiveWindowEvent&> observers;
  ActiveWindowTracker tracker(log.logger("Tracker"), observers, {});
  tracker.logOnce(std::uint64_t{0}, "The active window closed before it could be read");
  tracker.logOnce(std::uint64_t{0}, "The active window closed before it could be read");
  tracker.logOnce(std::uint64_t{0}, "Another problem");
  EXPECT_EQ(log.lines().size(), 2u);
  // Windows come and go all day: the memory of them is forgotten in time, not kept forever.
  for (std::uint64_t window = 1; window <= 1000; ++window) tracker.logOnce(window, "Another problem");
  tracker.logOnce(std::uint64_t{0}, "Another problem");
  EXPECT_EQ(log.lines().size(), 1003u);
}

}  // namespace
}  // namespace lanternmoss
