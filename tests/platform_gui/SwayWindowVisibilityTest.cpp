// The program's own window as sway shows it, told by a peer on a socket pair that plays sway's
// IPC socket.

#include <gtest/gtest.h>

#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "platform/gui/SwayWindowVisibility.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeSwayIpcPeer.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

std::string treeWith(std::int64_t xWindow, const Json& visible) {
  const Json window{{"id", 9},          {"type", "con"},     {"shell", "xwayland"}, {"name", "Lanternmoss"},
                    {"focused", false}, {"window", xWindow}, {"visible", visible},  {"nodes", Json::array()}};
  return writeJson(
      Json{{"id", 1}, {"type", "root"}, {"nodes", {{{"id", 3}, {"type", "workspace"}, {"nodes", {window}}}}}});
}

TEST(SwayWindowVisibility, FollowsSwaysWordOnTheWindowAskingAgainOnlyForChangesThatCanMoveIt) {
  test::CapturedLog log;
  std::unique_ptr<test::FakeSwayIpcPeer> peer;
  std::vector<bool> told;
  SwayWindowVisibility visibility([&](QWindow*, bool covered) { told.push_back(covered); },
                                  SwayIpcClient::Connector([&](std::string&) {
                                    peer = std::make_unique<test::FakeSwayIpcPeer>();
                                    return peer->programEnd;
                                  }),
                                  log.logger("Motion"));
  ASSERT_TRUE(visibility.active());
  QWindow window;
  window.resize(100, 100);
  visibility.follow(window);
  // Hidden, nothing is asked (and it is not covered).
  EXPECT_EQ(peer, nullptr);
  EXPECT_EQ(told, std::vector<bool>{false});
  told.clear();
  window.show();
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return peer->requestsOf(SwayIpcType::getTree) == 1; }));
  EXPECT_EQ(peer->requestsOf(SwayIpcType::subscribe), 1u);
  const auto id = static_cast<std::int64_t>(window.winId());

  peer->send(SwayIpcType::getTree, treeWith(id, false));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return told == std::vector<bool>{true}; }));

  // A retitle moves nothing; a move, or a field of another type, is not taken for one either.
  peer->send(SwayIpcType::windowEvent, R"({"change":"title","container":{"id":9}})");
  peer->send(SwayIpcType::windowEvent, R"({"change":7})");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("cannot be read") == 1; })) << log.text();
  EXPECT_EQ(peer->requestsOf(SwayIpcType::getTree), 1u);
  peer->send(SwayIpcType::windowEvent, R"({"change":"move","container":{"id":9}})");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return peer->requestsOf(SwayIpcType::getTree) == 2; }));
  // A tree whose window id does not fit is left out, and nothing is told of it.
  peer->send(SwayIpcType::getTree, R"({"id":1,"nodes":[{"id":9,"window":1e300,"visible":true}]})");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("cannot be read") == 2; })) << log.text();
  EXPECT_EQ(told, std::vector<bool>{true});

  peer->send(SwayIpcType::workspaceEvent, R"({"change":"focus"})");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return peer->requestsOf(SwayIpcType::getTree) == 3; }));
  peer->send(SwayIpcType::getTree, treeWith(id, true));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return told == std::vector<bool>{true, false}; }));

  // A frame that is not sway's drops the connection: not covered as far as anyone can tell.
  peer->sendBytes("GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return peer->closedByProgram(); }));
  EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(log.linesContaining("sent a message that is not sway's"), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
