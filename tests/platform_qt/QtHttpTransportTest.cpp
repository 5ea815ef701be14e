#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <limits>
#include <memory>
#include <thread>

#include "model/FormattingUnicode.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/RecordingSocket.hpp"

namespace lanternmoss {
namespace {

using test::FakeHttpReply;
using test::FakeHttpServer;

FakeHttpReply hanging() {
  FakeHttpReply reply;
  reply.noReply = true;
  return reply;
}

struct Outcome {
  std::optional<HttpResult> result;
  bool ranOnMainThread = false;
};

class QtHttpExchange : public ::testing::Test {
 protected:
  // Sends and runs the main loop until the completion has run (shared state, so a
  // completion arriving after a failed wait has somewhere to go).
  std::shared_ptr<Outcome> start(HttpTransport& through, HttpRequest request) {
    auto outcome = std::make_shared<Outcome>();
    through.send(std::move(request), [this, outcome](HttpResult result) {
      outcome->ranOnMainThread = loop.isMainThread();
      outcome->result = std::move(result);
    });
    return outcome;
  }
  HttpResult exchange(HttpRequest request) {
    const auto outcome = start(transport, std::move(request));
    EXPECT_TRUE(test::processQtEventsUntil([&] { return outcome->result.has_value(); }, 20));
    EXPECT_TRUE(outcome->ranOnMainThread);
    return outcome->result.value_or(HttpError{HttpErrorKind::connectionFailed, "no completion"});
  }
  static HttpResponse answer(const HttpResult& result) {
    if (const auto* error = std::get_if<HttpError>(&result)) {
      ADD_FAILURE() << "failed: " << rawValue(error->kind) << ": " << error->description;
      return {};
    }
    return std::get<HttpResponse>(result);
  }
  HttpRequest get(std::string_view target) const {
    HttpRequest request;
    request.url = server.url(target);
    return request;
  }

  QtMainLoop loop;
  QtHttpTransport transport{loop};
  FakeHttpServer server;
};

TEST_F(QtHttpExchange, GetReturnsStatusHeadersAndBodyAsTheServerSentThem) {
  server.reply("GET", "/status", test::fakeHttpReply(200, "hello", {{"X-Answer", "42"}}));
  HttpRequest request = get("/status?verbose=1");
  request.headers = {{"Accept", "application/json"}};

  const HttpResponse response = answer(exchange(request));

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.header("x-answer"), "42");
  EXPECT_EQ(response.body, "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  const test::FakeHttpRequest seen = server.requests().front();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/status?verbose=1");
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("Cookie"), std::nullopt);
  EXPECT_EQ(seen.header("Content-Length"), std::nullopt);
}

// What goes on the wire is the caller's request and what HTTP needs to carry it: no user agent,
// languages or encodings of the HTTP library's own.
TEST_F(QtHttpExchange, TheRequestCarriesTheCallersHeadersAndWhatHttpNeedsAndNothingElse) {
  struct Case {
    const char* name;
    std::string method;
    HttpHeaders headers;
    std::string body;
    std::string afterHost;
  };
  const std::vector<Case> cases = {
      {"a bare GET", "GET", {}, "", "Connection: close\r\n\r\n"},
      {"a challenge call",
       "POST",
       {{"accept", "application/json"}, {"content-type", "application/json"}},
       R"({"display_name":"Ada"})",
       "accept: application/json\r\ncontent-type: application/json\r\nContent-Length: 22\r\n"
       "Connection: close\r\n\r\n{\"display_name\":\"Ada\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingSocket socket("HTTP/1.1 204 No Content\r\n\r\n");
    const std::string host = "127.0.0.1:" + std::to_string(socket.port());
    HttpRequest request;
    request.method = c.method;
    request.url = "http://" + host + "/api/v1/challenges?from=test";
    request.headers = c.headers;
    request.body = c.body;
    EXPECT_EQ(answer(exchange(request)).status, 204);
    EXPECT_EQ(socket.request(),
              c.method + " /api/v1/challenges?from=test HTTP/1.1\r\nHost: " + host + "\r\n" + c.afterHost);
  }
}

TEST_F(QtHttpExchange, PostCarriesBodyAndHeadersByteForByte) {
  server.reply("POST", "/upload", test::fakeHttpReply(201, "{}"));
  HttpRequest request = get("/upload");
  request.method = "POST";
  request.body = std::string("{\"a\":1}\0\xff\r\n", 11);
  request.headers = {{"Content-Type", "application/octet-stream"}, {"X-Tag", "one"}, {"x-tag", "two"}};

  EXPECT_EQ(answer(exchange(request)).status, 201);

  ASSERT_EQ(server.requests().size(), 1u);
  const test::FakeHttpRequest seen = server.requests().front();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, request.body);
  EXPECT_EQ(seen.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(seen.header("X-Tag"), "one, two");
}

TEST_F(QtHttpExchange, EmptyPostStillSaysItsLength) {
  server.reply("POST", "/empty", test::fakeHttpReply(200));
  HttpRequest request = get("/empty");
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}};
  answer(exchange(request));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().header("Content-Length"), "0");
}

TEST_F(QtHttpExchange, ErrorStatusesAreAnswersNotFailures) {
  for (const int status : {400, 401, 404, 409, 429, 500, 503}) {
    SCOPED_TRACE(status);
    server.reply("GET", "/fails", test::fakeHttpReply(status, "reason " + std::to_string(status)));
    const HttpResponse response = answer(exchange(get("/fails")));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "reason " + std::to_string(status));
    EXPECT_FALSE(response.isSuccess());
  }
}

TEST_F(QtHttpExchange, RedirectWithinTheOriginIsFollowed) {
  server.reply("GET", "/old", test::fakeHttpReply(302, "", {{"Location", "/new"}}));
  server.reply("GET", "/new", test::fakeHttpReply(200, "moved here"));

  const HttpResponse response = answer(exchange(get("/old")));

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "moved here");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].path, "/new");
}

TEST_F(QtHttpExchange, BodyOfExactlyTheCapIsKept) {
  server.reply("GET", "/full", test::fakeHttpReply(200, std::string(1000, 'x')));
  HttpRequest request = get("/full");
  request.maximumResponseBytes = 1000;
  EXPECT_EQ(answer(exchange(request)).body.size(), 1000u);
}

// The cap holds however the server tells the end of its answer, and as the bytes arrive: an
// answer past the cap fails at once, even when it never ends.
TEST_F(QtHttpExchange, TheCapHoldsAsTheBytesArriveWhateverTheFraming) {
  using Framing = FakeHttpReply::Framing;
  constexpr std::size_t kCap = 1024 * 1024;
  struct Case {
    const char* name;
    Framing framing;
    bool neverEnds;
    bool endless;
  };
  const std::vector<Case> cases = {
      {"with a length", Framing::contentLength, false, false},
      {"in chunks", Framing::chunked, false, false},
      {"in chunks, then silence", Framing::chunked, true, false},
      {"in chunks without end", Framing::chunked, false, true},
      {"until the connection closes", Framing::closing, false, false},
      {"on a connection that stays open", Framing::closing, true, false},
      {"on a connection that never stops", Framing::closing, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpReply reply = test::fakeHttpReply(200, std::string(kCap + 1, 'z'));
    reply.framing = c.framing;
    reply.neverEnds = c.neverEnds;
    reply.endless = c.endless;
    server.reply("GET", "/large", reply);
    HttpRequest request = get("/large");
    request.maximumResponseBytes = kCap;
    request.timeoutSeconds = 8;
    const HttpResult result = exchange(request);
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    EXPECT_EQ(std::get<HttpError>(result).kind, HttpErrorKind::bodyTooLarge) << std::get<HttpError>(result).description;
    EXPECT_EQ(std::get<HttpError>(result).description, "The server's answer is larger than 1048576 bytes.");
  }
  // Up to the cap, every framing is read whole.
  for (const Framing framing : {Framing::chunked, Framing::closing}) {
    FakeHttpReply reply = test::fakeHttpReply(200, std::string(kCap, 'y'));
    reply.framing = framing;
    server.reply("GET", "/full", reply);
    HttpRequest request = get("/full");
    request.maximumResponseBytes = kCap;
    EXPECT_EQ(answer(exchange(request)).body, std::string(kCap, 'y'));
  }
}

TEST_F(QtHttpExchange, FailuresSayWhatWentWrong) {
  FakeHttpServer elsewhere;
  struct Case {
    std::string name;
    FakeHttpReply reply;
    double timeoutSeconds;
    std::size_t cap;
    HttpErrorKind expected;
  };
  // Whatever the machine's pace, the answer that stalls can only end in the time-out.
  FakeHttpReply stalled = test::fakeHttpReply(200, "begun");
  stalled.framing = FakeHttpReply::Framing::chunked;
  stalled.neverEnds = true;
  FakeHttpReply cutOff = test::fakeHttpReply(200, std::string(100, 'a'));
  cutOff.cutOffAfter = 10;
  const std::vector<Case> cases = {
      {"an answer that stalls", stalled, 0.3, 1000, HttpErrorKind::timedOut},
      {"no answer", hanging(), 0.3, 1000, HttpErrorKind::timedOut},
      {"cut off", cutOff, 10, 1000, HttpErrorKind::truncatedBody},
      {"too long", test::fakeHttpReply(200, std::string(1001, 'b')), 10, 1000, HttpErrorKind::bodyTooLarge},
      {"announced too long", test::fakeHttpReply(200, "tiny", {{"Content-Length", "1000000000"}}), 10, 1000,
       HttpErrorKind::bodyTooLarge},
      {"redirect to another port", test::fakeHttpReply(302, "", {{"Location", elsewhere.url("/stolen")}}), 10, 1000,
       HttpErrorKind::redirectRefused},
      {"redirect to another host name",
       test::fakeHttpReply(307, "", {{"Location", "http://localhost:" + std::to_string(server.port()) + "/x"}}), 10,
       1000, HttpErrorKind::redirectRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply("GET", "/case", c.reply);
    HttpRequest request = get("/case");
    request.timeoutSeconds = c.timeoutSeconds;
    request.maximumResponseBytes = c.cap;
    const HttpResult result = exchange(request);
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    EXPECT_EQ(std::get<HttpError>(result).kind, c.expected) << std::get<HttpError>(result).description;
    EXPECT_FALSE(std::get<HttpError>(result).description.empty());
  }
  EXPECT_TRUE(elsewhere.requests().empty());
}

// A certificate for "localhost" made by the openssl tool, and a TLS server on the loopback
// address that answers "ok" with it.
struct LocalTlsServer {
  LocalTlsServer() {
    const auto made = test::runProcess(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
         (folder.path() / "key.pem").string(), "-out", (folder.path() / "cert.pem").string()});
    if (made.exitStatus != 0) throw std::runtime_error(made.output);
    certificate = QSslCertificate::fromPath(QString::fromStdString((folder.path() / "cert.pem").string())).value(0);
    QFile keyFile(QString::fromStdString((folder.path() / "key.pem").string()));
    if (!keyFile.open(QIODevice::ReadOnly)) throw std::runtime_error("the test's key was not written");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    server.setSslConfiguration(configuration);
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket, this] {
          received += socket->readAll();
          if (!received.contains("\r\n\r\n")) return;
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
          socket->disconnectFromHost();
        });
      }
    });
    if (!server.listen(QHostAddress::LocalHost)) throw std::runtime_error("no TLS listener");
  }

  std::string url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(server.serverPort()) + "/secure";
  }

  test::TemporaryFolder folder;
  QSslCertificate certificate;
  QSslServer server;
  QByteArray received;
};

// The server must prove itself: by a certificate from an authority the system trusts, for the
// name the URL gives.
TEST_F(QtHttpExchange, HttpsTrustsOnlyAVerifiedServerOfTheURLsName) {
  ASSERT_TRUE(QSslSocket::supportsSsl());
  LocalTlsServer tls;
  HttpRequest request;
  request.url = tls.url("localhost");
  const HttpResult unknown = exchange(request);
  ASSERT_TRUE(std::holds_alternative<HttpError>(unknown));
  EXPECT_EQ(std::get<HttpError>(unknown).description, "A secure connection to the server could not be made.");

  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = before;
  trusting.addCaCertificate(tls.certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  const HttpResult trusted = exchange(request);
  request.url = tls.url("127.0.0.1");
  const HttpResult otherName = exchange(request);
  QSslConfiguration::setDefaultConfiguration(before);

  EXPECT_EQ(answer(trusted).body, "ok");
  EXPECT_TRUE(tls.received.startsWith("GET /secure HTTP/1.1\r\nHost: localhost:")) << tls.received.toStdString();
  ASSERT_TRUE(std::holds_alternative<HttpError>(otherName));
  EXPECT_EQ(std::get<HttpError>(otherName).description, "A secure connection to the server could not be made.");
}

TEST_F(QtHttpExchange, ClosedPortFailsToConnect) {
  std::string url;
  {
    FakeHttpServer gone;
    url = gone.url("/");
  }
  HttpRequest request;
  request.url = url;
  const HttpResult result = exchange(request);
  ASSERT_TRUE(std::holds_alternative<HttpError>(result));
  EXPECT_EQ(std::get<HttpError>(result).kind, HttpErrorKind::connectionFailed);
}

TEST_F(QtHttpExchange, ANameUnderInvalidFailsAsUnresolvedWithoutLeavingTheMachine) {
  // Everything goes through the fake server as a proxy: a request that left would reach it.
  const QNetworkProxy before = QNetworkProxy::applicationProxy();
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port()));
  for (const char* url :
       {"http://service.invalid/api", "https://challenges.lanternmoss.INVALID./api/v1/challenges", "http://invalid/"}) {
    SCOPED_TRACE(url);
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = "{}";
    const auto outcome = start(transport, request);
    EXPECT_FALSE(outcome->result.has_value()) << "completed inside send()";
    ASSERT_TRUE(test::processQtEventsUntil([&] { return outcome->result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<HttpError>(*outcome->result));
    EXPECT_EQ(std::get<HttpError>(*outcome->result).kind, HttpErrorKind::connectionFailed);
    EXPECT_EQ(std::get<HttpError>(*outcome->result).description, "The server's name could not be resolved.");
  }
  // A name that merely contains the word still goes out.
  HttpRequest passing;
  passing.url = "http://invalid.example.org/x";
  const auto outcome = start(transport, passing);
  EXPECT_TRUE(server.waitForRequests(1));
  QNetworkProxy::setApplicationProxy(before);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "CONNECT");
  EXPECT_EQ(server.requests()[0].target, "invalid.example.org:80");
  test::processQtEventsUntil([&] { return outcome->result.has_value(); });
}

TEST_F(QtHttpExchange, InvalidRequestsAreRefusedWithoutTouchingTheNetworkAndStillCompleteLater) {
  const auto with = [&](auto change) {
    HttpRequest request = get("/never");
    change(request);
    return request;
  };
  const std::vector<std::pair<std::string, HttpRequest>> cases = {
      {"method with a space", with([](HttpRequest& r) { r.method = "GE T"; })},
      {"empty method", with([](HttpRequest& r) { r.method = ""; })},
      {"ftp", with([](HttpRequest& r) { r.url = "ftp://127.0.0.1/file"; })},
      {"no host", with([](HttpRequest& r) { r.url = "http:///path"; })},
      {"relative", with([](HttpRequest& r) { r.url = "/path"; })},
      {"space in URL", with([&](HttpRequest& r) { r.url = server.url("/a b"); })},
      {"header injection", with([](HttpRequest& r) {
         r.headers = {{"X-A", "1\r\nX-Injected: 1"}};
       })},
      {"header name with a space", with([](HttpRequest& r) {
         r.headers = {{"Bad Name", "1"}};
       })},
      {"a framing header of the caller's", with([](HttpRequest& r) {
         r.headers = {{"content-length", "5"}};
       })},
      {"zero time-out", with([](HttpRequest& r) { r.timeoutSeconds = 0; })},
      {"NaN time-out", with([](HttpRequest& r) { r.timeoutSeconds = std::numeric_limits<double>::quiet_NaN(); })},
  };
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    const auto outcome = start(transport, request);
    EXPECT_FALSE(outcome->result.has_value()) << "completed inside send()";
    ASSERT_TRUE(test::processQtEventsUntil([&] { return outcome->result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<HttpError>(*outcome->result));
    EXPECT_EQ(std::get<HttpError>(*outcome->result).kind, HttpErrorKind::invalidRequest);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(QtHttpExchange, SendsFromAnotherThreadCompleteOnTheMainThread) {
  server.reply("GET", "/threaded", test::fakeHttpReply(200, "ok"));
  std::shared_ptr<Outcome> outcome;
  std::thread sender([&] { outcome = start(transport, get("/threaded")); });
  sender.join();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return outcome->result.has_value(); }));
  EXPECT_TRUE(outcome->ranOnMainThread);
  EXPECT_EQ(answer(*outcome->result).body, "ok");
}

TEST_F(QtHttpExchange, DestroyedTransportDropsTheCompletionsInFlight) {
  server.reply("GET", "/hang", hanging());
  auto doomed = std::make_unique<QtHttpTransport>(loop);
  const auto outcome = start(*doomed, get("/hang"));
  ASSERT_TRUE(server.waitForRequests(1));
  doomed.reset();
  // Tasks run in the order posted: once the marker has run, no completion can be waiting.
  bool marker = false;
  loop.post([&] { marker = true; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return marker; }));
  EXPECT_FALSE(outcome->result.has_value());
}

}  // namespace
}  // namespace lanternmoss
