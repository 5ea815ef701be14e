// The settings screen in the real main window's root view, offscreen, over a real coordinator:
// its nine cards in order in a column that scrolls without indicators; every control calls its
// setter once per change and shows the stored value again when the store refuses; the camera
// is probed when shown and when video devices come or go, not per redraw; the data reset asks
// first, in a sheet that never outlives the screen; and the exports and browser setup go where
// they should.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <functional>

#include "app/LanternmossApp.hpp"
#include "app/RootSplitView.hpp"
#include "coordinator/ExportFiles.hpp"
#include "tests/coordinator/SettingsReads.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/screens/settings/LocalDataResetSheet.hpp"
#include "ui/screens/settings/SettingsScreen.hpp"

namespace lanternmoss::test {
namespace {

void settleSettings() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open() {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    view->show();
    coordinator().interface.selectedDestination.set(AppDestination::settings);
    settleSettings();
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }
  SettingsScreen& screen() {
    auto* shown = qobject_cast<SettingsScreen*>(view->currentScreen());
    if (!shown) throw std::runtime_error("the settings screen is not shown");
    return *shown;
  }
  template <class T = QWidget>
  T* child(const char* name) {
    auto* found = screen().findChild<T*>(name);
    if (!found) throw std::runtime_error(std::string("no widget ") + name);
    return found;
  }
  QString label(const char* name) { return child<QLabel>(name)->text(); }
  // Whether the widget's row shows (rows hide as a whole).
  bool rowShows(const char* name) { return child(name)->isVisibleTo(&screen()); }
  std::optional<std::string> banner() {
    auto* strip = view->findChild<WarningBannerStrip*>("warningBanner");
    if (!strip->isVisible()) return std::nullopt;
    return strip->textLabel()->text().toStdString();
  }
  LocalDataResetSheet* resetSheet() { return qobject_cast<LocalDataResetSheet*>(view->sheetHost().current()); }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

TEST_F(SettingsScreenTest, NineCardsStandInOrderInAColumnThatScrollsWithoutIndicators) {
  std::vector<std::string> titles;
  int lastTop = -1;
  for (const SettingsCardHeading& heading : SettingsCardTable::cards()) {
    DashboardCard* card = screen().card(heading.card);
    ASSERT_NE(card, nullptr);
    titles.push_back(card->titleLabel()->text().toStdString());
    EXPECT_EQ(card->subtitleLabel()->text().toStdString(), heading.subtitle);
    EXPECT_GT(card->y(), lastTop);
    if (lastTop >= 0) {
      EXPECT_GE(card->y() - lastTop, 20);
    }
    lastTop = card->y();
  }
  EXPECT_EQ(titles.front(), "Scoring");
  EXPECT_EQ(titles.back(), "Technical Details");
  QScrollArea* scroll = screen().scrollArea();
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Far taller than the window: the last card is reached by scrolling.
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// From now on every stored write of a setting is counted, by key.
void countSettingWrites(const CoordinatorHarness& harness) {
  sqlite3Tool(harness.databasePath(),
              "CREATE TABLE setting_writes (key TEXT); "
              "CREATE TRIGGER count_insert AFTER INSERT ON app_settings BEGIN INSERT INTO setting_writes "
              "VALUES (NEW.key); END; "
              "CREATE TRIGGER count_update AFTER UPDATE ON app_settings BEGIN INSERT INTO setting_writes "
              "VALUES (NEW.key); END;");
}

std::size_t settingWrites(const CoordinatorHarness& harness, const std::string& key) {
  return harness.rows("SELECT key FROM setting_writes WHERE key = '" + key + "';").size();
}

// Every control, clicked once to a new value and once on the value it shows: one stored write
// of its setting, and none for the value already shown.
TEST_F(SettingsScreenTest, EachControlCallsItsSetterOncePerChange) {
  struct Case {
    const char* control;
    const char* key;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"scoringMode.permissive", "focus_scoring_mode", "permissive"},
      {"samplingMode.battery_saver", "sampling_mode", "battery_saver"},
      {"cameraQuality.hd_1080p", "camera_capture_quality", "hd_1080p"},
      {"loginSwitch", "automatic_session_on_login_enabled", "true"},
      {"notificationSwitch", "live_notifications_enabled", "false"},
      {"attentionRequireSwitch", "requires_attention_for_focus_by_default", "false"},
      {"attentionSwitch", "attention_signals_enabled", "false"},
  };
  harness.cameraProbe().setDevices({fakeCamera({{1280, 720}, {1920, 1080}})});
  screen().probeCameraQualities();
  settleSettings();
  countSettingWrites(harness);
  for (const Case& one : cases) {
    SCOPED_TRACE(one.control);
    child<QAbstractButton>(one.control)->click();
    EXPECT_EQ(settingWrites(harness, one.key), 1u);
    EXPECT_EQ(storedSetting(harness, one.key), one.stored);
    settleSettings();
    // The picker's segment or the switch now shows the stored value.
    auto* clicked = child<QAbstractButton>(one.control);
    EXPECT_EQ(clicked->isChecked(), std::string(one.stored) != "false");
    if (!clicked->objectName().endsWith("Switch")) {
      clicked->click();
      settleSettings();
      EXPECT_EQ(settingWrites(harness, one.key), 1u) << "the value already shown is not set again";
    }
  }
}

// A store that refuses: the setter's error in the banner, the control back on the stored value.
TEST_F(SettingsScreenTest, ARefusedWriteLeavesTheControlOnTheStoredValueAndTheErrorInTheBanner) {
  struct Case {
    const char* control;
    const char* showing;  // the segment or switch that shows the stored value
    bool checked;
  };
  const std::vector<Case> cases = {
      {"scoringMode.permissive", "scoringMode.strict", true},
      {"samplingMode.balanced", "samplingMode.standard", true},
      {"notificationSwitch", "notificationSwitch", true},
      {"attentionSwitch", "attentionSwitch", true},
      {"loginSwitch", "loginSwitch", false},
  };
  refuseSettingWrites(harness);
  for (const Case& one : cases) {
    SCOPED_TRACE(one.control);
    coordinator().interface.warningBanner.set(std::nullopt);
    settleSettings();
    child<QAbstractButton>(one.control)->click();
    settleSettings();
    EXPECT_EQ(child<QAbstractButton>(one.showing)->isChecked(), one.checked);
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->rfind("Lanternmoss could not read or save its data.", 0), 0u) << *banner();
  }
  EXPECT_EQ(label("scoringExplanation").toStdString(),
            "Only explicitly productive apps or domains count as focused. Neutral rules stay neutral, and everything "
            "else counts as distracted time.");
}

TEST_F(SettingsScreenTest, AChangeMadeElsewhereShowsAtOnce) {
  coordinator().setScoringMode(FocusScoringMode::permissive);
  coordinator().setAttentionSignalsEnabled(false);
  settleSettings();
  EXPECT_TRUE(child<QAbstractButton>("scoringMode.permissive")->isChecked());
  EXPECT_EQ(label("scoringExplanation").toStdString(),
            "Time counts as focused unless the frontmost app or domain is explicitly distracting.");
  EXPECT_FALSE(child<QAbstractButton>("attentionSwitch")->isChecked());
  EXPECT_FALSE(child<QAbstractButton>("attentionRequireSwitch")->isEnabled());
  EXPECT_TRUE(child<QAbstractButton>("attentionRequireSwitch")->isChecked()) << "greyed, still the stored value";
  EXPECT_TRUE(rowShows("attentionHint"));
  EXPECT_EQ(label("attentionStatusValue"), "Off");
  EXPECT_FALSE(child<QAbstractButton>("setBaselineButton")->isEnabled());
  // A baseline saved earlier can be cleared even while a new one cannot be set.
  coordinator().settings.attentionCalibration.set(AttentionCalibration{kHarnessStart, 2, -1, 0, std::nullopt});
  settleSettings();
  EXPECT_TRUE(child<QAbstractButton>("clearBaselineButton")->isEnabled());
  EXPECT_FALSE(child<QAbstractButton>("setBaselineButton")->isEnabled());
  // The technical line stays folded until asked for.
  EXPECT_FALSE(rowShows("attentionSignalDetail"));
  child<QAbstractButton>("attentionTechnicalToggle")->click();
  EXPECT_TRUE(rowShows("attentionSignalDetail"));
  EXPECT_EQ(label("attentionSignalDetail"), "Disabled");
}

TEST_F(SettingsScreenTest, TheCameraCardFollowsThePermissionWithItsButtons) {
  using Permission = CameraPermissionState;
  struct Case {
    Permission permission;
    bool block;
    const char* primary;
    bool recheck;
  };
  const std::vector<Case> cases = {
      {Permission::notDetermined, true, "Request Camera Access", false},
      {Permission::denied, true, "Show Camera Access Steps", true},
      {Permission::restricted, true, "Show Camera Access Steps", true},
      {Permission::unavailable, true, "Check Camera Again", false},
      {Permission::authorized, false, "", false},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(rawValue(one.permission));
    coordinator().inputs.cameraPermissionState.set(one.permission);
    settleSettings();
    EXPECT_EQ(rowShows("cameraPrimaryButton"), one.block);
    EXPECT_EQ(rowShows("cameraAccessExplanation"), one.block);
    if (one.block) {
      EXPECT_EQ(child<QAbstractButton>("cameraPrimaryButton")->text(), one.primary);
    }
    EXPECT_EQ(rowShows("cameraRecheckButton"), one.recheck);
  }
  // Without a camera: no picker, "Unavailable" and the sentence for no quality.
  EXPECT_FALSE(rowShows("cameraQualityPicker"));
  EXPECT_EQ(label("cameraQualityValue"), "Unavailable");
  EXPECT_FALSE(rowShows("cameraChangesApply"));

  // Denied: the first button opens the privacy settings and asks to come back.
  coordinator().inputs.cameraPermissionState.set(Permission::denied);
  settleSettings();
  child<QAbstractButton>("cameraPrimaryButton")->click();
  settleSettings();
  EXPECT_EQ(banner(),
            "Give your user access to the camera (usually by joining the video group and signing in again), then come "
            "back and choose Check Camera Access Again in Settings or Privacy.");
}

TEST_F(SettingsScreenTest, TheCameraIsProbedWhenShownAndWhenDevicesChangeNeverPerRedraw) {
  TemporaryFolder devices;
  SettingsScreen own(coordinator(), coordinator(), nullptr, devices.path());
  own.resize(900, 700);
  own.show();
  settleSettings();
  EXPECT_EQ(own.cameraProbeCount(), 1);
  // Redraws of every kind, each second's clock among them.
  for (int second = 1; second <= 5; ++second) {
    harness.clock().advance(1);
    coordinator().tick();
    coordinator().setScoringMode(second % 2 ? FocusScoringMode::permissive : FocusScoringMode::strict);
    settleSettings();
  }
  EXPECT_EQ(own.cameraProbeCount(), 1);

  // A camera is plugged in: its node appears, the card shows its qualities.
  harness.cameraProbe().setDevices({fakeCamera({{1280, 720}, {1920, 1080}})});
  std::ofstream(devices.path() / "ttyS9") << "";
  std::ofstream(devices.path() / "video0") << "";
  QElapsedTimer waited;
  waited.start();
  while (own.cameraProbeCount() == 1 && waited.elapsed() < 5000) QTest::qWait(20);
  EXPECT_EQ(own.cameraProbeCount(), 2) << "one probe for the camera, none for the other device";
  EXPECT_TRUE(own.findChild<SegmentedPicker*>("cameraQualityPicker")->isVisibleTo(&own));

  // Hidden and shown again (the window came back).
  own.hide();
  own.show();
  settleSettings();
  EXPECT_EQ(own.cameraProbeCount(), 3);
}

TEST_F(SettingsScreenTest, DeleteLocalDataAsksFirstAndOnlyTheSheetsDestructiveButtonDeletes) {
  harness.start("Essay");
  coordinator().stopSessionManually();
  coordinator().interface.selectedDestination.set(AppDestination::settings);
  settleSettings();
  ASSERT_EQ(harness.rows("SELECT id FROM focus_sessions;").size(), 1u);

  child<QAbstractButton>("deleteLocalDataButton")->click();
  settleSettings();
  ASSERT_NE(resetSheet(), nullptr);
  EXPECT_TRUE(screen().isConfirmingLocalDataReset());
  EXPECT_EQ(resetSheet()->findChild<QLabel*>("localDataResetTitle")->text(), "Delete Local Data?");
  EXPECT_EQ(harness.rows("SELECT id FROM focus_sessions;").size(), 1u) << "the card's button deletes nothing";

  resetSheet()->cancelButton()->click();
  settleSettings();
  EXPECT_EQ(resetSheet(), nullptr);
  EXPECT_FALSE(screen().isConfirmingLocalDataReset());
  EXPECT_EQ(harness.rows("SELECT id FROM focus_sessions;").size(), 1u);

  // Escape is Cancel too.
  child<QAbstractButton>("deleteLocalDataButton")->click();
  settleSettings();
  QTest::keyClick(resetSheet(), Qt::Key_Escape);
  settleSettings();
  EXPECT_EQ(resetSheet(), nullptr);

  coordinator().setScoringMode(FocusScoringMode::permissive);
  child<QAbstractButton>("deleteLocalDataButton")->click();
  settleSettings();
  resetSheet()->deleteButton()->click();
  settleSettings();
  EXPECT_EQ(harness.rows("SELECT id FROM focus_sessions;").size(), 0u);
  EXPECT_EQ(storedSetting(harness, "focus_scoring_mode"), std::nullopt);
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Deleted local Lanternmoss data and reset the app.");
  // An empty profile: the first-open onboarding over the home screen.
  EXPECT_EQ(view->sheets().presented(), RootSheet::firstOpenOnboarding);
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::home);
  EXPECT_TRUE(coordinator().history.recentSessions.get().empty());
}

TEST_F(SettingsScreenTest, TheConfirmationDoesNotOutliveTheScreen) {
  child<QAbstractButton>("deleteLocalDataButton")->click();
  settleSettings();
  ASSERT_NE(resetSheet(), nullptr);
  coordinator().interface.selectedDestination.set(AppDestination::home);
  settleSettings();
  EXPECT_EQ(resetSheet(), nullptr);
  coordinator().interface.selectedDestination.set(AppDestination::settings);
  settleSettings();
  EXPECT_EQ(resetSheet(), nullptr);
  EXPECT_FALSE(screen().isConfirmingLocalDataReset());
}

TEST_F(SettingsScreenTest, AClickAnywhereOnAnExportCardExportsItsKind) {
  const std::vector<std::pair<const char*, const char*>> cards = {
      {"exportArchive", "Export Technical Archive"},
      {"exportSessions", "Export Session Summary CSV"},
      {"exportTimeline", "Export State Timeline CSV"},
  };
  for (const auto& [name, title] : cards) {
    SCOPED_TRACE(name);
    harness.fileDialogs().answerSave(std::nullopt);
    auto* card = child<QAbstractButton>(name);
    // On its description, near the bottom left.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, card->height() / 2));
    ASSERT_FALSE(harness.fileDialogs().shown.empty());
    EXPECT_EQ(harness.fileDialogs().shown.back().title, title);
  }
  EXPECT_EQ(harness.fileDialogs().shown.size(), 3u);
  EXPECT_EQ(coordinator().interface.warningBanner.get(), std::nullopt) << "a cancelled panel says nothing";

  // Narrow, the three stand in one column in their order; wide, in one row.
  auto* archive = child("exportArchive");
  auto* timeline = child("exportTimeline");
  view->resize(700, 760);
  settleSettings();
  EXPECT_LT(archive->y(), timeline->y());
  EXPECT_EQ(archive->x(), timeline->x());
  view->resize(1400, 760);
  settleSettings();
  EXPECT_EQ(archive->y(), timeline->y());
  EXPECT_LT(archive->x(), timeline->x());
}

// What each card saves is the coordinator's export text of its kind, as it stands after the save
// (the archive, written as it is read and not kept, as the coordinator computes it).
TEST_F(SettingsScreenTest, EachExportSavesTheCoordinatorsTextOfItsKind) {
  harness.start("Essay");
  coordinator().stopSessionManually();
  coordinator().interface.selectedDestination.set(AppDestination::settings);
  settleSettings();
  SessionCoordinator& c = coordinator();
  const std::vector<std::pair<const char*, std::function<std::string()>>> cards = {
      {"exportArchive", [&c] { return c.exportFiles().refreshExportText(ExportFileKind::archiveJSON); }},
      {"exportSessions", [&c] { return c.history.sessionCSVExportText.get(); }},
      {"exportTimeline", [&c] { return c.history.segmentCSVExportText.get(); }},
  };
  for (const auto& [name, kept] : cards) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = harness.folder() / (std::string(name) + ".out");
    harness.fileDialogs().answerSave(file);
    child<QAbstractButton>(name)->click();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(kept().empty());
    EXPECT_EQ(fileBytes(file), kept());
    EXPECT_EQ(coordinator().interface.warningBanner.get()->rfind("Exported ", 0), 0u);
  }
}

TEST_F(SettingsScreenTest, OpenBrowserSetupWaitsForTheStartPromptToGo) {
  coordinator().interface.showsSessionStartPrompt.set(true);
  settleSettings();
  child<QAbstractButton>("openBrowserSetupButton")->click();
  settleSettings();
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_EQ(view->sheets().presented(), RootSheet::browserSetup);
  EXPECT_EQ(coordinator().interface.browserSetupSurfaceID, "settings");
}

TEST_F(SettingsScreenTest, TelemetryControlsAreDisabledWithoutAConfiguredProvider) {
  // The harness's build allows analytics but has no key.
  EXPECT_FALSE(child<QAbstractButton>("telemetrySwitch")->isEnabled());
  EXPECT_FALSE(child<QAbstractButton>("telemetryResetButton")->isEnabled());
  EXPECT_EQ(label("telemetryProvidersValue"), "PostHog");
  EXPECT_EQ(label("telemetryDetail").toStdString(), telemetryStatusDetail(coordinator()));
}

}  // namespace
}  // namespace lanternmoss::test
