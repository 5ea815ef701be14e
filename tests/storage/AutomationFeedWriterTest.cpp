#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "storage/LocalAutomationFeedWriter.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using Record = LocalAutomationFeedRecord;

// 2026-03-01T08:30:00.250Z
constexpr Date kEmittedAt = 1772353800.25;

Record makeRecord(Record::Payload payload) {
  return Record{.schema = "lanternmoss.automation/v1",
                .recordId = "rec-1",
                .emittedAt = kEmittedAt,
                .effectiveLocalDate = "2026-03-01",
                .payload = std::move(payload)};
}

Record::StateSegmentPayload bareSegment() {
  return {.segmentID = 42,
          .sessionID = "S-1",
          .state = "focused",
          .reason = "rule_productive",
          .startedAt = "2026-03-01T08:00:00.000Z",
          .endedAt = "2026-03-01T08:01:30.500Z",
          .durationSeconds = 90.5};
}

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

class AutomationFeedWriter : public ::testing::Test {
 protected:
  std::set<fs::path> tree() const {
    std::set<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(support_)) entries.insert(entry.path());
    return entries;
  }

  test::TemporaryFolder folder_;
  const fs::path support_ = folder_.path();
};

TEST_F(AutomationFeedWriter, ConstructionKeepsTheLayoutAndTouchesNoFile) {
  fs::create_directories(support_ / "Other");
  const auto before = tree();

  const LocalAutomationFeedWriter writer(LocalAutomationFeedWriter::feedDirectory(support_),
                                         LocaleContext::make("de_DE", "Europe/Berlin"));

  EXPECT_EQ(tree(), before);
  EXPECT_FALSE(fs::exists(support_ / "AutomationFeed"));
  EXPECT_EQ(writer.directoryURL().string(), (support_ / "AutomationFeed" / "v1").string() + "/");
  EXPECT_EQ(writer.manifestURL().string(), (support_ / "AutomationFeed" / "v1" / "manifest.json").string());
  EXPECT_EQ(writer.recordsDirectoryURL().string(), (support_ / "AutomationFeed" / "v1" / "records").string() + "/");
  EXPECT_EQ(writer.calendar(), LocaleContext::make("de_DE", "Europe/Berlin"));
  EXPECT_FALSE(writer.encoder().pretty);
  EXPECT_TRUE(writer.encoder().sortKeys);
}

TEST_F(AutomationFeedWriter, FolderGivenWithOrWithoutTrailingSeparatorGivesTheSamePaths) {
  const LocalAutomationFeedWriter plain(support_ / "feed", {});
  const LocalAutomationFeedWriter marked(support_ / "feed" / "", {});
  EXPECT_EQ(plain.directoryURL(), marked.directoryURL());
  EXPECT_EQ(plain.manifestURL(), marked.manifestURL());
  EXPECT_EQ(plain.recordsDirectoryURL(), marked.recordsDirectoryURL());
}

TEST_F(AutomationFeedWriter, SegmentRecordWithoutOptionalsIsCompactSortedAndHasSevenPayloadKeys) {
  const LocalAutomationFeedWriter writer(support_, {});
  EXPECT_EQ(writer.encode(makeRecord(bareSegment())),
            R"({"effectiveLocalDate":"2026-03-01","emittedAt":"2026-03-01T08:30:00.250Z",)"
            R"("payload":{"durationSeconds":90.5,"endedAt":"2026-03-01T08:01:30.500Z","reason":"rule_productive",)"
            R"("segmentID":42,"sessionID":"S-1","startedAt":"2026-03-01T08:00:00.000Z","state":"focused"},)"
            R"("recordId":"rec-1","recordType":"state_segment_upsert","schema":"lanternmoss.automation\/v1"})");
}

TEST_F(AutomationFeedWriter, SegmentRecordWritesEveryPresentOptionalWithItsJsonType) {
  auto payload = bareSegment();
  payload.sourceLabel = "Xcode";
  payload.appLabel = "Xcode";
  payload.appClassification = "productive";
  payload.domainLabel = "github.com";
  payload.domainClassification = "productive";
  payload.cameraHealth = "ok";
  payload.cameraPersonPresent = true;
  payload.cameraPhoneVisible = false;
  payload.cameraStudyMaterialVisible = false;
  payload.cameraStudyMaterialConfidence = 0.0;
  payload.cameraStudyMaterialKind = "notes";
  payload.cameraHeadPose = "forward";
  payload.cameraDisplayAttention = "on_display";
  payload.cameraAttentionMode = "calibrated";
  payload.cameraAttentionEvidence = "pose";
  const LocalAutomationFeedWriter writer(support_, {});
  const Json json = parseJson(writer.encode(makeRecord(payload)));
  const Json& p = json.at("payload");

  const std::vector<std::string> expected{"appClassification",
                                          "appLabel",
                                          "cameraAttentionEvidence",
                                          "cameraAttentionMode",
                                          "cameraDisplayAttention",
                                          "cameraHeadPose",
                                          "cameraHealth",
                                          "cameraPersonPresent",
                                          "cameraPhoneVisible",
                                          "cameraStudyMaterialConfidence",
                                          "cameraStudyMaterialKind",
                                          "cameraStudyMaterialVisible",
                                          "domainClassification",
                                          "domainLabel",
                                          "durationSeconds",
                                          "endedAt",
                                          "reason",
                                          "segmentID",
                                          "sessionID",
                                          "sourceLabel",
                                          "startedAt",
                                          "state"};
  EXPECT_EQ(keysOf(p), expected);
  EXPECT_TRUE(p.at("cameraPersonPresent").is_boolean());
  EXPECT_EQ(p.at("cameraPhoneVisible"), false);
  EXPECT_TRUE(p.at("cameraStudyMaterialConfidence").is_number());
  EXPECT_TRUE(p.at("segmentID").is_number_integer());
}

TEST_F(AutomationFeedWriter, SummaryRecordWritesPrimarySourceOnlyWhenPresent) {
  Record::SessionSummaryPayload summary{.sessionID = "S-1",
                                        .startedAt = "2026-03-01T08:00:00.000Z",
                                        .endedAt = "2026-03-01T09:00:00.000Z",
                                        .status = "stopped",
                                        .origin = "manual",
                                        .samplingMode = "standard",
                                        .sessionMode = "mixed_study",
                                        .requiresAttentionForFocus = true,
                                        .scoringMode = "strict",
                                        .focusedSeconds = 3000,
                                        .neutralSeconds = 300.5,
                                        .phoneSeconds = 0,
                                        .digitalSeconds = 120,
                                        .awaySeconds = 60,
                                        .unknownSeconds = 0,
                                        .setupSeconds = 19.5,
                                        .interruptions = 3,
                                        .focusRate = 0.8333};
  const LocalAutomationFeedWriter writer(support_, {});

  const Json without = parseJson(writer.encode(makeRecord(summary))).at("payload");
  EXPECT_EQ(without.size(), 18u);
  EXPECT_FALSE(without.contains("primarySource"));
  EXPECT_TRUE(without.at("interruptions").is_number_integer());
  EXPECT_EQ(without.at("interruptions"), 3);
  for (const char* key : {"focusedSeconds", "neutralSeconds", "phoneSeconds", "digitalSeconds", "awaySeconds",
                          "unknownSeconds", "setupSeconds", "focusRate"})
    EXPECT_TRUE(without.at(key).is_number()) << key;
  EXPECT_EQ(without.at("neutralSeconds"), 300.5);
  EXPECT_EQ(without.at("requiresAttentionForFocus"), true);

  summary.primarySource = "github.com";
  const Json with = parseJson(writer.encode(makeRecord(summary))).at("payload");
  EXPECT_EQ(with.size(), 19u);
  EXPECT_EQ(with.at("primarySource"), "github.com");
}

TEST_F(AutomationFeedWriter, LifecycleRecordWritesAllTenKeysEvenWhenEmpty) {
  const LocalAutomationFeedWriter writer(support_, {});
  const Json payload = parseJson(writer.encode(makeRecord(Record::SessionLifecyclePayload{}))).at("payload");
  const std::vector<std::string> expected{
      "event",        "eventAt",     "origin",    "reason",      "requiresAttentionForFocus",
      "samplingMode", "scoringMode", "sessionID", "sessionMode", "startedAt"};
  EXPECT_EQ(keysOf(payload), expected);
  EXPECT_EQ(payload.at("requiresAttentionForFocus"), false);
}

TEST_F(AutomationFeedWriter, RecordTypeFollowsThePayload) {
  const struct {
    Record::Payload payload;
    LocalAutomationFeedRecordType type;
    const char* raw;
  } cases[] = {
      {Record::SessionLifecyclePayload{}, LocalAutomationFeedRecordType::sessionLifecycle, "session_lifecycle"},
      {bareSegment(), LocalAutomationFeedRecordType::stateSegmentUpsert, "state_segment_upsert"},
      {Record::SessionSummaryPayload{}, LocalAutomationFeedRecordType::sessionSummary, "session_summary"},
  };
  const LocalAutomationFeedWriter writer(support_, {});
  for (const auto& c : cases) {
    const Record record = makeRecord(c.payload);
    EXPECT_EQ(record.recordType(), c.type);
    EXPECT_EQ(parseJson(writer.encode(record)).at("recordType"), c.raw);
  }
}

TEST_F(AutomationFeedWriter, EmittedAtIsUtcWithMillisecondsWhateverTheLocalZone) {
  Json json;
  {
    const test::ScopedEnvironment zone("TZ", "Pacific/Kiritimati");  // UTC+14: local time is a day ahead
    ::tzset();
    const LocalAutomationFeedWriter writer(support_, LocaleContext::make("en_US", "Pacific/Kiritimati"));
    Record record = makeRecord(bareSegment());
    record.emittedAt = 1772366400.125;  // 2026-03-01T12:00:00.125Z, already 2 March in Kiritimati
    json = parseJson(writer.encode(record));
  }
  ::tzset();
  EXPECT_EQ(json.at("emittedAt"), "2026-03-01T12:00:00.125Z");
}

TEST_F(AutomationFeedWriter, NonFiniteNumbersAreRefusedRatherThanWritten) {
  const LocalAutomationFeedWriter writer(support_, {});
  Record badDate = makeRecord(bareSegment());
  badDate.emittedAt = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(writer.encode(badDate), JsonError);

  auto payload = bareSegment();
  payload.durationSeconds = std::numeric_limits<double>::infinity();
  EXPECT_THROW(writer.encode(makeRecord(payload)), JsonError);
}

}  // namespace
}  // namespace lanternmoss
