// sway's IPC as the program reads it: the frames, the windows in its answers, the socket found
// without $SWAYSOCK, and the active window told through it, against a peer on a socket pair
// that answers what a test makes it answer.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/SwayIpcToplevels.hpp"
#include "platform/wayland/SwayIpcWindow.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeSwayIpcPeer.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

// ---- fixtures ------------------------------------------------------------------------------

Json windowNode(std::int64_t id, const std::string& appID, const std::string& title, bool focused) {
  return Json{{"id", id},           {"type", "con"},   {"shell", "xdg_shell"}, {"app_id", appID},       {"name", title},
              {"focused", focused}, {"visible", true}, {"window", nullptr},    {"nodes", Json::array()}};
}

std::string treeOf(const std::vector<Json>& windows) {
  Json workspace{{"id", 3},          {"type", "workspace"}, {"name", "1"},
                 {"focused", false}, {"nodes", windows},    {"floating_nodes", Json::array()}};
  Json output{{"id", 2}, {"type", "output"}, {"name", "HEADLESS-1"}, {"focused", false}, {"nodes", {workspace}}};
  return writeJson(Json{{"id", 1}, {"type", "root"}, {"name", "root"}, {"focused", false}, {"nodes", {output}}});
}

std::string eventOf(const std::string& change, const Json& container) {
  return writeJson(Json{{"change", change}, {"container", container}});
}

// ---- frames --------------------------------------------------------------------------------

TEST(SwayIpcFrameReader, CutsFramesArrivingInPiecesOfAnySizeAndStopsAtAHeaderThatIsNotSways) {
  const std::string stream = swayIpcFrame(SwayIpcType::getTree, R"({"id":1})") +
                             swayIpcFrame(SwayIpcType::windowEvent, "") +
                             swayIpcFrame(SwayIpcType::subscribe, R"({"success":true})");
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{13}, stream.size()}) {
    SCOPED_TRACE(piece);
    SwayIpcFrameReader reader;
    std::vector<SwayIpcFrame> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.append(std::string_view(stream).substr(at, piece)));
      while (auto frame = reader.next()) frames.push_back(*frame);
    }
    EXPECT_EQ(frames, (std::vector<SwayIpcFrame>{{4, R"({"id":1})"}, {0x80000003u, ""}, {2, R"({"success":true})"}}));
    EXPECT_EQ(reader.held(), 0u);
  }
}

TEST(SwayIpcFrameReader, AStreamIsAtFaultAsSoonAsItsHeaderShowsIt) {
  std::string tooLong = "i3-ipc";
  const std::uint32_t header[2] = {SwayIpcFrameReader::kLongestPayload + 1, 4};
  tooLong.append(reinterpret_cast<const char*>(header), sizeof header);
  const struct {
    const char* name;
    std::string stream;
    SwayIpcFrameReader::Fault fault;
  } cases[] = {
      {"another magic", "i3-ipX", SwayIpcFrameReader::Fault::notSways},
      {"its first byte", "X", SwayIpcFrameReader::Fault::notSways},
      {"after a whole frame", swayIpcFrame(SwayIpcType::getTree, "{}") + "HTTP/1.1",
       SwayIpcFrameReader::Fault::notSways},
      {"a payload longer than sway's, before any of it", tooLong, SwayIpcFrameReader::Fault::tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwayIpcFrameReader reader;
    reader.append(c.stream);
    while (reader.next()) {
    }
    EXPECT_EQ(reader.fault(), c.fault);
    EXPECT_EQ(reader.held(), 0u);
    EXPECT_FALSE(reader.append(swayIpcFrame(SwayIpcType::getTree, "{}")));
    EXPECT_FALSE(reader.next());
  }
}

// ---- the windows in an answer -----------------------------------------------------------------

TEST(SwayIpcWindow, ReadsEveryWindowOfATreeWithAnXWindowsClassAsItsAppID) {
  Json xWindow = windowNode(12, "", "Terminal", true);
  xWindow["shell"] = "xwayland";
  xWindow["app_id"] = nullptr;
  xWindow["window_properties"] = {{"class", "XTerm"}, {"instance", "xterm"}};
  Json untitled = windowNode(13, "foot", "", false);
  untitled["name"] = nullptr;
  Json split{{"id", 11}, {"type", "con"}, {"name", nullptr}, {"focused", false}, {"nodes", {xWindow}}};
  const Json tree = SwayIpcWindow::parsePayload(treeOf({split, untitled}));
  EXPECT_EQ(SwayIpcWindow::inTree(tree),
            (std::vector<SwayIpcWindow>{{12, "XTerm", "Terminal", true}, {13, "foot", "", false}}));
}

// Each field is read as the type it must be: anything else fails the read (and never ends the
// program or reads a number that does not fit).
TEST(SwayIpcWindow, AFieldOfAnotherTypeFailsTheWholeRead) {
  const struct {
    const char* field;
    Json value;
  } cases[] = {
      {"id", "7"},
      {"id", nullptr},
      {"id", 1e300},
      {"id", 2.5},
      {"id", -1e300},
      {"focused", "yes"},
      {"focused", 1},
      {"focused", nullptr},
      {"name", 42},
      {"app_id", Json::array({1})},
      {"window_properties", "XTerm"},
      {"shell", 3},
      {"nodes", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + writeJson(c.value));
    Json window = windowNode(7, "foot", "build", true);
    window[c.field] = c.value;
    EXPECT_THROW(SwayIpcWindow::inTree(SwayIpcWindow::parsePayload(treeOf({window}))), JsonError);
    if (std::string(c.field) != "nodes") {
      EXPECT_THROW(SwayIpcWindowEvent::read(SwayIpcWindow::parsePayload(eventOf("focus", window))), JsonError);
    }
  }
  EXPECT_THROW(SwayIpcWindowEvent::read(Json{{"change", 1}}), JsonError);
  EXPECT_THROW(SwayIpcWindowEvent::read(Json::array()), JsonError);
  // A window without a shell is a split or a workspace: no window, and nothing of it read.
  EXPECT_EQ(SwayIpcWindowEvent::read(Json{{"change", "focus"}, {"container", {{"id", "workspace"}}}}),
            (SwayIpcWindowEvent{"focus", std::nullopt}));
}

TEST(SwayIpcWindow, TellsWhetherAnXWindowIsShown) {
  Json shown = windowNode(5, "", "Lanternmoss", false);
  shown["window"] = 4194307;
  Json hidden = windowNode(6, "", "Other", false);
  hidden["window"] = 4194400;
  hidden["visible"] = false;
  const Json tree = SwayIpcWindow::parsePayload(treeOf({shown, hidden}));
  EXPECT_EQ(SwayIpcWindow::xWindowVisible(tree, 4194307), true);
  EXPECT_EQ(SwayIpcWindow::xWindowVisible(tree, 4194400), false);
  EXPECT_EQ(SwayIpcWindow::xWindowVisible(tree, 99), std::nullopt);
  hidden["visible"] = "no";
  EXPECT_THROW(SwayIpcWindow::xWindowVisible(SwayIpcWindow::parsePayload(treeOf({hidden})), 4194400), JsonError);
  hidden["window"] = 1e300;
  EXPECT_THROW(SwayIpcWindow::xWindowVisible(SwayIpcWindow::parsePayload(treeOf({hidden})), 4194400), JsonError);
}

// ---- the socket found without $SWAYSOCK -------------------------------------------------------

class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) {
    descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor_, 4) != 0)
      throw std::runtime_error("cannot listen on " + path);
  }
  ~ListeningSocket() { ::close(descriptor_); }

 private:
  int descriptor_ = -1;
};

TEST(SwayIpcAddress, IsSwaySockElseTheSocketNamedAfterTheWaylandPeerAndTakenOnlyFromIt) {
  const test::TemporaryFolder folder;
  int wayland[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wayland), 0);
  const std::string named =
      folder.path().string() + "/sway-ipc." + std::to_string(::getuid()) + "." + std::to_string(::getpid()) + ".sock";

  EXPECT_EQ(SwayIpcAddress::find(std::string("/run/sway.sock"), wayland[0], folder.path().string()),
            (SwayIpcAddress{"/run/sway.sock", std::nullopt}));
  // No socket of that name: none (another wlroots compositor).
  EXPECT_EQ(SwayIpcAddress::find(std::nullopt, wayland[0], folder.path().string()), std::nullopt);
  EXPECT_EQ(SwayIpcAddress::find(std::nullopt, -1, folder.path().string()), std::nullopt);

  const ListeningSocket listening(named);
  const auto found = SwayIpcAddress::find(std::nullopt, wayland[0], folder.path().string());
  ASSERT_EQ(found, (SwayIpcAddress{named, ::getpid()}));
  std::string why;
  const int reached = SwayIpcClient::connectTo(*found, why);
  EXPECT_GE(reached, 0) << why;
  ::close(reached);
  // The same name listened on by another process than the compositor's is refused.
  EXPECT_EQ(SwayIpcClient::connectTo(SwayIpcAddress{named, ::getpid() + 1}, why), -1);
  EXPECT_EQ(why, "is not the compositor's (another process listens on it)");
  ::close(wayland[0]);
  ::close(wayland[1]);
}

// ---- the active window through the IPC -------------------------------------------------------

class SwayIpcToplevelsWithAPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ipc = std::make_unique<SwayIpcToplevels>(SwayIpcClient::Connector([this](std::string& why) {
                                               ++attempts;
                                               if (refuse) {
                                                 why = "cannot be reached (refused)";
                                                 return -1;
                                               }
                                               peers.push_back(std::make_unique<test::FakeSwayIpcPeer>());
                                               return peers.back()->programEnd;
                                             }),
                                             loop, watch, activity, log.logger("Wayland"));
    observed = activity.observeActivation([this](const ActiveWindow& window) {
      activations.push_back(window.appName + "|" + window.title.value_or("-"));
    });
  }

  test::FakeSwayIpcPeer& peer() { return *peers.back(); }
  void turn() {
    for (auto& each : peers)
      if (each) each->flush();
    watch.serve();
    loop.drain();
  }
  // Turns until the peer has nothing left to send and the program nothing left to read.
  void turnUntilQuiet(int limit = 1000) {
    for (int i = 0; i < limit && (peer().unsent() > 0 || readable()); ++i) turn();
  }
  bool readable() const {
    pollfd poll{peers.back()->programEnd, POLLIN, 0};
    return ::poll(&poll, 1, 0) > 0;
  }
  // The peer answers the subscription and the tree asked for since it connected.
  void answerStart(const std::vector<Json>& windows) {
    ASSERT_EQ(peer().requestsOf(SwayIpcType::subscribe), 1u);
    ASSERT_EQ(peer().requestsOf(SwayIpcType::getTree), 1u);
    peer().send(SwayIpcType::subscribe, R"({"success":true})");
    peer().send(SwayIpcType::getTree, treeOf(windows));
    turn();
  }
  std::string active() {
    const auto window = activity.activeWindow();
    return window ? window->appName + "|" + window->title.value_or("-") : "none";
  }

  test::FakeClock clock;
  test::ManualLoop loop{clock};
  test::TurnedDescriptorWatch watch;
  test::CapturedLog log;
  ToplevelActivity activity{loop, DesktopEntries({}), log.logger("Wayland")};
  std::vector<std::unique_ptr<test::FakeSwayIpcPeer>> peers;
  int attempts = 0;
  bool refuse = false;
  std::unique_ptr<SwayIpcToplevels> ipc;
  Subscription observed;
  std::vector<std::string> activations;
};

TEST_F(SwayIpcToplevelsWithAPeer, AMessageWithAFieldOfAnotherTypeIsLeftOutWithOneLineAndTheNextIsTaken) {
  ASSERT_TRUE(ipc->connected());
  EXPECT_FALSE(activity.accessibilityTrusted());
  answerStart({windowNode(1, "foot", "build", true), windowNode(2, "org.example.Editor", "notes.txt", false)});
  ASSERT_TRUE(activity.accessibilityTrusted());
  ASSERT_EQ(active(), "foot|build");

  const struct {
    const char* field;
    Json value;
  } hostile[] = {{"id", "2"}, {"id", nullptr}, {"id", 1e300}, {"focused", "true"}, {"name", Json::object()}};
  std::size_t lines = 0;
  for (const auto& c : hostile) {
    SCOPED_TRACE(c.field);
    Json window = windowNode(2, "org.example.Editor", "notes.txt", true);
    window[c.field] = c.value;
    peer().send(SwayIpcType::windowEvent, eventOf("focus", window));
    turn();
    EXPECT_EQ(log.linesContaining("sway's IPC sent a window event that cannot be read"), ++lines) << log.text();
    EXPECT_EQ(active(), "foot|build");
  }
  // A tree of that kind is left out as well, and what it said does not count.
  peer().send(SwayIpcType::workspaceEvent, R"({"change":"focus"})");
  turn();
  Json badTree = windowNode(2, "org.example.Editor", "notes.txt", true);
  badTree["id"] = "2";
  peer().send(SwayIpcType::getTree, treeOf({windowNode(1, "foot", "build", false), badTree}));
  turn();
  EXPECT_EQ(log.linesContaining("sway's IPC sent a tree that cannot be read"), 1u) << log.text();
  EXPECT_EQ(active(), "foot|build");

  peer().send(SwayIpcType::windowEvent, eventOf("focus", windowNode(2, "org.example.Editor", "notes.txt", true)));
  turn();
  EXPECT_EQ(active(), "org.example.Editor|notes.txt");
  EXPECT_TRUE(ipc->connected());
  EXPECT_EQ(log.lines().size(), lines + 1) << log.text();
}

TEST_F(SwayIpcToplevelsWithAPeer, AFrameBreakingTheProtocolDropsTheConnectionAtOnceWithOneLine) {
  std::string tooLong = "i3-ipc";
  const std::uint32_t header[2] = {0xFFFFFFFFu, static_cast<std::uint32_t>(SwayIpcType::windowEvent)};
  tooLong.append(reinterpret_cast<const char*>(header), sizeof header);
  const struct {
    const char* name;
    std::string bytes;
    const char* line;
  } cases[] = {
      // Only the header: the payload it announces never comes, and is not waited for.
      {"over-long length", tooLong, "announced a message longer than any of sway's"},
      {"no magic", std::string("i3-IPC") + std::string(8, '\0'), "sent a message that is not sway's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!ipc->connected()) {
      loop.advance(SwayIpcClient::kLongestReconnectSeconds);
    }
    ASSERT_TRUE(ipc->connected());
    answerStart({windowNode(1, "foot", "build", true)});
    ASSERT_TRUE(activity.accessibilityTrusted());
    const std::size_t before = log.lines().size();
    peer().sendBytes(c.bytes);
    turn();
    EXPECT_FALSE(ipc->connected());
    EXPECT_TRUE(peer().closedByProgram());
    EXPECT_FALSE(activity.accessibilityTrusted());
    EXPECT_EQ(log.lines().size(), before + 1) << log.text();
    EXPECT_EQ(log.linesContaining(c.line), 1u) << log.text();
  }
}

TEST_F(SwayIpcToplevelsWithAPeer, ATreeAnswerOlderThanALaterChangeIsSkipped) {
  answerStart({windowNode(1, "foot", "build", true), windowNode(2, "org.example.Editor", "notes.txt", false),
               windowNode(3, "org.example.Mail", "Inbox", false)});
  ASSERT_EQ(active(), "foot|build");
  // Two workspace changes: a tree is asked after each; the first answer predates the second change.
  peer().send(SwayIpcType::workspaceEvent, R"({"change":"focus"})");
  turn();
  peer().send(SwayIpcType::workspaceEvent, R"({"change":"focus"})");
  turn();
  ASSERT_EQ(peer().requestsOf(SwayIpcType::getTree), 3u);
  peer().send(SwayIpcType::getTree,
              treeOf({windowNode(1, "foot", "build", false), windowNode(2, "org.example.Editor", "notes.txt", true),
                      windowNode(3, "org.example.Mail", "Inbox", false)}));
  turn();
  EXPECT_EQ(active(), "foot|build");
  peer().send(SwayIpcType::getTree,
              treeOf({windowNode(1, "foot", "build", false), windowNode(2, "org.example.Editor", "notes.txt", false),
                      windowNode(3, "org.example.Mail", "Inbox", true)}));
  turn();
  EXPECT_EQ(active(), "org.example.Mail|Inbox");
  // The window in front at the start was there before: no activation for it.
  EXPECT_EQ(activations, (std::vector<std::string>{"org.example.Mail|Inbox"}));
}

TEST_F(SwayIpcToplevelsWithAPeer, AFloodIsHandledABoundedAmountPerTurnAndEndsInTheNewestState) {
  answerStart({windowNode(1, "foot", "build", true), windowNode(2, "org.example.Editor", "notes.txt", false)});
  // Some 4 MB of retitles and focus moves, all in the socket before the program reads any.
  const std::string padding(1000, 'x');
  std::string flood;
  for (int i = 0; i < 4000; ++i) {
    const bool editor = i % 2 == 1;
    flood += swayIpcFrame(
        SwayIpcType::windowEvent,
        eventOf(i % 3 == 0 ? "focus" : "title", windowNode(editor ? 2 : 1, editor ? "org.example.Editor" : "foot",
                                                           padding + std::to_string(i), i % 3 == 0)));
  }
  flood +=
      swayIpcFrame(SwayIpcType::windowEvent, eventOf("focus", windowNode(2, "org.example.Editor", "the last", true)));
  peer().sendBytes(flood);
  ASSERT_GT(peer().unsent(), 0u);
  // Each turn reads at most its share: the room it leaves in the socket is no more than that.
  int turns = 0;
  while ((peer().unsent() > 0 || readable()) && turns < 1000) {
    const std::size_t before = peer().unsent();
    watch.serve();
    loop.drain();
    peer().flush();
    if (before > 0 && peer().unsent() > 0) {
      EXPECT_LE(before - peer().unsent(), SwayIpcClient::kBytesPerTurn * 2);
    }
    ++turns;
  }
  EXPECT_GE(turns, static_cast<int>(flood.size() / SwayIpcClient::kBytesPerTurn));
  EXPECT_EQ(active(), "org.example.Editor|the last");
  EXPECT_TRUE(ipc->connected());
  EXPECT_EQ(log.text(), "");
}

TEST_F(SwayIpcToplevelsWithAPeer, ALostConnectionIsMadeAgainAndTheTreeTakenAnew) {
  answerStart({windowNode(1, "foot", "build", true)});
  ASSERT_TRUE(activity.accessibilityTrusted());
  peers.back().reset();
  turn();
  EXPECT_FALSE(ipc->connected());
  EXPECT_FALSE(activity.accessibilityTrusted());
  EXPECT_EQ(log.linesContaining("sway's IPC socket was closed"), 1u) << log.text();
  // Away for a while: that one line, however often it is tried.
  refuse = true;
  loop.advance(SwayIpcClient::kLongestReconnectSeconds * 4);
  EXPECT_GE(attempts, 5);
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  refuse = false;
  loop.advance(SwayIpcClient::kLongestReconnectSeconds);
  ASSERT_TRUE(ipc->connected());
  answerStart({windowNode(4, "org.example.Editor", "notes.txt", true)});
  EXPECT_TRUE(activity.accessibilityTrusted());
  EXPECT_EQ(active(), "org.example.Editor|notes.txt");
  EXPECT_EQ(log.linesContaining("sway's IPC socket is reached again"), 1u) << log.text();
  // Nobody observes: closed, and not tried again.
  observed.cancel();
  EXPECT_FALSE(ipc->connected());
  const int tried = attempts;
  loop.advance(SwayIpcClient::kLongestReconnectSeconds * 2);
  EXPECT_EQ(attempts, tried);
}

}  // namespace
}  // namespace lanternmoss
