// The session-start prompt's computed values (which switches can be changed for each mode and
// camera setting, the chips, the mode cards), the mode explainer's texts per mode, and the
// first-tap markers of the modes in a real user-defaults file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/VocabularyTexts.hpp"
#include "platform/UserDefaults.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"
#include "ui/presenters/SessionModeExplainerPresentation.hpp"
#include "ui/presenters/SessionModeFirstTap.hpp"
#include "ui/presenters/SessionStartPromptPresentation.hpp"
#include "ui/presenters/SessionStartTexts.hpp"

namespace lanternmoss::test {
namespace {

using M = FocusSessionMode;

struct Enabled {
  bool camera;
  bool phone;
  bool attention;
  bool operator==(const Enabled&) const = default;
};

void PrintTo(const Enabled& e, std::ostream* out) {
  *out << "camera " << e.camera << ", phone " << e.phone << ", attention " << e.attention;
}

Enabled enabledRows(const SessionStartPromptPresentation& prompt) {
  return {prompt.signalRows.at(0).isEnabled, prompt.signalRows.at(1).isEnabled, prompt.signalRows.at(2).isEnabled};
}

TextFixtureState prompt(M mode, bool camera, bool attentionSignals = true) {
  TextFixtureState state;
  state.promptMode = mode;
  state.promptCamera = camera;
  state.attentionSignalsEnabled = attentionSignals;
  return state;
}

TEST_F(CoordinatorTextTable, TheStartSwitchesThatCanBeChangedFollowTheModeTheCameraAndTheAttentionSetting) {
  check<Enabled>(
      {
          {"screen focus, camera on", prompt(M::screenFocus, true), Enabled{true, true, true}},
          {"camera off disables phone and attention", prompt(M::screenFocus, false), Enabled{true, false, false}},
          {"strict, camera on", prompt(M::strictAccountability, true), Enabled{true, true, true}},
          {"mixed study never asks for attention", prompt(M::mixedStudy, true), Enabled{true, true, false}},
          {"mixed study, camera off", prompt(M::mixedStudy, false), Enabled{true, false, false}},
          {"camera-less disables the camera", prompt(M::cameraLess, false), Enabled{false, false, false}},
          {"camera-less even with the camera switch on", prompt(M::cameraLess, true), Enabled{false, true, true}},
          {"attention signals off disable attention everywhere", prompt(M::screenFocus, true, false),
           Enabled{true, true, false}},
          {"attention signals off, strict", prompt(M::strictAccountability, true, false), Enabled{true, true, false}},
      },
      [](SessionCoordinator& c) { return enabledRows(SessionStartPromptPresentation::make(c)); });
}

TEST_F(CoordinatorTextTable, TheSignalsCardNamesTheModeAndTheRowsReadTheCoordinatorsLines) {
  for (M mode : sessionModesInOrder()) {
    SCOPED_TRACE(std::string(rawValue(mode)));
    test::apply(harness.coordinator(), prompt(mode, mode != M::cameraLess));
    // The grid may be hidden; the subtitle and the rows follow the mode all the same.
    harness.coordinator().interface.sessionStartShowsModePicker.set(false);
    const SessionStartPromptPresentation presented = SessionStartPromptPresentation::make(harness.coordinator());
    EXPECT_FALSE(presented.showsSessionModeSection);
    EXPECT_EQ(presented.signalsSubtitle, SessionStartPromptPresentation::signalsSubtitleFor(mode));
    ASSERT_EQ(presented.signalRows.size(), 3u);
    EXPECT_EQ(presented.signalRows[0].title, "Camera tracking");
    EXPECT_EQ(presented.signalRows[0].detail, sessionStartCameraLine(harness.coordinator()));
    EXPECT_EQ(presented.signalRows[1].title, "Phone detection");
    EXPECT_EQ(presented.signalRows[1].detail, sessionStartPhoneLine(harness.coordinator()));
    EXPECT_EQ(presented.signalRows[2].title, "Attention required");
    EXPECT_EQ(presented.signalRows[2].detail, sessionStartAttentionLine(harness.coordinator()));
    EXPECT_EQ(presented.signalRows[0].isEnabled, mode != M::cameraLess);
  }
  EXPECT_EQ(SessionStartPromptPresentation::signalsSubtitleFor(M::cameraLess),
            "Keeps the camera off and relies on app, browser, and idle signals only.");
  EXPECT_EQ(SessionStartPromptPresentation::signalsSubtitleFor(M::mixedStudy),
            "Best when you stay at your desk but switch between your screen and other materials. Phone checks only "
            "work in the webcam frame.");
}

TEST_F(CoordinatorTextTable, TheSwitchesWriteThroughTheCoordinatorWhichKeepsWhatACameraLessModeForbids) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, prompt(M::strictAccountability, true));
  SessionStartPromptPresentation::selectMode(c, M::cameraLess);
  SessionStartPromptPresentation presented = SessionStartPromptPresentation::make(c);
  EXPECT_EQ(c.interface.sessionStartMode.get(), M::cameraLess);
  EXPECT_FALSE(presented.signalRows[0].isOn);
  EXPECT_FALSE(presented.signalRows[1].isOn);
  EXPECT_FALSE(presented.signalRows[2].isOn);
  // Turning the camera on in a camera-less mode leaves every switch off.
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::cameraTracking, true);
  EXPECT_FALSE(c.interface.sessionStartCameraTrackingEnabled.get());

  // The phone cannot be switched on while the camera is off; with the camera on it can.
  SessionStartPromptPresentation::selectMode(c, M::screenFocus);
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::cameraTracking, false);
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::phoneDetection, true);
  EXPECT_FALSE(c.interface.sessionStartPhoneDetectionEnabled.get());
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::cameraTracking, true);
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::phoneDetection, true);
  EXPECT_TRUE(c.interface.sessionStartPhoneDetectionEnabled.get());
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::attentionRequired, false);
  EXPECT_FALSE(c.interface.sessionStartRequiresAttentionForFocus.get());
  SessionStartPromptPresentation::setSignal(c, SessionStartSignal::attentionRequired, true);
  EXPECT_TRUE(c.interface.sessionStartRequiresAttentionForFocus.get());
  // The mode choice is recorded for the prompt's surface, once per change.
  EXPECT_EQ(harness.lastCapture("session_mode_selected").at("surface_id"), "session_start_prompt");
  EXPECT_EQ(harness.lastCapture("session_mode_selected").at("session_mode"), "screen_focus");
}

TEST_F(CoordinatorTextTable, AChipLightsOnlyForTheGoalItSpellsExactly) {
  struct Case {
    const char* goal;
    std::vector<bool> lit;
  };
  const std::vector<Case> cases{
      {"", {false, false, false, false, false}},         {"Study", {true, false, false, false, false}},
      {"study", {false, false, false, false, false}},    {"Planning", {false, false, false, false, true}},
      {"Reading ", {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goal);
    harness.coordinator().interface.sessionStartGoalText.set(c.goal);
    const SessionStartPromptPresentation presented = SessionStartPromptPresentation::make(harness.coordinator());
    EXPECT_EQ(presented.goalText, c.goal);
    std::vector<std::string> titles;
    std::vector<bool> lit;
    for (const SessionStartSuggestionChip& chip : presented.suggestions) {
      titles.push_back(chip.title);
      lit.push_back(chip.isHighlighted);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Study", "Working", "Writing", "Reading", "Planning"}));
    EXPECT_EQ(lit, c.lit);
  }
}

TEST(SessionModeCards, EachModeHasItsTitleSymbolDescriptionAndLabelsInGridOrder) {
  const std::vector<SessionModeCardPresentation> cards = SessionModeCardPresentation::all(M::strictAccountability);
  const std::vector<SessionModeCardPresentation> expected{
      {M::screenFocus, "Screen Focus", "display",
       "Best when the work stays on your computer. Brief look-aways are okay, and phone checks stay off.", false,
       "Choose Screen Focus", "Learn about Screen Focus"},
      {M::mixedStudy, "Mixed Study", "square.stack.3d.up",
       "Best when you switch between your screen and other materials. It assumes focus unless Lanternmoss sees a "
       "clear break. Phone checks only work when the phone enters the webcam frame.",
       false, "Choose Mixed Study", "Learn about Mixed Study"},
      {M::strictAccountability, "Strict Accountability", "shield",
       "The strictest option. Stay present, keep your phone out of the webcam frame, and keep your eyes on screen.",
       true, "Choose Strict Accountability", "Learn about Strict Accountability"},
      {M::cameraLess, "Camera-less", "video.slash",
       "Keeps the camera off and tracks focus from app, browser, and idle activity.", false, "Choose Camera-less",
       "Learn about Camera-less"},
  };
  EXPECT_EQ(cards, expected);
}

TEST(SessionModeExplainer, EachModeHasItsFourSectionsAndItsContinueTitle) {
  struct Case {
    M mode;
    std::string title;
    std::string symbol;
    std::string continueTitle;
  };
  const std::vector<Case> cases{
      {M::screenFocus, "Screen Focus", "display", "Use Screen Focus"},
      {M::mixedStudy, "Mixed Study", "square.stack.3d.up", "Use Mixed Study"},
      {M::strictAccountability, "Strict Accountability", "shield", "Use Strict Accountability"},
      {M::cameraLess, "Camera-less", "video.slash", "Use Camera-less"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const SessionModeExplainerContent& content = explainerContent(c.mode);
    const SessionModeExplainerPresentation explainer = SessionModeExplainerPresentation::make(c.mode);
    EXPECT_EQ(explainer.title, c.title);
    EXPECT_EQ(explainer.symbolName, c.symbol);
    EXPECT_EQ(explainer.summary, content.summary);
    EXPECT_EQ(explainer.summaryNote, "You can switch to a different mode any time before you start.");
    const std::vector<SessionModeExplainerRowPresentation> rows{
        {"Best when", content.bestWhen, "target", NamedColor::accent},
        {"What it pays attention to", content.paysAttentionTo, "eye", NamedColor::accent},
        {"What is okay", content.whatIsOkay, "checkmark.circle", NamedColor::green},
        {"Pick another mode if", content.pickAnotherModeIf, "arrow.triangle.swap", NamedColor::orange},
    };
    EXPECT_EQ(explainer.rows, rows);
    EXPECT_EQ(explainer.closeTitle, "Close");
    EXPECT_EQ(explainer.continueTitle, c.continueTitle);
    EXPECT_EQ(explainer.closeButtonLabel, "Close Session Mode Explainer");
  }
}

class SessionModeFirstTapTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder.path() / "user-defaults.json"; }

  TemporaryFolder folder;
};

TEST_F(SessionModeFirstTapTest, OnlyTheFirstTapOfAModeExplainsItAndOtherModesKeepTheirMarkers) {
  FileUserDefaults defaults(file());
  defaults.setBool("focus_session_mode_first_tap_explainer_seen_strict_accountability", false);
  SessionModeFirstTap firstTap(defaults);
  EXPECT_TRUE(firstTap.explainsOnTap(M::cameraLess));
  EXPECT_FALSE(firstTap.explainsOnTap(M::cameraLess));
  EXPECT_FALSE(firstTap.explainsOnTap(M::cameraLess));

  // Another process on the same file (the next launch) reads the marker too.
  FileUserDefaults later(file());
  EXPECT_EQ(later.boolValue("focus_session_mode_first_tap_explainer_seen_camera_less"), true);
  EXPECT_EQ(later.boolValue("focus_session_mode_first_tap_explainer_seen_screen_focus"), std::nullopt);
  EXPECT_EQ(later.boolValue("focus_session_mode_first_tap_explainer_seen_mixed_study"), std::nullopt);
  // A marker stored false counts as not explained and is left alone until its own tap.
  EXPECT_EQ(later.boolValue("focus_session_mode_first_tap_explainer_seen_strict_accountability"), false);
  SessionModeFirstTap again(later);
  EXPECT_FALSE(again.hasExplained(M::strictAccountability));
  EXPECT_TRUE(again.explainsOnTap(M::strictAccountability));
  EXPECT_TRUE(again.hasExplained(M::strictAccountability));
  EXPECT_FALSE(again.hasExplained(M::mixedStudy));
}

TEST_F(SessionModeFirstTapTest, AnExplainerOpenedFromTheInfoButtonCountsAsTheFirstTap) {
  FileUserDefaults defaults(file());
  SessionModeFirstTap firstTap(defaults);
  firstTap.markExplained(M::mixedStudy);
  EXPECT_FALSE(firstTap.explainsOnTap(M::mixedStudy));
  EXPECT_TRUE(firstTap.explainsOnTap(M::screenFocus));
}

TEST_F(SessionModeFirstTapTest, AMarkerThatCannotBeKeptStillExplainsTheTapAndFailsNothing) {
  // The file's place is taken by a folder, so no change can be written.
  std::filesystem::create_directories(file());
  FileUserDefaults defaults(file());
  SessionModeFirstTap firstTap(defaults);
  EXPECT_TRUE(firstTap.explainsOnTap(M::cameraLess));
  EXPECT_FALSE(firstTap.hasExplained(M::cameraLess));
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

}  // namespace
}  // namespace lanternmoss::test
