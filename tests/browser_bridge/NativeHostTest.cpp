#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "safari-extension/NativeMessagingHost.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/browser_bridge/BridgeNotificationWitness.hpp"
#include "tests/support/PiecewiseSource.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using test::kTestSecret;

std::string message(const std::string& domain, int sequence, const std::string& extra = "") {
  return R"({"type":"active_page","browser":"Chrome","domain":")" + domain +
         R"(","urlScheme":"https","title":"Page","emittedAtMs":1717171717250,"sequence":)" + std::to_string(sequence) +
         extra + "}";
}

DomainEvent event(const std::string& domain, std::int64_t sequence) {
  return {"Chrome", domain, "https", std::nullopt, "Page", 1717171717.25, sequence};
}

std::string frames(const std::vector<std::string>& payloads) {
  std::string bytes;
  for (const std::string& payload : payloads) bytes += NativeMessagingHost::frame(payload);
  return bytes;
}

// Every frame in the bytes, in order; a test fails on bytes that are not whole frames.
std::vector<std::string> unframe(const std::string& bytes) {
  test::PiecewiseSource source{bytes};
  const NativeMessagingHost::ByteSource reader = std::ref(source);
  std::vector<std::string> payloads;
  for (auto read = NativeMessagingHost::readMessage(reader); read.status == NativeMessagingHost::ReadStatus::message;
       read = NativeMessagingHost::readMessage(reader))
    payloads.push_back(read.payload);
  EXPECT_EQ(source.offset, bytes.size()) << "the output ends inside a frame";
  return payloads;
}

const std::string kAccepted5 = R"({"accepted":true,"sequence":5})";
const std::string kRefused = R"({"accepted":false})";

// The host program as a browser starts it: framed messages on its standard input, a
// session bus, a runtime folder for the pasteboard, and the secret in its environment.
class BrowserHostRun {
 public:
  struct Result {
    int exitStatus = -1;
    std::vector<std::string> replies;
    std::string log;
  };

  explicit BrowserHostRun(std::string busAddress) : busAddress_(std::move(busAddress)) {
    std::filesystem::create_directories(runtime());
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
  }

  std::filesystem::path runtime() const { return folder_.path() / "runtime"; }

  Result run(const std::string& input, const std::optional<std::string>& secret) {
    test::writeFileBytes(folder_.path() / "input", input);
    const auto output = folder_.path() / "output";
    const auto program = test::siblingProgram("lanternmoss-browser-host");
    const auto process = test::runForked([&] {
      const int in = ::open((folder_.path() / "input").c_str(), O_RDONLY);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(in, STDIN_FILENO);
      ::dup2(out, STDOUT_FILENO);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
      if (secret)
        ::setenv("BROWSER_BRIDGE_SHARED_SECRET", secret->c_str(), 1);
      else
        ::unsetenv("BROWSER_BRIDGE_SHARED_SECRET");
      ::execl(program.c_str(), program.c_str(), "chrome-extension://abcdefghijklmnopabcdefghijklmnop/", nullptr);
      ::_exit(127);
    });
    return {process.exitStatus, unframe(test::fileBytes(output)), process.output};
  }

  std::optional<DomainEvent> pasteboardEvent() const {
    FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), runtime() / "lanternmoss");
    const auto data = pasteboard.data(SafariSharedBridge::pasteboardType);
    if (!data) return std::nullopt;
    return SafariSharedBridge::verifiedEventFromPasteboardData(*data, kTestSecret);
  }

 private:
  std::string busAddress_;
  test::TemporaryFolder folder_;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(BrowserHost, AnswersEveryFramedMessageAndAnnouncesEachAcceptedOneOnce) {
  test::PrivateDBus bus;
  test::BridgeNotificationWitness witness(bus.address());
  BrowserHostRun host(bus.address());
  const auto result =
      host.run(frames({message("Docs.Example.com", 5), "[1,2]", "{not json", "",
                       R"({"type":"ACTIVE_PAGE","domain":"a.com","urlScheme":"https"})", message("news.example", -3)}),
               kTestSecret);
  EXPECT_EQ(result.exitStatus, 0) << result.log;
  EXPECT_EQ(result.replies, (std::vector<std::string>{kAccepted5, kRefused, kRefused, kRefused, kRefused,
                                                      R"({"accepted":true,"sequence":0})"}));
  EXPECT_EQ(occurrences(result.log, "Rejected Safari native message because it could not be parsed."), 4u);
  EXPECT_EQ(occurrences(result.log, "Stored Safari domain event for browser bridge seq 5"), 1u) << result.log;
  EXPECT_EQ(occurrences(result.log, "Stored Safari domain event for browser bridge seq 0"), 1u) << result.log;

  ASSERT_TRUE(witness.catchUp());
  EXPECT_EQ(witness.userInfos().size(), 2u);
  EXPECT_EQ(witness.verifiedEvents(kTestSecret), (std::vector{event("docs.example.com", 5), event("news.example", 0)}));
  // The pasteboard keeps only the latest event.
  EXPECT_EQ(host.pasteboardEvent(), event("news.example", 0));
  struct stat status {};
  ASSERT_EQ(::stat((host.runtime() / "lanternmoss").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(BrowserHost, WithoutTheSharedSecretStoresAndAnnouncesNothing) {
  test::PrivateDBus bus;
  test::BridgeNotificationWitness witness(bus.address());
  BrowserHostRun host(bus.address());
  const auto result = host.run(frames({message("docs.example.com", 5)}), std::nullopt);
  EXPECT_EQ(result.exitStatus, 0) << result.log;
  EXPECT_EQ(result.replies, std::vector{kRefused});
  // The log says what happened: nothing was stored, and the message was rejected.
  EXPECT_EQ(occurrences(result.log, "Stored Safari domain event"), 0u) << result.log;
  EXPECT_EQ(
      occurrences(result.log, "Rejected Safari native message because bridge authentication state was unavailable."),
      1u)
      << result.log;
  EXPECT_FALSE(std::filesystem::exists(host.runtime() / "lanternmoss" / SafariSharedBridge::pasteboardName));
  ASSERT_TRUE(witness.catchUp());
  EXPECT_TRUE(witness.userInfos().empty());
}

TEST(BrowserHost, WithoutASessionBusTheExtensionIsNotToldTheEventWasAccepted) {
  BrowserHostRun host("unix:path=/nonexistent/lanternmoss-bus");
  const auto result = host.run(frames({message("docs.example.com", 5)}), kTestSecret);
  EXPECT_EQ(result.exitStatus, 0) << result.log;
  EXPECT_EQ(result.replies, std::vector{kRefused});
  // The signed event still waits on the pasteboard for the application's poll.
  EXPECT_EQ(host.pasteboardEvent(), event("docs.example.com", 5));
}

TEST(BrowserHost, ALengthAboveTheCapIsRefusedAndEndsTheHost) {
  test::PrivateDBus bus;
  BrowserHostRun host(bus.address());
  std::string oversized = NativeMessagingHost::frame("");
  const std::uint32_t huge = 0xFFFFFFF0;
  std::memcpy(oversized.data(), &huge, sizeof huge);
  const auto result = host.run(
      frames({message("docs.example.com", 5)}) + oversized + "{}" + frames({message("late.example", 6)}), kTestSecret);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.replies, (std::vector{kAccepted5, kRefused}));
}

TEST(BrowserHost, ALengthBeyondTheEndOfInputEndsTheHostCleanly) {
  test::PrivateDBus bus;
  BrowserHostRun host(bus.address());
  const std::string truncated = NativeMessagingHost::frame(message("late.example", 6));
  for (const std::string& tail : {truncated.substr(0, truncated.size() - 1), truncated.substr(0, 2), std::string()}) {
    const auto result = host.run(frames({message("docs.example.com", 5)}) + tail, kTestSecret);
    EXPECT_EQ(result.exitStatus, 0) << result.log;
    EXPECT_EQ(result.replies, std::vector{kAccepted5});
  }
}

TEST(BrowserHost, ReadsFramesInPiecesOfAnySizeAndChecksTheLengthBeforeReadingOn) {
  using ReadStatus = NativeMessagingHost::ReadStatus;
  const std::string largest(NativeMessagingHost::maximumMessageLength, 'x');
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    const std::string input = frames({"{}", "", largest});
    test::PiecewiseSource source{input, piece};
    const NativeMessagingHost::ByteSource reader = std::ref(source);
    EXPECT_EQ(NativeMessagingHost::readMessage(reader).payload, "{}");
    const auto empty = NativeMessagingHost::readMessage(reader);
    EXPECT_EQ(empty.status, ReadStatus::message);
    EXPECT_EQ(empty.payload, "");
    EXPECT_EQ(NativeMessagingHost::readMessage(reader).payload.size(), largest.size());
    EXPECT_EQ(NativeMessagingHost::readMessage(reader).status, ReadStatus::endOfInput);
  }
  const std::string tooLongInput = NativeMessagingHost::frame(largest + "x");
  test::PiecewiseSource tooLong{tooLongInput, 4096};
  EXPECT_EQ(NativeMessagingHost::readMessage(std::ref(tooLong)).status, ReadStatus::tooLarge);
  EXPECT_EQ(tooLong.offset, 4u);  // only the length was read
}

}  // namespace
}  // namespace lanternmoss
