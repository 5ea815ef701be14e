#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "platform/x11/X11ActiveWindowSource.hpp"
#include "platform/x11/X11IdleTimeSource.hpp"
#include "tests/platform_x11/X11DesktopTestSupport.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

class X11ActiveWindowSourceOnOpenbox : public test::XDesktopWithOpenbox {
 protected:
  X11ActiveWindowSource& source() {
    if (!source_)
      source_ = std::make_unique<X11ActiveWindowSource>(*connection, DesktopEntries({applications.path()}),
                                                        log.logger("X11"));
    return *source_;
  }

  // Activates the window and waits until the source sees it in front.
  std::optional<ActiveWindow> activate(const test::TestWindow& window, std::int32_t expectedPid) {
    xdotool({"windowactivate", "--sync", window.id()});
    std::optional<ActiveWindow> active;
    test::processQtEventsUntil([&] {
      active = source().activeWindow();
      return active && active->processID == expectedPid;
    });
    return active;
  }

  // Everything the display said up to now has been handled: a round trip brings in its
  // events, and the loop hands them out.
  void settle() {
    source();
    std::free(xcb_get_input_focus_reply(connection->get(), xcb_get_input_focus(connection->get()), nullptr));
    connection->afterReplies();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  }

  // The window in front as the source answers once the display's news has been handled.
  std::optional<ActiveWindow> settledActiveWindow() {
    settle();
    return source().activeWindow();
  }

  std::unique_ptr<X11ActiveWindowSource> source_;
};

TEST_F(X11ActiveWindowSourceOnOpenbox, NamesTheApplicationProcessTitleAndKindOfTheActiveWindow) {
  test::writeFileBytes(applications.path() / "chromium.desktop",
                       "[Desktop Entry]\nType=Application\nName=Chromium Web Browser\nExec=chromium\n");
  test::writeFileBytes(applications.path() / "org.example.Notes.desktop",
                       "[Desktop Entry]\nType=Application\nName=Example\\sNotes\nStartupWMClass=notes-app\n");
  const std::int32_t ownPid = ::getpid();
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::int32_t pid;  // 0: the test client's own process, found through X-Resource
    ActiveWindow expected;
  };
  const std::vector<Case> cases = {
      {"a browser from the table, named by its desktop file",
       {"--instance", "chromium", "--class", "Chromium", "--title", "Docs – Chromium", "--pid", "4242"},
       4242,
       {"com.google.Chrome", "Chromium Web Browser", 4242, "Docs – Chromium", WindowKind::normal}},
      {"an application found by its StartupWMClass",
       {"--instance", "notes", "--class", "notes-app", "--title", "Groceries", "--pid", "4243"},
       4243,
       {"x11.notes-app", "Example Notes", 4243, "Groceries", WindowKind::normal}},
      {"an unknown application",
       {"--instance", "tool", "--class", "Weird Tool", "--title", "  padded  ", "--pid", "4244"},
       4244,
       {"x11.weird tool", "Weird Tool", 4244, "  padded  ", WindowKind::normal}},
      {"no _NET_WM_PID and a Latin-1 WM_NAME only",
       {"--class", "Legacy", "--legacy-title-only", "--title-hex", "436166e9", "--no-pid"},
       0,
       {"x11.legacy", "Legacy", 0, "Café", WindowKind::normal}},
      {"a dock",
       {"--class", "Panel", "--type", "dock", "--pid", "4245"},
       4245,
       {"x11.panel", "Panel", 4245, "Test window", WindowKind::dock}},
      {"this very process",
       {"--class", "Whatever", "--pid", std::to_string(ownPid)},
       ownPid,
       {std::string(kOwnApplicationBundleID), "Lanternmoss", ownPid, "Test window", WindowKind::normal}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TestWindow window(display, c.options);
    ActiveWindow expected = c.expected;
    if (c.pid == 0) expected.processID = window.pid();
    EXPECT_EQ(activate(window, expected.processID), expected);
  }
  EXPECT_EQ(log.text(), "");
}

TEST_F(X11ActiveWindowSourceOnOpenbox, OneActivationForEachSwitchAndNoneForTheWindowAlreadyInFront) {
  const test::TestWindow first(display, {"--class", "First", "--pid", "501"});
  const test::TestWindow second(display, {"--class", "Second", "--pid", "502"});
  const test::TestWindow third(display, {"--class", "Third", "--pid", "503"});
  activate(second, 502);
  std::vector<std::string> activations;
  const Subscription observer =
      source().observeActivation([&](const ActiveWindow& w) { activations.push_back(w.bundleID); });

  // Openbox passes through "no window" on every switch; each switch is still one
  // activation, and activating the window in front is none. Each step waits for its
  // activation, so a spurious one would show in the list before the next.
  const auto switchTo = [&](const test::TestWindow& window, std::size_t expectedCount) {
    xdotool({"windowactivate", "--sync", window.id()});
    ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.size() >= expectedCount; }))
        << ::testing::PrintToString(activations);
  };
  switchTo(first, 1);
  xdotool({"windowactivate", "--sync", first.id()});
  settle();
  switchTo(second, 2);
  switchTo(third, 3);
  EXPECT_EQ(activations, (std::vector<std::string>{"x11.first", "x11.second", "x11.third"}));
}

// What is read of the window in front is kept between questions; every change the display
// makes to it, or to which window is in front, is in the next answer.
TEST_F(X11ActiveWindowSourceOnOpenbox, EveryAnswerHasTheLatestTitleClassAndWindowInFront) {
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "draft", "--pid", "601"});
  const test::TestWindow viewer(display, {"--class", "Viewer", "--title", "photo", "--pid", "602"});
  ASSERT_TRUE(activate(editor, 601));
  struct Step {
    std::string name;
    std::vector<std::string> xdotool;
    std::string bundleID;
    std::string title;
  };
  const std::vector<Step> steps = {
      {"the window in front retitled", {"set_window", "--name", "draft 2", editor.id()}, "x11.editor", "draft 2"},
      {"retitled again at once", {"set_window", "--name", "draft 3", editor.id()}, "x11.editor", "draft 3"},
      {"its class changed", {"set_window", "--class", "Writer", editor.id()}, "x11.writer", "draft 3"},
      {"a window behind retitled", {"set_window", "--name", "photo 2", viewer.id()}, "x11.writer", "draft 3"},
      {"the other window in front", {"windowactivate", "--sync", viewer.id()}, "x11.viewer", "photo 2"},
      {"the first retitled while behind", {"set_window", "--name", "draft 4", editor.id()}, "x11.viewer", "photo 2"},
      {"the first in front again", {"windowactivate", "--sync", editor.id()}, "x11.writer", "draft 4"},
      {"asked again with nothing changed", {}, "x11.writer", "draft 4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.xdotool.empty()) xdotool(step.xdotool);
    std::optional<ActiveWindow> active;
    EXPECT_TRUE(test::processQtEventsUntil([&] {
      active = settledActiveWindow();
      return active && active->bundleID == step.bundleID && active->title == step.title;
    })) << (active ? active->bundleID + " " + active->title.value_or("") : "none");
  }
  EXPECT_EQ(log.text(), "");
}

TEST_F(X11ActiveWindowSourceOnOpenbox, BadTitlesAreCutOrRepairedWithOneLogLineWithoutTheTitle) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string expectedTitle;
    std::string expectedLog;
  };
  const std::vector<Case> cases = {
      {"invalid UTF-8",
       {"--title-hex", "5365637265742041ff42", "--pid", "601"},
       "Secret A\xEF\xBF\xBD"
       "B",
       "was not valid UTF-8"},
      {"one and a half megabytes",
       {"--title-bytes", "1500000", "--pid", "602"},
       std::string(4096, 'x'),
       "longer than 4096"},
      {"cut inside a character",
       {"--title-hex", std::string(4094 * 2, '4') + "e282ac" + "41", "--pid", "603"},
       std::string(4094, 'D'),
       "longer than 4096"},
      // "é°°" and "Ã©" in Latin-1 are valid UTF-8 characters: only the last bytes, past those
      // read at first, show that the title is Latin-1.
      {"a long Latin-1 WM_NAME",
       {"--legacy-title-only", "--title-hex", std::string(4092 * 2, '4') + "20e9b0b0" + "c3a9c3a9c3a9c3a9" + "e941",
        "--pid", "604"},
       std::string(4092, 'D') + " é°°",
       "longer than 4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CapturedLog caseLog;
    const test::TestWindow window(display, c.options);
    // In front before the case's source first looks: until the window manager has moved on, the
    // last case's window, gone, may still be named in front, and reading it is a line of its own.
    xdotool({"windowactivate", "--sync", window.id()});
    source_ = std::make_unique<X11ActiveWindowSource>(*connection, DesktopEntries({}), caseLog.logger("X11"));
    const auto active = activate(window, std::stoi(c.options.back()));
    ASSERT_TRUE(active && active->title);
    EXPECT_EQ(*active->title, c.expectedTitle);
    source().activeWindow();  // read again, as every sample does: no second line
    const auto lines = caseLog.lines();
    ASSERT_EQ(lines.size(), 1u) << caseLog.text();
    EXPECT_NE(lines[0].find(c.expectedLog), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("Secret"), std::string::npos) << lines[0];
  }
}

TEST_F(X11ActiveWindowSourceOnOpenbox, AWindowGoneBeforeItIsReadIsNoActivationAndOneLogLine) {
  const test::TestWindow window(display, {"--class", "Present", "--pid", "701"});
  activate(window, 701);
  std::vector<std::string> activations;
  const Subscription observer =
      source().observeActivation([&](const ActiveWindow& w) { activations.push_back(w.bundleID); });

  // As if the window closed between the desktop's event and the read.
  setRootWindowProperty("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 0x3fffff0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_FALSE(source().activeWindow());
  EXPECT_TRUE(activations.empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("closed before it could be read"), std::string::npos);
}

// Without a window manager nobody keeps the active window: the observers hear that the source
// is lost, and restored once one runs again.
TEST_F(X11ActiveWindowSourceOnOpenbox, TrustFollowsTheWindowManager) {
  ASSERT_TRUE(source().accessibilityTrusted());
  std::vector<ActiveWindowEvent::Kind> told;
  const Subscription observer = source().observe([&](const ActiveWindowEvent& event) {
    if (event.kind != ActiveWindowEvent::Kind::activated) told.push_back(event.kind);
  });
  manager.stop();
  EXPECT_TRUE(test::processQtEventsUntil([&] { return !source().accessibilityTrusted(); }));
  EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::lost});

  const test::OpenboxSession again(display);
  EXPECT_TRUE(test::processQtEventsUntil([&] { return source().accessibilityTrusted(); }));
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent::Kind::lost, ActiveWindowEvent::Kind::restored}));
}

// The root's _NET_ACTIVE_WINDOW outlives the window manager that set it. While none runs, the
// window it names is not the active window, whatever it does or whoever writes the property;
// once one is back, the window in front is told again.
TEST_F(X11ActiveWindowSourceOnOpenbox, NothingTheGoneWindowManagerLeftBehindIsBelieved) {
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "notes.txt", "--pid", "901"});
  ASSERT_TRUE(activate(editor, 901));
  std::vector<ActiveWindowEvent> told;
  const Subscription observer = source().observe([&](const ActiveWindowEvent& event) { told.push_back(event); });

  manager.stop();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !source().accessibilityTrusted(); }));
  EXPECT_FALSE(source().activeWindow());
  // The editor retitles itself, and a client names it on the root: nothing is told of it.
  xdotool({"set_window", "--name", "notes.txt *", editor.id()});
  setRootWindowProperty("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, static_cast<std::uint32_t>(std::stoul(editor.id())));
  settle();
  EXPECT_FALSE(source().activeWindow());
  EXPECT_EQ(told, (std::vector{ActiveWindowEvent{ActiveWindowEvent::Kind::lost, {}}}));

  const test::OpenboxSession again(display);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source().accessibilityTrusted(); }));
  xdotool({"windowactivate", "--sync", editor.id()});
  std::optional<ActiveWindow> active;
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    active = source().activeWindow();
    return active.has_value();
  }));
  EXPECT_EQ(active->processID, 901);
  EXPECT_EQ(active->title, "notes.txt *");
  // The same window as before the loss is news again.
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    return std::any_of(told.begin(), told.end(),
                       [](const ActiveWindowEvent& event) { return event.kind == ActiveWindowEvent::Kind::activated; });
  }));
  EXPECT_EQ(told.at(1).kind, ActiveWindowEvent::Kind::restored);
}

TEST_F(X11ActiveWindowSourceOnOpenbox, ADisplayThatDiesLeavesEverythingUnknownWithOneLogLine) {
  const test::TestWindow window(display, {"--class", "Present", "--pid", "801"});
  activate(window, 801);
  ASSERT_TRUE(source().accessibilityTrusted());
  std::vector<ActiveWindowEvent::Kind> told;
  const Subscription observer = source().observe([&](const ActiveWindowEvent& event) { told.push_back(event.kind); });

  display.kill();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !connection->connected(); }));
  EXPECT_FALSE(source().accessibilityTrusted());
  EXPECT_FALSE(source().activeWindow());
  EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::lost});
  bool loopRuns = false;
  loop.after(0, [&] { loopRuns = true; });
  EXPECT_TRUE(test::processQtEventsUntil([&] { return loopRuns; }));
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("closed the connection"), std::string::npos);
}

class X11ActiveWindowSourceWithoutWindowManager : public test::XDisplayOnly {};

// As little of a window manager as the source believes, made by the test: a check window that
// names itself, and _NET_ACTIVE_WINDOW announced.
class HandMadeWindowManager {
 public:
  explicit HandMadeWindowManager(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("cannot open the display " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    check_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    set(check_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, check_);
    set(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, check_);
    set(root_, "_NET_SUPPORTED", XCB_ATOM_ATOM, atom("_NET_ACTIVE_WINDOW"));
    sync();
  }
  HandMadeWindowManager(const HandMadeWindowManager&) = delete;
  HandMadeWindowManager& operator=(const HandMadeWindowManager&) = delete;
  ~HandMadeWindowManager() { xcb_disconnect(connection_); }

  // Names the window active, as a window manager does when it gives it the focus.
  void activate(xcb_window_t window) {
    set(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, window);
    sync();
  }

  // Names the window active and quits, in one go: whoever watches hears both together.
  void activateAndQuit(xcb_window_t window) {
    set(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, window);
    xcb_destroy_window(connection_, check_);
    sync();
  }

 private:
  xcb_atom_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }
  void set(xcb_window_t window, const std::string& property, xcb_atom_t type, std::uint32_t value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32, 1, &value);
  }
  // The server has taken everything sent.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t check_ = XCB_WINDOW_NONE;
};

// The window manager names a window and quits before the program looks: the window was in
// front, trusted, until the loss, and is told before it.
TEST_F(X11ActiveWindowSourceWithoutWindowManager, AWindowNamedJustBeforeTheWindowManagerQuitsIsToldBeforeTheLoss) {
  HandMadeWindowManager manager(display.name());
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "notes.txt", "--pid", "901"});
  X11ActiveWindowSource source(*connection, DesktopEntries({}), log.logger("X11"));
  ASSERT_TRUE(source.accessibilityTrusted());
  std::vector<std::string> told;
  const Subscription observer = source.observe([&](const ActiveWindowEvent& event) {
    told.push_back(event.kind == ActiveWindowEvent::Kind::activated
                       ? event.window.bundleID + "|" + event.window.title.value_or("-")
                   : event.kind == ActiveWindowEvent::Kind::lost ? "lost"
                                                                 : "restored");
  });

  manager.activateAndQuit(static_cast<xcb_window_t>(std::stoul(editor.id())));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !source.accessibilityTrusted(); }));
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(told, (std::vector<std::string>{"x11.editor|notes.txt", "lost"}));
  EXPECT_FALSE(source.activeWindow());
}

// At start-up without a window manager, the root's _NET_ACTIVE_WINDOW is what the last one left
// behind: the window it names is not taken for the one in front, so a window manager that comes
// and names that very window tells an activation of it.
TEST_F(X11ActiveWindowSourceWithoutWindowManager, ALeftoverActiveWindowAtStartUpIsNotTakenForTheWindowInFront) {
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "notes.txt", "--pid", "901"});
  const auto editorID = static_cast<xcb_window_t>(std::stoul(editor.id()));
  setRootWindowProperty("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, editorID);
  X11ActiveWindowSource source(*connection, DesktopEntries({}), log.logger("X11"));
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
  std::vector<std::string> told;
  const Subscription observer = source.observe([&](const ActiveWindowEvent& event) {
    told.push_back(event.kind == ActiveWindowEvent::Kind::activated
                       ? event.window.bundleID + "|" + event.window.title.value_or("-")
                   : event.kind == ActiveWindowEvent::Kind::lost ? "lost"
                                                                 : "restored");
  });

  HandMadeWindowManager manager(display.name());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return source.accessibilityTrusted(); }));
  manager.activate(editorID);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return told.size() >= 2; })) << ::testing::PrintToString(told);
  EXPECT_EQ(told, (std::vector<std::string>{"restored", "x11.editor|notes.txt"}));
  ASSERT_TRUE(source.activeWindow());
  EXPECT_EQ(source.activeWindow()->processID, 901);
}

TEST_F(X11ActiveWindowSourceWithoutWindowManager, NothingIsTrustedWhileNoWindowManagerRuns) {
  const X11ActiveWindowSource source(*connection, DesktopEntries({}), log.logger("X11"));
  EXPECT_TRUE(connection->connected());
  EXPECT_FALSE(const_cast<X11ActiveWindowSource&>(source).accessibilityTrusted());
  EXPECT_EQ(log.text(), "");
}

TEST(X11SourcesWithoutDisplay, NothingIsKnownAndOneLineSaysWhy) {
  test::CapturedLog log;
  QtDescriptorWatch watch;
  QtMainLoop loop;
  XcbConnection connection(watch, loop, log.logger("X11"), std::string("not a display"));
  X11ActiveWindowSource source(connection, DesktopEntries({}), log.logger("X11"));
  X11IdleTimeSource idle(connection);
  EXPECT_FALSE(connection.connected());
  EXPECT_FALSE(source.accessibilityTrusted());
  EXPECT_FALSE(source.activeWindow());
  EXPECT_EQ(idle.idleSeconds(), std::nullopt);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("No X display"), std::string::npos);
}

}  // namespace
}  // namespace lanternmoss
