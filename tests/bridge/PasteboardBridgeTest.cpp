#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/platform/TemporaryFolder.hpp"
#include "tests/storage/StorageTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using SafariBridge::DomainEvent;
using SafariSharedBridge::pasteboardType;

class PasteboardBridgeTest : public ::testing::Test {
 protected:
  FilePasteboard pasteboard() const {
    return FilePasteboard(std::string(SafariSharedBridge::pasteboardName), folder.path() / "lanternmoss",
                          log.logger("Pasteboard"));
  }
  std::optional<DomainEvent> readBack(const std::optional<std::string>& secret = testing::kTestSecret) const {
    const auto data = pasteboard().data(pasteboardType);
    if (!data) return std::nullopt;
    return SafariSharedBridge::verifiedEventFromPasteboardData(*data, secret);
  }

  testing::TemporaryFolder folder;
  test::CapturedLog log;
};

TEST_F(PasteboardBridgeTest, AWrittenEventVerifiesAndEachWriteReplacesTheLast) {
  FilePasteboard board = pasteboard();
  DomainEvent first = testing::sampleEvent();
  SafariSharedBridge::writeEventToPasteboard(board, first, testing::kTestSecret);
  EXPECT_EQ(readBack(), first);

  DomainEvent second = first;
  second.domain = "news.example.org";
  second.href.reset();
  second.sequence = 43;
  SafariSharedBridge::writeEventToPasteboard(board, second, testing::kTestSecret);
  EXPECT_EQ(readBack(), second);
  EXPECT_EQ(readBack(testing::kOtherSecret), std::nullopt);
  EXPECT_EQ(readBack(std::nullopt), std::nullopt);

  // The envelope is compact JSON with the time in seconds since 2001.
  const Json envelope = parseJson(*board.data(pasteboardType));
  EXPECT_EQ(envelope["event"]["emittedAt"], 1717171717.25 - 978307200.0);
  EXPECT_EQ(envelope["signature"], *bridgeSignature(second, testing::kTestSecret));
  EXPECT_FALSE(envelope["event"].contains("href"));
}

TEST_F(PasteboardBridgeTest, WithoutAUsableSecretThePasteboardIsLeftAsItWas) {
  FilePasteboard board = pasteboard();
  SafariSharedBridge::writeEventToPasteboard(board, testing::sampleEvent(), testing::kTestSecret);
  const auto before = board.data(pasteboardType);
  DomainEvent other = testing::sampleEvent();
  other.sequence = 99;
  SafariSharedBridge::writeEventToPasteboard(board, other, std::nullopt);
  SafariSharedBridge::writeEventToPasteboard(board, other, "no base64");
  other.emittedAt = std::numeric_limits<double>::infinity();
  SafariSharedBridge::writeEventToPasteboard(board, other, testing::kTestSecret);
  EXPECT_EQ(board.data(pasteboardType), before);
}

struct EnvelopeCase {
  std::string name;
  std::string data;
  bool verifies = false;
};

TEST(PasteboardEnvelopeTest, OnlyAnIntactEnvelopeVerifiesAndItsEventIsTakenAsDecoded) {
  // A signed event with fields no parser would have produced: the signature binds them.
  const DomainEvent odd{" Safari ", " Docs.Example.COM ", "HTTPS", "", std::nullopt, 1717171717.25, -4};
  const std::string signature = *bridgeSignature(odd, testing::kTestSecret);
  const std::string reference = formatJsonDouble(odd.emittedAt - 978307200.0);
  const std::string event = R"({"browser":" Safari ","domain":" Docs.Example.COM ","urlScheme":"HTTPS","href":"",)"
                            R"("emittedAt":)" +
                            reference + R"(,"sequence":-4})";
  const auto envelope = [&](const std::string& eventJson, const std::string& signatureJson) {
    return R"({"signature":)" + signatureJson + R"(,"event":)" + eventJson + "}";
  };
  std::string unixTime = event;
  unixTime.replace(unixTime.find(reference), reference.size(), formatJsonDouble(odd.emittedAt));
  const std::vector<EnvelopeCase> cases = {
      {"intact, members in any order", envelope(event, "\"" + signature + "\""), true},
      {"written by our encoder", encodeJsonText(SafariSharedBridge::AuthenticatedBridgeEnvelope{odd, signature}), true},
      {"null pageTitle reads as absent",
       envelope(event.substr(0, event.size() - 1) + R"(,"pageTitle":null,"extra":true})", "\"" + signature + "\""),
       true},
      {"signature with white space around it", envelope(event, "\" " + signature + "\""), false},
      {"signature with a line break after it", envelope(event, "\"" + signature + "\\n\""), false},
      {"time as seconds since 1970", envelope(unixTime, "\"" + signature + "\""), false},
      {"no signature", R"({"event":)" + event + "}", false},
      {"signature not a string", envelope(event, "1"), false},
      {"event without a sequence",
       envelope(R"({"browser":"Safari","domain":"a","urlScheme":"https","emittedAt":1})", "\"" + signature + "\""),
       false},
      {"sequence as text",
       envelope(R"({"browser":"Safari","domain":"a","urlScheme":"https","emittedAt":1,"sequence":"1"})",
                "\"" + signature + "\""),
       false},
      {"not JSON", "signature=" + signature, false},
      {"empty", "", false},
      {"deeply nested", std::string(60000, '[') + std::string(60000, ']'), false},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verified = SafariSharedBridge::verifiedEventFromPasteboardData(c.data, testing::kTestSecret);
    if (c.verifies)
      EXPECT_EQ(verified, odd);
    else
      EXPECT_EQ(verified, std::nullopt);
  }
  EXPECT_EQ(SafariSharedBridge::verifiedEventFromPasteboardData(envelope(event, "\"" + signature + "\""), std::nullopt),
            std::nullopt);
}

// The native host and the application are separate processes; the tool stands in for the
// other one. The secret reaches it through its environment, never its command line.
class CrossProcessPasteboardTest : public ::testing::Test {
 protected:
  testing::TemporaryFolder folder;
  testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (folder.path() / "run").string()};
  testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
  testing::ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", testing::kTestSecret};
  const std::string tool = std::string(LM_BINARY_DIR) + "/lm_bridge_tool";
  const fs::path pasteboardFolder = folder.path() / "run" / "lanternmoss";
  const fs::path pasteboardFile = pasteboardFolder / std::string(SafariSharedBridge::pasteboardName);

  void SetUp() override { fs::create_directory(folder.path() / "run"); }
};

TEST_F(CrossProcessPasteboardTest, AnEventWrittenByOneProcessVerifiesInTheOther) {
  const auto written =
      testing::runProcess({tool, "write",
                           R"({"type":"active_page","browser":"Safari","domain":" Docs.Example.com","urlScheme":"https",
           "href":"https://docs.example.com/guide","title":"Guide","emittedAtMs":1717171717250,"sequence":5})"});
  ASSERT_EQ(written.exitStatus, 0) << written.output;

  EXPECT_EQ(testing::runProcess({"stat", "-c", "%a %u", pasteboardFolder.string()}).output,
            "700 " + std::to_string(::geteuid()) + "\n");
  EXPECT_EQ(testing::runProcess({"stat", "-c", "%a %u", pasteboardFile.string()}).output,
            "600 " + std::to_string(::geteuid()) + "\n");

  const FilePasteboard board(std::string(SafariSharedBridge::pasteboardName));
  const auto data = board.data(pasteboardType);
  ASSERT_TRUE(data);
  EXPECT_EQ(SafariSharedBridge::verifiedEventFromPasteboardData(*data, testing::kTestSecret),
            (DomainEvent{"Safari", "docs.example.com", "https", "https://docs.example.com/guide", "Guide",
                         1717171717.25, 5}));
  // What the tool wrote is the envelope alone: no secret in it.
  EXPECT_EQ(data->find(testing::kTestSecret), std::string::npos);

  // And the other way round.
  FilePasteboard writer(std::string(SafariSharedBridge::pasteboardName));
  SafariSharedBridge::writeEventToPasteboard(writer, testing::sampleEvent(), testing::kTestSecret);
  const auto read = testing::runProcess({tool, "read"});
  ASSERT_EQ(read.exitStatus, 0) << read.output;
  EXPECT_EQ(read.output, *encodeCanonicalBridgeEvent(testing::sampleEvent()) + "\n");
}

TEST_F(CrossProcessPasteboardTest, TheReaderFollowsNoPlantedLinkAndRefusesAnOversizedFile) {
  // A correctly signed envelope, but reached only through a symbolic link.
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  FilePasteboard decoy(std::string(SafariSharedBridge::pasteboardName), elsewhere);
  SafariSharedBridge::writeEventToPasteboard(decoy, testing::sampleEvent(), testing::kTestSecret);
  fs::create_directories(pasteboardFolder);
  fs::permissions(pasteboardFolder, fs::perms::owner_all);
  fs::create_symlink(decoy.path(), pasteboardFile);
  const auto throughLink = testing::runProcess({tool, "read"});
  EXPECT_EQ(throughLink.exitStatus, 1);
  EXPECT_NE(
      throughLink.output.find("Refused pasteboard com.velmora.Lanternmoss.browserBridge: its file is a symbolic link"),
      std::string::npos)
      << throughLink.output;

  // Sparse, so it costs no disk; read whole it would take gigabytes of memory.
  fs::remove(pasteboardFile);
  testing::writeFileBytes(pasteboardFile, std::string(pasteboardType) + "\n{");
  fs::resize_file(pasteboardFile, std::uintmax_t{8} << 30);
  const auto oversized = testing::runProcess({tool, "read"});
  EXPECT_EQ(oversized.exitStatus, 1);
  EXPECT_NE(oversized.output.find("its file is larger than 65536 bytes"), std::string::npos) << oversized.output;
}

}  // namespace
}  // namespace lanternmoss
