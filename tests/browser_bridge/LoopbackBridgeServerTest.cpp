#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "platform/Clock.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/browser_bridge/LoopbackClient.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using ErrorKind = LocalBrowserBridgeServerError::Kind;
using test::LoopbackClient;

const std::string kExtension = "chrome-extension://abcdefghijklmnopabcdefghijklmnop";
const std::string kMessage =
    R"({"type":"active_page","browser":"Chrome","domain":"docs.example.com","urlScheme":"https",)"
    R"("title":"Guide","emittedAtMs":1717171717250,"sequence":4})";
const DomainEvent kEvent{"Chrome", "docs.example.com", "https", std::nullopt, "Guide", 1717171717.25, 4};

std::string post(const std::string& body) {
  return "POST /browser-domain HTTP/1.1\r\nOrigin: " + kExtension +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string answer(const std::string& status, const std::string& body, bool crossOrigin) {
  return BridgeHTTPResponse{status, body, crossOrigin ? std::optional(kExtension) : std::nullopt}.bytes();
}

// What the server hands its owner, and on which thread.
struct BridgeOwner {
  std::mutex mutex;
  std::vector<DomainEvent> events;
  std::vector<ErrorKind> errors;
  std::set<std::thread::id> threads;

  LocalBrowserBridgeServer::EventHandler onEvent() {
    return [this](const DomainEvent& event) {
      std::lock_guard lock(mutex);
      events.push_back(event);
      threads.insert(std::this_thread::get_id());
    };
  }
  LocalBrowserBridgeServer::ErrorHandler onError() {
    return [this](const LocalBrowserBridgeServerError& error) {
      std::lock_guard lock(mutex);
      errors.push_back(error.kind());
      threads.insert(std::this_thread::get_id());
    };
  }
  std::vector<DomainEvent> takeEvents() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  std::vector<ErrorKind> takeErrors() {
    std::lock_guard lock(mutex);
    return std::exchange(errors, {});
  }
};

struct StartedBridgeServer {
  explicit StartedBridgeServer(LocalBrowserBridgeServerOptions options = {.port = 0},
                               Logger logger = Logger(kLogSubsystem, "ChromeBridge"))
      : server({kExtension}, owner.onEvent(), owner.onError(), clock, options, std::move(logger)) {
    server.start();
    if (!server.port()) throw std::runtime_error("the bridge server did not start");
    port = *server.port();
  }

  SystemClock clock;
  BridgeOwner owner;
  LocalBrowserBridgeServer server;
  std::uint16_t port = 0;
};

std::string curl(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"curl", "--silent", "--include", "--max-time", "10"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto result = test::runProcess(command);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  return result.output;
}

TEST(LoopbackBridgeServer, AnswersCurlOnBothLoopbackAddressesAndHandsEventsOverOnItsOwnThread) {
  StartedBridgeServer bridge;
  const std::string port = std::to_string(bridge.port);
  for (const std::string host : {"127.0.0.1", "[::1]"}) {
    SCOPED_TRACE(host);
    const std::string url = "http://" + host + ":" + port + "/browser-domain";
    EXPECT_EQ(curl({"-X", "OPTIONS", "-H", "Origin: " + kExtension, "-H", "Access-Control-Request-Method: POST", url}),
              answer("204 No Content", "", true));
    EXPECT_EQ(
        curl({"-H", "Origin: " + kExtension, "-H", "Content-Type: application/json", "--data-binary", kMessage, url}),
        answer("200 OK", R"({"ok":true})", true));
    EXPECT_EQ(bridge.owner.takeEvents(), std::vector{kEvent});
    EXPECT_EQ(curl({"-H", "Origin: https://example.com", "--data-binary", kMessage, url}),
              answer("403 Forbidden", R"({"ok":false})", false));
    EXPECT_EQ(curl({"-H", "Origin: " + kExtension, "--data-binary", "not json", url}),
              answer("500 Internal Server Error", R"({"ok":false})", true));
    EXPECT_EQ(bridge.owner.takeErrors(), std::vector{ErrorKind::bodyNotJson});
  }
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
  EXPECT_FALSE(bridge.owner.threads.contains(std::this_thread::get_id()));
}

TEST(LoopbackBridgeServer, RefusesAnUploadOverTheLimitWithAnAnswerThePeerCanRead) {
  StartedBridgeServer bridge;
  test::TemporaryFolder folder;
  test::writeFileBytes(folder.path() / "body", std::string(3 * kBridgeRequestByteLimit, 'x'));
  EXPECT_EQ(curl({"-H", "Origin: " + kExtension, "--data-binary", "@" + (folder.path() / "body").string(),
                  "http://127.0.0.1:" + std::to_string(bridge.port) + "/browser-domain"}),
            answer("413 Payload Too Large", R"({"ok":false})", false));
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
}

// The local addresses of this machine that are not loopback, where the port must be shut.
std::vector<std::string> outsideAddresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET)
      ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    else if (entry->ifa_addr->sa_family == AF_INET6 &&
             !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr))
      ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text, sizeof text);
    const std::string address = text;
    if (!address.empty() && address != "127.0.0.1" && address != "::1") found.push_back(address);
  }
  ::freeifaddrs(list);
  return found;
}

TEST(LoopbackBridgeServer, ListensOnTheLoopbackAddressesOnly) {
  StartedBridgeServer bridge;
  const std::string port = std::to_string(bridge.port);
  const auto table = test::runProcess({"ss", "--listening", "--tcp", "--numeric", "--no-header"});
  ASSERT_EQ(table.exitStatus, 0) << table.output;
  std::multiset<std::string> listening;
  std::istringstream lines(table.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string state, received, sent, local;
    fields >> state >> received >> sent >> local;
    if (local.ends_with(":" + port)) listening.insert(local);
  }
  EXPECT_EQ(listening, (std::multiset<std::string>{"127.0.0.1:" + port, "[::1]:" + port}));

  for (const std::string& address : outsideAddresses())
    EXPECT_EQ(test::connectionError(address, bridge.port), ECONNREFUSED) << address;
}

TEST(LoopbackBridgeServer, AnswersARequestWrittenInManySmallPiecesOnce) {
  StartedBridgeServer bridge;
  LoopbackClient client("127.0.0.1", bridge.port);
  const std::string request = post(kMessage);
  for (std::size_t offset = 0; offset < request.size(); offset += 7) client.send(request.substr(offset, 7));
  EXPECT_EQ(client.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(bridge.owner.takeEvents(), std::vector{kEvent});
}

TEST(LoopbackBridgeServer, APeerThatStopsSendingEarlyGets400) {
  StartedBridgeServer bridge;
  LoopbackClient client("::1", bridge.port);
  const std::string request = post(kMessage);
  client.send(request.substr(0, request.size() - 3));
  client.finishSending();
  EXPECT_EQ(client.readUntilClosed(), answer("400 Bad Request", R"({"ok":false})", false));
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
}

TEST(LoopbackBridgeServer, ClosesASilentOrSlowPeerWithoutAnAnswer) {
  StartedBridgeServer bridge({.port = 0, .requestTimeoutSeconds = 0.3});
  LoopbackClient silent("127.0.0.1", bridge.port);
  silent.send("POST /browser-domain HTTP/1.1\r\n");
  EXPECT_EQ(silent.readUntilClosed(), "");

  // One byte at a time keeps it busy, but not beyond its time.
  LoopbackClient slow("127.0.0.1", bridge.port);
  const std::string request = post(kMessage);
  bool closed = false;
  for (std::size_t i = 0; i < request.size() && !closed; ++i) {
    closed = !slow.send(request.substr(i, 1)) || slow.closedWithin(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(slow.readUntilClosed(), "");
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
  EXPECT_TRUE(bridge.owner.takeErrors().empty());
}

TEST(LoopbackBridgeServer, AtTheCapANewConnectionTakesThePlaceOfTheOldestStillWaiting) {
  StartedBridgeServer bridge({.port = 0, .requestTimeoutSeconds = 60, .maximumConnections = 2});
  LoopbackClient first("127.0.0.1", bridge.port);
  first.send("POST /browser-domain HTTP/1.1\r\n");
  LoopbackClient second("127.0.0.1", bridge.port);
  LoopbackClient third("127.0.0.1", bridge.port);
  third.send(post(kMessage));
  EXPECT_EQ(third.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(bridge.owner.takeEvents(), std::vector{kEvent});
  EXPECT_EQ(first.readUntilClosed(), "");
  EXPECT_FALSE(second.closedWithin(std::chrono::milliseconds(100)));
}

TEST(LoopbackBridgeServer, CountsConnectionsClosedToMakeRoomIntoOneLineInsteadOfOneEach) {
  test::CapturedLog log;
  auto bridge = std::make_unique<StartedBridgeServer>(
      LocalBrowserBridgeServerOptions{.port = 0, .requestTimeoutSeconds = 60, .maximumConnections = 2},
      log.logger("ChromeBridge"));
  std::vector<std::unique_ptr<LoopbackClient>> peers;
  for (int i = 0; i < 42; ++i) peers.push_back(std::make_unique<LoopbackClient>("127.0.0.1", bridge->port));
  // Each beyond the first two took the place of the oldest: forty ended, the last two wait on.
  for (std::size_t i = 0; i < 40; ++i) ASSERT_EQ(peers[i]->readUntilClosed(), "") << i;
  EXPECT_FALSE(peers[40]->closedWithin(std::chrono::milliseconds(100)));
  EXPECT_FALSE(peers[41]->closedWithin(std::chrono::milliseconds(100)));
  EXPECT_EQ(log.linesContaining("because too many"), 1u) << log.text();
  EXPECT_EQ(log.linesContaining("Closed 1 Chrome bridge connection because too many were open"), 1u);
  // What was counted since that line is logged when the server stops, if not before.
  bridge.reset();
  EXPECT_EQ(log.linesContaining("because too many"), 2u) << log.text();
  EXPECT_EQ(log.linesContaining("Closed 39 Chrome bridge connections because too many were open"), 1u);
}

// The answered connections a peer keeps open a while are no reason to turn the next ones away.
TEST(LoopbackBridgeServer, AnswersBurstsOfAsManyRequestsAsTheCapWhilePeersStillHoldTheEarlierOnes) {
  StartedBridgeServer bridge;
  constexpr std::size_t kBurst = LocalBrowserBridgeServerOptions{}.maximumConnections;
  std::vector<std::unique_ptr<LoopbackClient>> earlier;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (std::size_t i = 0; i < kBurst; ++i)
      clients.push_back(std::make_unique<LoopbackClient>(i % 2 == 0 ? "127.0.0.1" : "::1", bridge.port));
    for (const auto& client : clients) client->send(post(kMessage));
    for (const auto& client : clients) EXPECT_EQ(client->readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
    earlier.insert(earlier.end(), std::make_move_iterator(clients.begin()), std::make_move_iterator(clients.end()));
  }
  EXPECT_EQ(bridge.owner.takeEvents().size(), 3 * kBurst);
}

// Peers that send a whole head and hold back its body hold every place; the extension's request
// still gets through at once, and each of those peers is closed about a second after it came,
// not after the five seconds a request once had.
TEST(LoopbackBridgeServer, PeersThatStallCannotKeepTheExtensionOut) {
  StartedBridgeServer bridge;
  const std::string request = post(kMessage);
  const std::string headAndABit = request.substr(0, request.size() - kMessage.size() + 1);
  const auto opened = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<LoopbackClient>> stalled;
  for (std::size_t i = 0; i < LocalBrowserBridgeServerOptions{}.maximumConnections; ++i) {
    stalled.push_back(std::make_unique<LoopbackClient>(i % 2 == 0 ? "127.0.0.1" : "::1", bridge.port));
    stalled.back()->send(headAndABit);
  }

  LoopbackClient extension("127.0.0.1", bridge.port);
  extension.send(request);
  EXPECT_EQ(extension.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(bridge.owner.takeEvents(), std::vector{kEvent});

  for (const auto& client : stalled) EXPECT_EQ(client->readUntilClosed(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(3500));
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
}

// A local program that opens connections without pause and sends nothing holds every place, and
// each of its new connections takes the place of an older one, faster than the server reads: a
// request whose head is in is on its way and keeps its place until its body comes.
TEST(LoopbackBridgeServer, ARequestWhoseHeadIsInIsAnsweredWhileAFloodOfSilentConnectionsComes) {
  StartedBridgeServer bridge({.port = 0, .requestTimeoutSeconds = 60});
  const std::string request = post(kMessage);
  LoopbackClient extension("127.0.0.1", bridge.port);
  extension.send(request.substr(0, request.size() - kMessage.size()));
  std::vector<std::unique_ptr<LoopbackClient>> flood;
  for (std::size_t i = 0; i < 4 * LocalBrowserBridgeServerOptions{}.maximumConnections; ++i)
    flood.push_back(std::make_unique<LoopbackClient>("127.0.0.1", bridge.port));
  // Answered once the server has taken every connection before it.
  LoopbackClient last("127.0.0.1", bridge.port);
  last.send(request);
  ASSERT_EQ(last.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));

  EXPECT_TRUE(extension.send(kMessage));
  EXPECT_EQ(extension.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(bridge.owner.takeEvents(), (std::vector{kEvent, kEvent}));
  // The silent ones made room for each other, oldest first.
  for (std::size_t i = 0; i < 2 * LocalBrowserBridgeServerOptions{}.maximumConnections; ++i)
    EXPECT_EQ(flood[i]->readUntilClosed(std::chrono::milliseconds(2000)), "") << i;
}

std::size_t openDescriptors() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Lingering connections no longer count toward the cap, so they have a bound of their own:
// otherwise peers that never close would use up the application's descriptors.
TEST(LoopbackBridgeServer, AnsweredConnectionsLeftOpenByTheirPeersHoldABoundedNumberOfDescriptors) {
  StartedBridgeServer bridge;
  constexpr std::size_t kPeers = 300;
  const std::size_t before = openDescriptors();
  std::vector<std::unique_ptr<LoopbackClient>> peers;
  for (std::size_t i = 0; i < kPeers; ++i) {
    auto peer = std::make_unique<LoopbackClient>("127.0.0.1", bridge.port);
    peer->send(post(kMessage));
    ASSERT_EQ(peer->readUntilClosed(), answer("200 OK", R"({"ok":true})", true)) << i;
    peers.push_back(std::move(peer));
  }
  // The peers' own ends, and far fewer of the server's than there are peers.
  EXPECT_LT(openDescriptors() - before, kPeers + kPeers / 2);
}

TEST(LoopbackBridgeServer, ServesOnTheLoopbackAddressItCouldTakeAndTakesTheOtherOnceItIsFree) {
  for (const auto& [taken, free] : {std::pair{"127.0.0.1", "::1"}, std::pair{"::1", "127.0.0.1"}}) {
    SCOPED_TRACE(taken);
    auto squatter = std::make_unique<test::PlainListener>(taken, free);
    const std::uint16_t port = squatter->port();
    test::CapturedLog log;
    SystemClock clock;
    BridgeOwner owner;
    LocalBrowserBridgeServer server({kExtension}, owner.onEvent(), owner.onError(), clock,
                                    {.port = port, .listenRetrySeconds = 0.1}, log.logger("ChromeBridge"));
    server.start();
    ASSERT_EQ(server.port(), port);
    EXPECT_TRUE(owner.takeErrors().empty());
    EXPECT_EQ(log.linesContaining(std::string("could not listen on ") + taken), 1u) << log.text();
    LoopbackClient served(free, port);
    served.send(post(kMessage));
    EXPECT_EQ(served.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));

    squatter.reset();
    std::optional<std::string> answered;
    const auto giveUp = std::chrono::steady_clock::now() + LoopbackClient::kPatience;
    while (!answered && std::chrono::steady_clock::now() < giveUp) {
      if (test::connectionError(taken, port) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      LoopbackClient client(taken, port);
      client.send(post(kMessage));
      answered = client.readUntilClosed();
    }
    EXPECT_EQ(answered, answer("200 OK", R"({"ok":true})", true));
    EXPECT_EQ(owner.takeEvents(), (std::vector{kEvent, kEvent}));
    // Tried again many times, but said once each.
    EXPECT_EQ(log.linesContaining(std::string("could not listen on ") + taken), 1u) << log.text();
    EXPECT_EQ(log.linesContaining(std::string("now listening on ") + taken), 1u) << log.text();
  }
}

TEST(LoopbackBridgeServer, ReportsAReadErrorAndClosesWithoutAnAnswer) {
  StartedBridgeServer bridge;
  LoopbackClient broken("127.0.0.1", bridge.port);
  broken.send("POST /browser-domain HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
  // Connections are taken in the order they came, so once a later one is answered the
  // first is the server's, and its reset reaches the server as a failed read.
  LoopbackClient later("127.0.0.1", bridge.port);
  later.send(post(kMessage));
  ASSERT_EQ(later.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(bridge.owner.takeEvents(), std::vector{kEvent});
  broken.reset();
  std::vector<ErrorKind> errors;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        errors = bridge.owner.takeErrors();
        return !errors.empty();
      },
      10'000));
  EXPECT_EQ(errors, std::vector{ErrorKind::connectionFailed});
  EXPECT_TRUE(bridge.owner.takeEvents().empty());
}

TEST(LoopbackBridgeServer, APortInUseIsReportedToTheCallerAndALaterStartTriesAgain) {
  test::CapturedLog log;
  auto holder =
      std::make_unique<StartedBridgeServer>(LocalBrowserBridgeServerOptions{.port = 0}, log.logger("ChromeBridge"));
  const std::uint16_t port = holder->port;
  EXPECT_NE(log.text().find("Chrome bridge listening on port " + std::to_string(port)), std::string::npos);

  SystemClock clock;
  BridgeOwner owner;
  LocalBrowserBridgeServer second({kExtension}, owner.onEvent(), owner.onError(), clock, {.port = port});
  second.start();
  EXPECT_EQ(second.port(), std::nullopt);
  EXPECT_EQ(owner.takeErrors(), std::vector{ErrorKind::listenerUnavailable});
  EXPECT_EQ(owner.threads, std::set{std::this_thread::get_id()});

  holder.reset();
  EXPECT_EQ(test::connectionError("127.0.0.1", port), ECONNREFUSED);
  second.start();
  EXPECT_EQ(second.port(), port);
  second.start();  // a second start leaves the open listener alone
  LoopbackClient client("127.0.0.1", port);
  client.send(post(kMessage));
  EXPECT_EQ(client.readUntilClosed(), answer("200 OK", R"({"ok":true})", true));
  EXPECT_EQ(owner.takeEvents(), std::vector{kEvent});

  second.stop();
  EXPECT_EQ(second.port(), std::nullopt);
  EXPECT_EQ(test::connectionError("::1", port), ECONNREFUSED);
}

}  // namespace
}  // namespace lanternmoss
