#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using SafariBridge::DomainEvent;
using SafariSharedBridge::pasteboardType;

class PasteboardBridge : public ::testing::Test {
 protected:
  FilePasteboard pasteboard() const {
    return FilePasteboard(std::string(SafariSharedBridge::pasteboardName), folder.path() / "lanternmoss",
                          log.logger("Pasteboard"));
  }
  std::optional<DomainEvent> readBack(const std::optional<std::string>& secret = test::kTestSecret) const {
    const auto data = pasteboard().data(pasteboardType);
    if (!data) return std::nullopt;
    return SafariSharedBridge::verifiedEventFromPasteboardData(*data, secret);
  }

  test::TemporaryFolder folder;
  test::CapturedLog log;
};

TEST_F(PasteboardBridge, AWrittenEventVerifiesAndEachWriteReplacesTheLast) {
  FilePasteboard board = pasteboard();
  DomainEvent first = test::sampleEvent();
  SafariSharedBridge::writeEventToPasteboard(board, first, test::kTestSecret);
  EXPECT_EQ(readBack(), first);

  DomainEvent second = first;
  second.domain = "news.example.org";
  second.href.reset();
  second.sequence = 43;
  SafariSharedBridge::writeEventToPasteboard(board, second, test::kTestSecret);
  EXPECT_EQ(readBack(), second);
  EXPECT_EQ(readBack(test::kOtherSecret), std::nullopt);
  EXPECT_EQ(readBack(std::nullopt), std::nullopt);

  // The envelope is compact JSON with the time in seconds since 2001.
  const Json envelope = parseJson(*board.data(pasteboardType));
  EXPECT_EQ(envelope["event"]["emittedAt"], 1717171717.25 - 978307200.0);
  EXPECT_EQ(envelope["signature"], *bridgeSignature(second, test::kTestSecret));
  EXPECT_FALSE(envelope["event"].contains("href"));
}

TEST_F(PasteboardBridge, WithoutAUsableSecretThePasteboardIsLeftAsItWas) {
  FilePasteboard board = pasteboard();
  SafariSharedBridge::writeEventToPasteboard(board, test::sampleEvent(), test::kTestSecret);
  const auto before = board.data(pasteboardType);
  DomainEvent other = test::sampleEvent();
  other.sequence = 99;
  SafariSharedBridge::writeEventToPasteboard(board, other, std::nullopt);
  SafariSharedBridge::writeEventToPasteboard(board, other, "no base64");
  other.emittedAt = std::numeric_limits<double>::infinity();
  SafariSharedBridge::writeEventToPasteboard(board, other, test::kTestSecret);
  EXPECT_EQ(board.data(pasteboardType), before);
}

struct EnvelopeCase {
  std::string name;
  std::string data;
  bool verifies = false;
};

TEST(PasteboardEnvelope, OnlyAnIntactEnvelopeVerifiesAndItsEventIsTakenAsDecoded) {
  // A signed event with fields no parser would have produced: the signature binds them.
  const DomainEvent odd{" Safari ", " Docs.Example.COM ", "HTTPS", "", std::nullopt, 1717171717.25, -4};
  const std::string signature = *bridgeSignature(odd, test::kTestSecret);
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
    const auto verified = SafariSharedBridge::verifiedEventFromPasteboardData(c.data, test::kTestSecret);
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
class CrossProcessPasteboard : public ::testing::Test {
 protected:
  test::TemporaryFolder folder;
  test::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (folder.path() / "run").string()};
  test::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
  test::ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", test::kTestSecret};
  const std::string tool = test::siblingProgram("lm_bridge_tool").string();
  const fs::path pasteboardFolder = folder.path() / "run" / "lanternmoss";
  const fs::path pasteboardFile = pasteboardFolder / std::string(SafariSharedBridge::pasteboardName);

  void SetUp() override { fs::create_directory(folder.path() / "run"); }
};

TEST_F(CrossProcessPasteboard, AnEventWrittenByOneProcessVerifiesInTheOther) {
  const auto written =
      test::runProcess({tool, "write",
                        R"({"type":"active_page","browser":"Safari","domain":" Docs.Example.com","urlScheme":"https",
           "href":"https://docs.example.com/guide","title":"Guide","emittedAtMs":1717171717250,"sequence":5})"});
  ASSERT_EQ(written.exitStatus, 0) << written.output;

  EXPECT_EQ(test::runProcess({"stat", "-c", "%a %u", pasteboardFolder.string()}).output,
            "700 " + std::to_string(::geteuid()) + "\n");
  EXPECT_EQ(test::runProcess({"stat", "-c", "%a %u", pasteboardFile.string()}).output,
            "600 " + std::to_string(::geteuid()) + "\n");

  const FilePasteboard board{std::string(SafariSharedBridge::pasteboardName)};
  const auto data = board.data(pasteboardType);
  ASSERT_TRUE(data);
  EXPECT_EQ(SafariSharedBridge::verifiedEventFromPasteboardData(*data, test::kTestSecret),
            (DomainEvent{"Safari", "docs.example.com", "https", "https://docs.example.com/guide", "Guide",
                         1717171717.25, 5}));
  // What the tool wrote is the envelope alone: no secret in it.
  EXPECT_EQ(data->find(test::kTestSecret), std::string::npos);

  // And the other way round.
  FilePasteboard writer{std::string(SafariSharedBridge::pasteboardName)};
  SafariSharedBridge::writeEventToPasteboard(writer, test::sampleEvent(), test::kTestSecret);
  const auto read = test::runProcess({tool, "read"});
  ASSERT_EQ(read.exitStatus, 0) << read.output;
  EXPECT_EQ(read.output, *encodeCanonicalBridgeEvent(test::sampleEvent()) + "\n");
}

TEST_F(CrossProcessPasteboard, TheReaderFollowsNoPlantedLinkAndRefusesAnOversizedFile) {
  // A correctly signed envelope, but reached only through a symbolic link.
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  FilePasteboard decoy(std::string(SafariSharedBridge::pasteboardName), elsewhere);
  SafariSharedBridge::writeEventToPasteboard(decoy, test::sampleEvent(), test::kTestSecret);
  fs::create_directories(pasteboardFolder);
  fs::permissions(pasteboardFolder, fs::perms::owner_all);
  fs::create_symlink(decoy.path(), pasteboardFile);
  const auto throughLink = test::runProcess({tool, "read"});
  EXPECT_EQ(throughLink.exitStatus, 1);
  EXPECT_NE(
      throughLink.output.find("Refused pasteboard com.velmora.Lanternmoss.browserBridge: its file is a symbolic link"),
      std::string::npos)
      << throughLink.output;

  // Sparse, so it costs no disk; read whole it would take gigabytes of memory.
  fs::remove(pasteboardFile);
  test::writeFileBytes(pasteboardFile, std::string(pasteboardType) + "\n{");
  fs::resize_file(pasteboardFile, std::uintmax_t{8} << 30);
  const auto oversized = test::runProcess({tool, "read"});
  EXPECT_EQ(oversized.exitStatus, 1);
  EXPECT_NE(oversized.output.find("its file is larger than 65536 bytes"), std::string::npos) << oversized.output;
}

}  // namespace
}  // namespace lanternmoss
