#include <gtest/gtest.h>

#include <regex>

#include "model/Iso8601.hpp"
#include "model/Json.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "services/SentryClient.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/ManualLoop.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/RecordingHttpTransport.hpp"

namespace lanternmoss {
namespace {

class StoreWentAway : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> split;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    split.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) split.push_back(text.substr(start));
  return split;
}

class CrashReportService : public ::testing::Test {
 protected:
  CrashReportService() { server.reply("POST", "/prefix/api/42/envelope/", test::fakeHttpReply(200, "{}")); }

  TelemetryConfiguration configuration() const {
    TelemetryConfiguration configured;
    configured.sentryDSN = "http://publickey@127.0.0.1:" + std::to_string(server.port()) + "/prefix/42";
    return configured;
  }

  QtMainLoop loop;
  QtHttpTransport transport{loop};
  test::FakeHttpServer server;
  test::FakeClock clock{*parseIso8601("2024-05-01T09:30:00Z")};
  test::CapturedLog log;
};

TEST_F(CrashReportService, ReceivesAWellFormedEnvelopeWithTheScrubbedErrorAndTheTagsOnly) {
  SentryClient sentry(transport, clock, configuration(), true, true, {log.logger("CrashReports"), "/home/alice", {}});
  ASSERT_TRUE(sentry.didStart());
  sentry.capture(StoreWentAway("Could not open /home/alice/.local/share/Lanternmoss/Lanternmoss.sqlite after "
                               "https://api.example.invalid/rooms?participant_token=abc answered"),
                 {{"component", "notifications"}});

  ASSERT_TRUE(server.waitForRequests(1));
  const test::FakeHttpRequest request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/prefix/api/42/envelope/");
  EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");
  const std::string auth = request.header("X-Sentry-Auth").value_or("");
  EXPECT_TRUE(auth.starts_with("Sentry sentry_version=7,")) << auth;
  EXPECT_NE(auth.find("sentry_key=publickey"), std::string::npos) << auth;

  const std::vector<std::string> parts = lines(request.body);
  ASSERT_EQ(parts.size(), 3u) << request.body;
  EXPECT_TRUE(request.body.ends_with('\n'));
  const Json header = parseJson(parts[0]);
  const Json item = parseJson(parts[1]);
  const Json event = parseJson(parts[2]);
  EXPECT_TRUE(std::regex_match(header.at("event_id").get<std::string>(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(header.at("sent_at"), "2024-05-01T09:30:00.000Z");
  EXPECT_EQ(item, (Json{{"type", "event"}, {"length", parts[2].size()}}));

  Json expected{{"event_id", header.at("event_id")},
                {"timestamp", "2024-05-01T09:30:00.000Z"},
                {"platform", "native"},
                {"level", "error"},
                {"exception",
                 {{"values", Json::array({Json{{"type", "lanternmoss::(anonymous namespace)::StoreWentAway"},
                                               {"value",
                                                "Could not open ~/.local/share/Lanternmoss/"
                                                "Lanternmoss.sqlite after <url> answered"}}})}}},
                {"tags", {{"component", "notifications"}}}};
  EXPECT_EQ(event, expected) << "nothing else: no user, device, server name, address or path";
}

TEST_F(CrashReportService, StartsAndClosesWithTheTelemetryState) {
  test::RecordingHttpTransport recorder(transport);
  SentryClient sentry(recorder, clock, configuration(), true, true);
  EXPECT_TRUE(sentry.didStart()) << "enabled at launch with a DSN";

  sentry.setEnabled(false);
  EXPECT_FALSE(sentry.didStart());
  sentry.capture(StoreWentAway("while off"), {});
  EXPECT_TRUE(recorder.requests().empty());

  sentry.setEnabled(true);
  EXPECT_TRUE(sentry.didStart());
  sentry.capture(StoreWentAway("while on again"), {});
  EXPECT_EQ(recorder.requests().size(), 1u);
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_NE(server.requests()[0].body.find("while on again"), std::string::npos);
}

TEST_F(CrashReportService, NeverStartsWithoutProviderConsentOrDsn) {
  struct Case {
    std::string name;
    bool providerEnabled;
    bool enabled;
    std::optional<std::string> dsn;
  };
  const std::vector<Case> cases = {
      {"telemetry off at launch", true, false, configuration().sentryDSN},
      {"provider off", false, true, configuration().sentryDSN},
      {"no DSN", true, true, std::nullopt},
      {"empty DSN", true, true, ""},
  };
  test::RecordingHttpTransport recorder(transport);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelemetryConfiguration configured;
    configured.sentryDSN = c.dsn;
    SentryClient sentry(recorder, clock, configured, c.providerEnabled, c.enabled);
    sentry.capture(StoreWentAway("dropped"), {{"component", "test"}});
    EXPECT_FALSE(sentry.didStart());
    if (!c.enabled) {
      sentry.setEnabled(false);
      EXPECT_FALSE(sentry.didStart());
    }
  }
  EXPECT_TRUE(recorder.requests().empty());
}

TEST_F(CrashReportService, ADsnThatIsNoValidUrlDisablesReportsWithOneLogLineNamingNoValue) {
  test::RecordingHttpTransport recorder(transport);
  for (const std::string dsn : {"not a dsn", "ftp://publickey@127.0.0.1/42", "https://127.0.0.1/42",
                                "https://publickey@127.0.0.1/", "https://:secret@127.0.0.1/42"}) {
    SCOPED_TRACE(dsn);
    test::CapturedLog caseLog;
    TelemetryConfiguration configured;
    configured.sentryDSN = dsn;
    SentryClient sentry(recorder, clock, configured, true, true, {caseLog.logger("CrashReports"), {}, {}});
    sentry.capture(StoreWentAway("dropped"), {});
    sentry.setEnabled(true);
    EXPECT_FALSE(sentry.didStart());
    ASSERT_EQ(caseLog.lines().size(), 1u) << caseLog.text();
    EXPECT_EQ(caseLog.text().find(dsn), std::string::npos);
    EXPECT_EQ(caseLog.text().find("127.0.0.1"), std::string::npos);
  }
  EXPECT_TRUE(recorder.requests().empty());
}

TEST_F(CrashReportService, AnUnreachableServiceCostsOneLogLineAndNothingElse) {
  std::string dsn;
  {
    test::FakeHttpServer gone;
    dsn = "http://publickey@127.0.0.1:" + std::to_string(gone.port()) + "/42";
  }
  TelemetryConfiguration configured;
  configured.sentryDSN = dsn;
  SentryClient sentry(transport, clock, configured, true, true, {log.logger("CrashReports"), {}, {}});
  sentry.capture(StoreWentAway("lost"), {});
  EXPECT_TRUE(sentry.didStart());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"error com.velmora.Lanternmoss [CrashReports] A crash report was "
                                                   "dropped: The server refused the connection."}));
}

std::vector<std::filesystem::path> pendingReports(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) found.push_back(entry.path());
  return found;
}

TEST_F(CrashReportService, AnUncaughtExceptionIsReportedAtTheNextStart) {
  test::TemporaryFolder pending;
  const SentryClientOptions options{log.logger("CrashReports"), "/home/alice", pending.path() / "pending"};
  const auto crashWith = [&](bool enabled) {
    return test::runForked([&] {
      test::FakeClock childClock;
      test::ManualLoop childLoop(childClock);
      test::RecordingHttpTransport offline(childLoop);
      SentryClient sentry(offline, childClock, configuration(), true, enabled, options);
      try {
        throw StoreWentAway("The disk under /home/alice/.local/share is full");
      } catch (...) {
        std::terminate();
      }
    });
  };

  EXPECT_EQ(crashWith(false).exitStatus, -1);
  EXPECT_TRUE(pendingReports(options.pendingReportsFolder.value()).empty()) << "telemetry off: no report";
  EXPECT_EQ(crashWith(true).exitStatus, -1);
  const auto waiting = pendingReports(options.pendingReportsFolder.value());
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(std::filesystem::status(waiting[0]).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  SentryClient nextLaunch(transport, clock, configuration(), true, true, options);
  ASSERT_TRUE(server.waitForRequests(1));
  const std::vector<std::string> parts = lines(server.requests()[0].body);
  ASSERT_EQ(parts.size(), 3u);
  const Json event = parseJson(parts[2]);
  EXPECT_EQ(event.at("level"), "fatal");
  EXPECT_EQ(event.at("exception").at("values").at(0),
            (Json{{"type", "lanternmoss::(anonymous namespace)::StoreWentAway"},
                  {"value", "The disk under ~/.local/share is full"}}));
  EXPECT_TRUE(test::processQtEventsUntil([&] { return pendingReports(*options.pendingReportsFolder).empty(); }))
      << "sent once, then gone";
}

TEST(ScrubbedErrorText, TakesOutUrlsTheHomeFolderAndSecrets) {
  const std::string home = "/home/alice";
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Could not open /home/alice/data/x.sqlite", "Could not open ~/data/x.sqlite"},
      {"In /home/alice: gone", "In ~: gone"},
      {"/home/alicewonder/file stays", "/home/alicewonder/file stays"},
      {"GET https://api.example.invalid/v1/rooms/ABC?token=x failed", "GET <url> failed"},
      {"(see http://localhost:8080/x) and lanternmoss://challenge?token=t", "(see <url>) and <url>"},
      {"participant_token=abcdef rejected", "participant_token=<redacted> rejected"},
      {"api_key: \"phc_123\", then", "api_key: \"<redacted>\", then"},
      {"Authorization: Bearer eyJhbGciOi.eyJzdWIi.sig", "Authorization: <redacted>"},
      {"sent bearer abc.def", "sent bearer <redacted>"},
      {"key ZXhhbXBsZS1zZWNyZXQta2V5LTEyMzQ1Njc4OTA= was refused", "key <redacted> was refused"},
      {"room 0f8fad5b-d9cb-469f-a165-70867728950e closed", "room <redacted> closed"},
      {"The database is locked (code 5).", "The database is locked (code 5)."},
      {"internationalization_failure_is_long_but_plain", "internationalization_failure_is_long_but_plain"},
      {"Unknown enumeration text abc_def", "Unknown enumeration text abc_def"},
  };
  for (const Case& c : cases) EXPECT_EQ(scrubbedErrorText(c.text, home), c.expected) << c.text;
  EXPECT_EQ(scrubbedErrorText("/x/y", "/"), "/x/y") << "a root home folder replaces nothing";
  EXPECT_EQ(scrubbedErrorText("/home/alice/x", "/home/alice/"), "~/x");
}

}  // namespace
}  // namespace lanternmoss
