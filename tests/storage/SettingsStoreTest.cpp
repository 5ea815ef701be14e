#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/AppSettingKeys.hpp"
#include "model/StateEngineTypes.hpp"
#include "storage/BucketStore.hpp"
#include "tests/storage/SettingsStoreFixture.hpp"

namespace lanternmoss {
namespace {

using test::SettingsStoreFixture;
using Problems = std::vector<BucketStore::SettingProblem>;

constexpr const char* kStoreRaw = "INSERT OR REPLACE INTO app_settings (key, value_json, updated_at) VALUES (?, ?, 0);";

class SettingsStore : public SettingsStoreFixture {
 protected:
  // Stores any value under a key, bypassing the store's writers.
  void storeRaw(std::string_view key, const SQLiteValue& value) { execute(kStoreRaw, {key, value}); }
  // TEXT affinity turns stored numbers into text, so a BLOB is the one value that is not text.
  void storeBlob(const std::string& key) const {
    tool("INSERT OR REPLACE INTO app_settings (key, value_json, updated_at) VALUES ('" + key + "', X'74727565', 0);");
  }
  std::string storedText(const std::string& key) const {
    return tool("SELECT value_json FROM app_settings WHERE key = '" + key + "';");
  }
};

TEST_F(SettingsStore, FreshStoreReadsEveryDefaultAndHoldsNoDefaultRows) {
  BucketStore& s = store();
  EXPECT_EQ(s.samplingMode(), std::nullopt);
  EXPECT_EQ(s.cameraCaptureQuality(CameraCaptureQuality::hd720p), CameraCaptureQuality::hd720p);
  EXPECT_EQ(s.cameraCaptureQuality(CameraCaptureQuality::hd1080p), CameraCaptureQuality::hd1080p);
  EXPECT_EQ(s.focusScoringMode(), FocusScoringMode::strict);
  Problems problems;
  EXPECT_EQ(s.attentionCalibration(&problems), std::nullopt);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.enumSetting<FocusSessionMode>(AppSettingKey::rememberedSessionStartMode), std::nullopt);
  EXPECT_EQ(s.stringSetting(AppSettingKey::telemetryPreferenceSource), std::nullopt);
  EXPECT_EQ(s.dateSetting(AppSettingKey::firstLaunchAt), std::nullopt);
  EXPECT_EQ(s.browserConnectedTrackedAt(BucketStore::BrowserKind::safari), std::nullopt);

  const struct {
    BoolSettingKey key;
    bool expected;
  } booleans[] = {
      {AppSettingKey::telemetryEnabled, false},
      {AppSettingKey::telemetryConsentResolved, false},
      {AppSettingKey::attentionSignalsEnabled, true},
      {AppSettingKey::requiresAttentionForFocusByDefault, true},
      {AppSettingKey::browserOnboardingCompleted, false},
      {AppSettingKey::rememberedCameraTrackingEnabled, true},
      {AppSettingKey::rememberedPhoneDetectionEnabled, false},
      {AppSettingKey::automaticSessionOnLoginEnabled, false},
      {AppSettingKey::liveNotificationsEnabled, true},
  };
  for (const auto& b : booleans) EXPECT_EQ(s.boolSetting(b.key), b.expected) << b.key.key;

  EXPECT_EQ(tool("SELECT group_concat(key) FROM app_settings;"), "catalog_bootstrap_version\n");
}

TEST_F(SettingsStore, WritersStoreTheTextFormsOfTheirTypes) {
  BucketStore& s = store();
  s.setSamplingMode(SamplingMode::batterySaver);
  s.setCameraCaptureQuality(CameraCaptureQuality::hd1080p);
  s.setFocusScoringMode(FocusScoringMode::permissive);
  s.setBoolSetting(AppSettingKey::telemetryEnabled.key, true);
  s.setBoolSetting(AppSettingKey::liveNotificationsEnabled.key, false);
  s.setEnumSetting(AppSettingKey::rememberedSessionStartMode, FocusSessionMode::cameraLess);
  s.setDateSetting(AppSettingKey::firstLaunchAt, 1700000000.0);
  s.setBrowserConnectedTrackedAt(1700000123.25, BucketStore::BrowserKind::chrome);
  s.setSetting(AppSettingKey::firstOpenOnboardingCompletedVersion, AppSettingKey::currentFirstOpenOnboardingVersion);

  EXPECT_EQ(tool("SELECT key, value_json FROM app_settings WHERE key != 'catalog_bootstrap_version' ORDER BY key;"),
            "camera_capture_quality|hd_1080p\n"
            "first_launch_at|1700000000.0\n"
            "first_open_onboarding_completed_version|2026_03_app_v1\n"
            "focus_scoring_mode|permissive\n"
            "live_notifications_enabled|false\n"
            "remembered_session_start_mode|camera_less\n"
            "sampling_mode|battery_saver\n"
            "telemetry_browser_connected_chrome_tracked_at|1700000123.25\n"
            "telemetry_enabled|true\n");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings WHERE typeof(value_json) != 'text' OR updated_at <= 0;"), "0\n");

  BucketStore& again = reopen();
  EXPECT_EQ(again.samplingMode(), SamplingMode::batterySaver);
  EXPECT_EQ(again.cameraCaptureQuality(CameraCaptureQuality::hd720p), CameraCaptureQuality::hd1080p);
  EXPECT_EQ(again.focusScoringMode(), FocusScoringMode::permissive);
  EXPECT_TRUE(again.boolSetting(AppSettingKey::telemetryEnabled));
  EXPECT_FALSE(again.boolSetting(AppSettingKey::liveNotificationsEnabled));
  EXPECT_EQ(again.enumSetting<FocusSessionMode>(AppSettingKey::rememberedSessionStartMode),
            FocusSessionMode::cameraLess);
  EXPECT_EQ(again.dateSetting(AppSettingKey::firstLaunchAt), 1700000000.0);
  EXPECT_EQ(again.browserConnectedTrackedAt(BucketStore::BrowserKind::chrome), 1700000123.25);
  EXPECT_EQ(again.browserConnectedTrackedAt(BucketStore::BrowserKind::safari), std::nullopt);
}

TEST_F(SettingsStore, SetSettingUpdatesTheOneRowOfItsKey) {
  store().setSetting(AppSettingKey::installAttributionDecisionID, "first");
  execute("UPDATE app_settings SET updated_at = 5 WHERE key = ?;", {AppSettingKey::installAttributionDecisionID});
  store().setSetting(AppSettingKey::installAttributionDecisionID, "second");
  EXPECT_EQ(tool("SELECT value_json, updated_at > 5 FROM app_settings WHERE key = 'install_attribution_decision_id';"),
            "second|1\n");
}

TEST_F(SettingsStore, RowsWrittenNowTakeTheirTimeFromTheStoresClock) {
  clock_.set(1000.5);
  store();
  EXPECT_EQ(tool("SELECT DISTINCT created_at FROM bucket_definitions;"), "1000.5\n");
  EXPECT_EQ(tool("SELECT DISTINCT created_at, updated_at FROM rules;"), "1000.5|1000.5\n");
  EXPECT_EQ(tool("SELECT updated_at FROM app_settings WHERE key = 'catalog_bootstrap_version';"), "1000.5\n");

  clock_.set(2000.25);
  store().setBoolSetting(AppSettingKey::telemetryEnabled.key, true);
  store().setSamplingMode(SamplingMode::balanced);
  store().setFocusScoringMode(FocusScoringMode::permissive);
  store().setCameraCaptureQuality(CameraCaptureQuality::hd1080p);
  store().upsertRule(store().allRules().front());
  EXPECT_EQ(tool("SELECT DISTINCT updated_at FROM app_settings WHERE key != 'catalog_bootstrap_version';"),
            "2000.25\n");
  EXPECT_EQ(tool("SELECT created_at, updated_at FROM rules WHERE updated_at != 1000.5;"), "1000.5|2000.25\n");
}

TEST_F(SettingsStore, BooleansAreTrueOnlyForTheExactTextTrue) {
  const struct {
    SQLiteValue stored;
    bool withDefaultTrue;
    bool withDefaultFalse;
  } cases[] = {
      {"true", true, true},  {"false", false, false}, {"TRUE", false, false}, {"1", false, false},
      {"yes", false, false}, {" true", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    storeRaw("some_flag", c.stored);
    EXPECT_EQ(store().boolSetting("some_flag", true), c.withDefaultTrue);
    EXPECT_EQ(store().boolSetting("some_flag", false), c.withDefaultFalse);
  }
  // Not a text (the bytes of "true" as a BLOB): as if there were no value.
  storeBlob("some_flag");
  EXPECT_TRUE(store().boolSetting("some_flag", true));
  EXPECT_FALSE(store().boolSetting("some_flag", false));
}

TEST_F(SettingsStore, DatesReadOnlyFromATextThatIsOneFiniteNumberAndNothingElse) {
  const struct {
    SQLiteValue stored;
    std::optional<Date> expected;
  } cases[] = {
      {"1.5", 1.5},
      {"1700000000.0", 1700000000.0},
      {"1700000000", 1700000000.0},
      {"-0.25", -0.25},
      {"+2.5", 2.5},
      {"1e3", 1000.0},
      {" 1.5", std::nullopt},
      {"1.5 ", std::nullopt},
      {"1.5x", std::nullopt},
      {"", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"0x1p3", 8.0},
      {"-0X1.8", -1.5},
      {"0x", std::nullopt},
      {"0x-1", std::nullopt},
      {"0x1g", std::nullopt},
      {"1,5", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const auto& c : cases) {
    storeRaw(AppSettingKey::telemetryInstallTrackedAt, c.stored);
    EXPECT_EQ(store().dateSetting(AppSettingKey::telemetryInstallTrackedAt), c.expected) << *c.stored.text();
  }
  storeBlob("telemetry_install_tracked_at");
  EXPECT_EQ(store().dateSetting(AppSettingKey::telemetryInstallTrackedAt), std::nullopt);
}

TEST_F(SettingsStore, DateTextIsTheShortestFormThatReadsBackTheSameSeconds) {
  const struct {
    Date date;
    const char* text;
  } cases[] = {
      {1.5, "1.5"},
      {1700000000.0, "1700000000.0"},
      {1700000000.123456, "1700000000.123456"},
      {0.1, "0.1"},
      {0.0, "0.0"},
      {-1.25, "-1.25"},
      {1e-7, "1e-07"},
      {0.0001, "0.0001"},
      {0.00009, "9e-05"},
      // 2^53 is the last magnitude written out in full; the next double takes the exponent form.
      {9007199254740992.0, "9007199254740992.0"},
      {-9007199254740992.0, "-9007199254740992.0"},
      {9007199254740994.0, "9.007199254740994e+15"},
      {1e17, "1e+17"},
  };
  for (const auto& c : cases) {
    store().setDateSetting(AppSettingKey::installAttributionIssuedAt, c.date);
    EXPECT_EQ(storedText("install_attribution_issued_at"), std::string(c.text) + "\n");
    EXPECT_EQ(store().dateSetting(AppSettingKey::installAttributionIssuedAt), c.date) << c.text;
  }
  EXPECT_THROW(store().setDateSetting(AppSettingKey::installAttributionIssuedAt, NAN), std::invalid_argument);
  EXPECT_EQ(store().dateSetting(AppSettingKey::installAttributionIssuedAt), 1e17);
}

TEST_F(SettingsStore, AbsentValuesDeleteTheirRows) {
  BucketStore& s = store();
  s.setDateSetting(AppSettingKey::installAttributionExpiresAt, 1800000000.0);
  s.setInstallAttributionUTMSource("newsletter");
  s.setInstallAttributionUTMMedium("email");
  s.setInstallAttributionUTMCampaign("spring");
  s.setInstallAttributionUTMContent("banner");
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'install_attribution_%';"), "5\n");
  EXPECT_EQ(storedText("install_attribution_utm_campaign"), "spring\n");

  s.setDateSetting(AppSettingKey::installAttributionExpiresAt, std::nullopt);
  s.setInstallAttributionUTMSource(std::nullopt);
  s.setInstallAttributionUTMMedium(std::nullopt);
  s.setInstallAttributionUTMCampaign(std::nullopt);
  s.setInstallAttributionUTMContent(std::nullopt);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'install_attribution_%';"), "0\n");
  EXPECT_EQ(s.dateSetting(AppSettingKey::installAttributionExpiresAt), std::nullopt);
  EXPECT_EQ(s.stringSetting(AppSettingKey::installAttributionUTMSource), std::nullopt);
}

TEST_F(SettingsStore, TypedReadersTakeUnknownTextsAsTheirDefault) {
  const struct {
    const char* text;
    std::optional<SamplingMode> sampling;
    CameraCaptureQuality quality;  // read with the default hd720p
    FocusScoringMode scoring;
  } cases[] = {
      {"standard", SamplingMode::standard, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
      {"balanced", SamplingMode::balanced, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
      {"battery_saver", SamplingMode::batterySaver, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
      {"hd_1080p", std::nullopt, CameraCaptureQuality::hd1080p, FocusScoringMode::strict},
      {"hd_4k", std::nullopt, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
      {"permissive", std::nullopt, CameraCaptureQuality::hd720p, FocusScoringMode::permissive},
      {"Permissive", std::nullopt, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
      {"", std::nullopt, CameraCaptureQuality::hd720p, FocusScoringMode::strict},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    storeRaw(AppSettingKey::samplingMode, c.text);
    storeRaw(AppSettingKey::cameraCaptureQuality, c.text);
    storeRaw(AppSettingKey::focusScoringMode, c.text);
    EXPECT_EQ(store().samplingMode(), c.sampling);
    EXPECT_EQ(store().cameraCaptureQuality(CameraCaptureQuality::hd720p), c.quality);
    EXPECT_EQ(store().focusScoringMode(), c.scoring);
  }
  // An unrecognised value stays stored until the next write.
  EXPECT_EQ(storedText("focus_scoring_mode"), "\n");
}

TEST_F(SettingsStore, RememberedModeReadsTheLegacyOffscreenStudyAsMixedStudy) {
  storeRaw(AppSettingKey::rememberedSessionStartMode, "offscreen_study");
  EXPECT_EQ(store().enumSetting<FocusSessionMode>(AppSettingKey::rememberedSessionStartMode),
            FocusSessionMode::mixedStudy);
  storeRaw(AppSettingKey::rememberedSessionStartMode, "Screen_Focus");
  EXPECT_EQ(store().enumSetting<FocusSessionMode>(AppSettingKey::rememberedSessionStartMode), std::nullopt);
}

TEST_F(SettingsStore, AttentionCalibrationIsStoredAsTheStoresJson) {
  const AttentionCalibration calibration{.capturedAt = kReferenceDateOffset + 100.5,
                                         .baselinePitchDegrees = -4.25,
                                         .baselineYawDegrees = 1,
                                         .baselineRollDegrees = 0.5};
  store().setAttentionCalibration(calibration);
  EXPECT_EQ(storedText("attention_calibration"),
            R"({"capturedAt":100.5,"baselinePitchDegrees":-4.25,"baselineYawDegrees":1,"baselineRollDegrees":0.5})"
            "\n");
  EXPECT_EQ(reopen().attentionCalibration(), calibration);

  AttentionCalibration withEye = calibration;
  withEye.baselineEyeMidY = 0.42;
  store().setAttentionCalibration(withEye);
  EXPECT_EQ(store().attentionCalibration(), withEye);

  store().setAttentionCalibration(std::nullopt);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM app_settings WHERE key = 'attention_calibration';"), "0\n");
  EXPECT_EQ(store().attentionCalibration(), std::nullopt);
}

TEST_F(SettingsStore, UndecodableCalibrationReadsAsNoneAndIsReportedWithoutItsText) {
  const SQLiteValue cases[] = {"{secret-looking text", R"({"capturedAt":"yesterday","baselinePitchDegrees":1})",
                               R"({"baselinePitchDegrees":1})", "[]", ""};
  for (const SQLiteValue& stored : cases) {
    SCOPED_TRACE(*stored.text());
    storeRaw(AppSettingKey::attentionCalibration, stored);
    Problems problems;
    EXPECT_EQ(reopen().attentionCalibration(&problems), std::nullopt);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].key, "attention_calibration");
    EXPECT_FALSE(problems[0].description.empty());
    if (!stored.text()->empty()) {
      EXPECT_EQ(problems[0].description.find(*stored.text()), std::string::npos);
    }
    EXPECT_NO_THROW(store().attentionCalibration());
    // The value is kept until the user saves or clears a calibration.
    EXPECT_EQ(storedText("attention_calibration"), *stored.text() + "\n");
  }
  // A value that is no text gives no calibration, and nothing to report.
  storeBlob("attention_calibration");
  Problems problems;
  EXPECT_EQ(store().attentionCalibration(&problems), std::nullopt);
  EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsStore, KeysAndValuesAreBoundNotPastedIntoStatements) {
  const std::string key = "k'); DELETE FROM rules; --";
  const std::string value = "v'||'x\"; DROP TABLE app_settings; --";
  store().setSetting(key, value);
  EXPECT_EQ(store().stringSetting(key), value);
  store().setDateSetting(key, std::nullopt);
  EXPECT_EQ(store().stringSetting(key), std::nullopt);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM rules;"), "764\n");
}

}  // namespace
}  // namespace lanternmoss
