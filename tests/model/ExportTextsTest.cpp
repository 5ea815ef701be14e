#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "model/ExportTexts.hpp"

namespace lanternmoss {
namespace {

// The exports must not follow the process's numeric locale; German writes "1,500" for 1.5.
class ExportTextsInGermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale (locales-all) is needed";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.3f", 1.5);
    ASSERT_STREQ(printed, "1,500");
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

const std::string kSessionHeader =
    R"("session_id","started_at","ended_at","status","session_origin","goal_text","sampling_mode","session_mode",)"
    R"("focus_seconds","neutral_seconds","phone_seconds","digital_seconds","away_seconds","unknown_seconds",)"
    R"("focus_rate","interruptions","primary_source")";

const std::string kTimelineHeader =
    R"("segment_id","session_id","state","reason","started_at","ended_at","duration_seconds","source_label",)"
    R"("app_bundle_id","app_label","domain","camera_health","camera_person_present","camera_phone_visible",)"
    R"("camera_study_material_visible","camera_study_material_confidence","camera_study_material_kind",)"
    R"("camera_head_pose","camera_display_attention","camera_attention_mode","camera_attention_evidence")";

TEST_F(ExportTextsInGermanLocale, CsvQuotesEveryFieldAndDoublesQuotes) {
  struct Case {
    std::vector<CSVRow> rows;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{}}, ""},
      {{{}, {}}, "\n"},
      {{{"a"}}, "\"a\""},
      {{{""}}, "\"\""},
      {{{"a", "b"}, {"1", "2"}}, "\"a\",\"b\"\n\"1\",\"2\""},
      {{{"say \"hi\"", "x,y", "two\nlines", "cr\r\n"}}, "\"say \"\"hi\"\"\",\"x,y\",\"two\nlines\",\"cr\r\n\""},
      {{{"\"\""}}, "\"\"\"\"\"\""},
      {{{"Grüße · ✓"}}, "\"Grüße · ✓\""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvText(c.rows), c.expected);
}

SessionSnapshot stoppedSession() {
  SessionSnapshot snapshot;
  snapshot.session.id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  snapshot.session.startedAt = 1711846799.25;
  snapshot.session.endedAt = 1711850400.5;
  snapshot.session.status = SessionStatus::stopped;
  snapshot.session.sessionOrigin = SessionOrigin::autoLogin;
  snapshot.session.goalText = "Chapter 3, \"Proofs\"\nand exercises";
  snapshot.session.samplingMode = SamplingMode::batterySaver;
  snapshot.session.sessionMode = FocusSessionMode::mixedStudy;
  snapshot.breakdown = {.focused = 1234.5678,
                        .neutral = 60,
                        .attention = 100,  // no column, but part of the rate's denominator
                        .phone = 0.0005,
                        .digital = 12.3456,
                        .away = 600,
                        .unknown = 2.0625,  // an exact tie: printf-style rounding goes to even
                        .setup = 99,        // in nothing
                        .interruptions = 3};
  snapshot.primarySource = "Safari \u00B7 github.com";
  return snapshot;
}

SessionSnapshot runningSession() {
  SessionSnapshot snapshot;
  snapshot.session.id = "RUNNING";
  snapshot.session.startedAt = 1711846700;
  snapshot.breakdown.setup = 30;
  return snapshot;
}

TEST_F(ExportTextsInGermanLocale, SessionSummaryRowsHoldSeventeenFields) {
  EXPECT_EQ(
      sessionSummaryCSVRow(stoppedSession()),
      (CSVRow{"6F9619FF-8B86-D011-B42D-00C04FC964FF", "2024-03-31T00:59:59.250Z", "2024-03-31T02:00:00.500Z", "stopped",
              "auto_login", "Chapter 3, \"Proofs\"\nand exercises", "battery_saver", "mixed_study", "1234.568",
              "60.000", "0.001", "12.346", "600.000", "2.062", "0.6145", "3", "Safari \u00B7 github.com"}));
  EXPECT_EQ(sessionSummaryCSVRow(runningSession()),
            (CSVRow{"RUNNING", "2024-03-31T00:58:20.000Z", "", "running", "manual", "", "standard", "screen_focus",
                    "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0", ""}));
}

TEST_F(ExportTextsInGermanLocale, SessionSummaryTextIsTheHeaderThenOneLinePerSession) {
  EXPECT_EQ(sessionSummaryCSV({}), kSessionHeader);
  EXPECT_EQ(sessionSummaryCSV({stoppedSession(), runningSession()}),
            kSessionHeader +
                "\n\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"2024-03-31T00:59:59.250Z\",\"2024-03-31T02:00:00.500Z\","
                "\"stopped\",\"auto_login\",\"Chapter 3, \"\"Proofs\"\"\nand exercises\",\"battery_saver\","
                "\"mixed_study\",\"1234.568\",\"60.000\",\"0.001\",\"12.346\",\"600.000\",\"2.062\",\"0.6145\",\"3\","
                "\"Safari \u00B7 github.com\""
                "\n\"RUNNING\",\"2024-03-31T00:58:20.000Z\",\"\",\"running\",\"manual\",\"\",\"standard\","
                "\"screen_focus\",\"0.000\",\"0.000\",\"0.000\",\"0.000\",\"0.000\",\"0.000\",\"0.0000\",\"0\",\"\"");
}

StateSegmentRecord segmentWithFullCamera() {
  StateSegmentRecord segment;
  segment.id = 42;
  segment.sessionID = "S1";
  segment.state = SessionState::digitalDistraction;
  segment.reason = "domain_distracting";
  segment.startedAt = 1711846800;
  segment.endedAt = 1711846865.125;
  segment.payload.app = ActivityClassificationSnapshot{"Safari", "neutral", "com.apple.Safari"};
  segment.payload.domain = ActivityClassificationSnapshot{"youtube.com", "distracting", "youtube.com"};
  segment.payload.sourceLabel = "youtube.com";
  segment.payload.camera = CameraStateSnapshot{.person = true,
                                               .phone = false,
                                               .studyMaterialVisible = true,
                                               .studyMaterialConfidence = 0.4567,
                                               .studyMaterialKind = StudyMaterialKind::notes,
                                               .health = CameraHealth::ok,
                                               .headPose = HeadPose::turnedAway,
                                               .displayAttention = DisplayAttention::onDisplay,
                                               .attentionMode = AttentionMode::calibrated,
                                               .attentionEvidence = "pitch -12.5°, yaw 3.0°"};
  return segment;
}

StateSegmentRecord segmentWithBareCameraEndingEarly() {
  StateSegmentRecord segment;
  segment.id = 43;
  segment.sessionID = "S1";
  segment.state = SessionState::phoneDistraction;
  segment.reason = "phone_visible";
  segment.startedAt = 1711846865.125;
  segment.endedAt = 1711846800;
  segment.payload.camera = CameraStateSnapshot{.person = false, .phone = true, .health = CameraHealth::confidenceLow};
  return segment;
}

StateSegmentRecord segmentWithoutCamera() {
  StateSegmentRecord segment;
  segment.id = 9007199254740993;
  segment.sessionID = "S1";
  segment.state = SessionState::away;
  segment.reason = "idle_afk";
  segment.startedAt = 1711846800;
  segment.endedAt = 1711846800;
  return segment;
}

TEST_F(ExportTextsInGermanLocale, StateTimelineRowsHoldTwentyOneFields) {
  EXPECT_EQ(stateTimelineCSVRow(segmentWithFullCamera()), (CSVRow{"42",
                                                                  "S1",
                                                                  "digital_distraction",
                                                                  "domain_distracting",
                                                                  "2024-03-31T01:00:00.000Z",
                                                                  "2024-03-31T01:01:05.125Z",
                                                                  "65.125",
                                                                  "youtube.com",
                                                                  "",
                                                                  "Safari",
                                                                  "youtube.com",
                                                                  "ok",
                                                                  "true",
                                                                  "false",
                                                                  "true",
                                                                  "0.457",
                                                                  "notes",
                                                                  "turned_away",
                                                                  "on_display",
                                                                  "calibrated",
                                                                  "pitch -12.5°, yaw 3.0°"}));
  // A camera snapshot without its optional readings leaves exactly those five columns empty.
  EXPECT_EQ(stateTimelineCSVRow(segmentWithBareCameraEndingEarly()), (CSVRow{"43",
                                                                             "S1",
                                                                             "phone_distraction",
                                                                             "phone_visible",
                                                                             "2024-03-31T01:01:05.125Z",
                                                                             "2024-03-31T01:00:00.000Z",
                                                                             "0.000",
                                                                             "",
                                                                             "",
                                                                             "",
                                                                             "",
                                                                             "confidence_low",
                                                                             "false",
                                                                             "true",
                                                                             "false",
                                                                             "0.000",
                                                                             "",
                                                                             "",
                                                                             "",
                                                                             "",
                                                                             ""}));
  EXPECT_EQ(stateTimelineCSVRow(segmentWithoutCamera()), (CSVRow{"9007199254740993",
                                                                 "S1",
                                                                 "away",
                                                                 "idle_afk",
                                                                 "2024-03-31T01:00:00.000Z",
                                                                 "2024-03-31T01:00:00.000Z",
                                                                 "0.000",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 ""}));
}

TEST_F(ExportTextsInGermanLocale, StateTimelineTextIsTheHeaderThenOneLinePerSegment) {
  EXPECT_EQ(stateTimelineCSV({}), kTimelineHeader);
  EXPECT_EQ(stateTimelineCSV({segmentWithFullCamera(), segmentWithoutCamera()}),
            kTimelineHeader +
                "\n\"42\",\"S1\",\"digital_distraction\",\"domain_distracting\",\"2024-03-31T01:00:00.000Z\","
                "\"2024-03-31T01:01:05.125Z\",\"65.125\",\"youtube.com\",\"\",\"Safari\",\"youtube.com\",\"ok\","
                "\"true\",\"false\",\"true\",\"0.457\",\"notes\",\"turned_away\",\"on_display\",\"calibrated\","
                "\"pitch -12.5°, yaw 3.0°\""
                "\n\"9007199254740993\",\"S1\",\"away\",\"idle_afk\",\"2024-03-31T01:00:00.000Z\","
                "\"2024-03-31T01:00:00.000Z\",\"0.000\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                "\"\",\"\"");
}

TEST_F(ExportTextsInGermanLocale, JsonIsRePrintedWithSortedKeysTwoSpaceIndentAndEscapedSlashes) {
  const std::string archive =
      R"({"version":1,"exportedAt":"2024-03-31T01:00:00Z","session":{"id":"A","goalText":"read/write \"ch. 2\"",)"
      R"("endedAt":null},"segments":[{"whole":1.0,"payload":{},"tags":[],"rate":2.50,"exp":1e2,)"
      R"("big":9007199254740993}],)"
      R"("events":[],"note":"Grüße ✓\u0001"})";
  EXPECT_EQ(prettyPrintedJSONString(archive),
            "{\n"
            "  \"events\" : [],\n"
            "  \"exportedAt\" : \"2024-03-31T01:00:00Z\",\n"
            "  \"note\" : \"Grüße ✓\\u0001\",\n"
            "  \"segments\" : [\n"
            "    {\n"
            "      \"big\" : 9007199254740993,\n"
            "      \"exp\" : 100,\n"
            "      \"payload\" : {},\n"
            "      \"rate\" : 2.5,\n"
            "      \"tags\" : [],\n"
            "      \"whole\" : 1\n"
            "    }\n"
            "  ],\n"
            "  \"session\" : {\n"
            "    \"endedAt\" : null,\n"
            "    \"goalText\" : \"read\\/write \\\"ch. 2\\\"\",\n"
            "    \"id\" : \"A\"\n"
            "  },\n"
            "  \"version\" : 1\n"
            "}");
}

TEST_F(ExportTextsInGermanLocale, DataThatIsNotJsonComesBackAsUtf8Text) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"not json {", "not json {"},
      {R"({"a": 1,})", R"({"a": 1,})"},
      {"ab\xFF\xFE"
       "cd",
       "ab\uFFFD\uFFFDcd"},
      {"{\"a\":\"\xC3\"}", "{\"a\":\"\uFFFD\"}"},  // invalid UTF-8 inside JSON is not re-printed
      {"{\"a\":\"\xE2\x9C", "{\"a\":\"\uFFFD"},    // data cut inside a character: one U+FFFD
      {R"({"n": 1e999})", R"({"n": 1e999})"},      // a number beyond a double
  };
  for (const auto& [data, expected] : cases) EXPECT_EQ(prettyPrintedJSONString(data), expected) << data;
}

TEST_F(ExportTextsInGermanLocale, DeeplyNestedJsonComesBackUnchangedInsteadOfExhaustingTheStack) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(prettyPrintedJSONString(deep), deep);

  const std::string nested = std::string(100, '[') + std::string(100, ']');
  const std::string printed = prettyPrintedJSONString(nested);
  EXPECT_EQ(printed.substr(0, 7), "[\n  [\n ");
  EXPECT_NE(printed.find("\n" + std::string(2 * 99, ' ') + "[]\n"), std::string::npos);
  EXPECT_EQ(printed.substr(printed.size() - 6), "\n  ]\n]");
}

}  // namespace
}  // namespace lanternmoss
