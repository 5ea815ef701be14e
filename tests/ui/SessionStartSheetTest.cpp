// The session-start prompt as the main window presents it over a real coordinator, and the
// mode cards and explainer on their own, offscreen: Escape and Return, the goal and its chips,
// the switches the coordinator allows, and the first tap that opens a mode's explainer.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/RootSplitView.hpp"
#include "model/VocabularyTexts.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/kit/SessionModeExplainerSheet.hpp"
#include "ui/kit/SessionModeSelectionOption.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/presenters/SessionStartPromptPresentation.hpp"
#include "ui/presenters/SessionStartTexts.hpp"
#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"

namespace lanternmoss::test {
namespace {

using M = FocusSessionMode;

void settleStartSheet() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A key as the keyboard sends it: to the widget with the focus, passed up while unanswered.
void press(QWidget& target, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&target, &down);
  settleStartSheet();
}

std::string modeKey(M mode) { return firstTapExplainerKey(mode); }

class SessionStartSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           [](RootSheet sheet, const SessionView& v, SessionRequests& r) -> QWidget* {
                                             if (sheet == RootSheet::sessionStartPrompt)
                                               return new SessionStartPromptSheet(v, r);
                                             return nullptr;
                                           });
    view->resize(1180, 760);
    view->show();
    settleStartSheet();
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }
  UserDefaults& defaults() { return *harness.coordinator().dependencies().userDefaults; }

  SessionStartPromptSheet& open() {
    coordinator().requestSessionStart(true, true);
    settleStartSheet();
    auto* sheet = qobject_cast<SessionStartPromptSheet*>(view->sheetHost().current());
    if (!sheet) throw std::runtime_error("the prompt did not open");
    return *sheet;
  }
  // Where keys go now: the focused widget of the window.
  QWidget& focused() { return view->focusWidget() ? *view->focusWidget() : *view; }
  template <class T = QWidget>
  T* child(SessionStartPromptSheet& sheet, const char* name) {
    return sheet.findChild<T*>(name);
  }
  SessionModeExplainerSheet* explainer(SessionStartPromptSheet& sheet) {
    return qobject_cast<SessionModeExplainerSheet*>(sheet.explainerHost().current());
  }
  Json sessions() {
    return harness.rows(
        "SELECT goal_text, session_mode, camera_tracking_enabled AS camera, phone_detection_enabled AS phone, "
        "requires_attention_for_focus AS attention FROM focus_sessions");
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

TEST_F(SessionStartSheetTest, OpensAtItsSizeWithTheGoalFieldFocusedAndEscapeCancelsAsCancelDoes) {
  SessionStartPromptSheet& sheet = open();
  EXPECT_EQ(sheet.size(), QSize(720, 560));
  EXPECT_EQ(view->focusWidget(), sheet.goalField());
  // The field's example is drawn in it, not given as its description.
  EXPECT_EQ(qobject_cast<TextField*>(sheet.goalField())->hint(), "Study");
  EXPECT_EQ(sheet.goalField()->placeholderText(), "");
  EXPECT_EQ(child<QLabel>(sheet, "sessionStartTitle")->text().toStdString(),
            coordinator().sessionStartPromptTitleCopy());
  EXPECT_EQ(child<SheetCloseButton>(sheet, "sessionStartCloseGlyph")->accessibleName(), "Close Start Session");
  EXPECT_EQ(child<QAbstractButton>(sheet, "sessionStartConfirm")->text(), "Start Session");
  EXPECT_EQ(child<QAbstractButton>(sheet, "sessionStartCancel")->text(), "Cancel");
  // Typing writes through to the coordinator.
  for (const char* letter : {"T", "o"}) {
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(sheet.goalField(), &typed);
  }
  settleStartSheet();
  EXPECT_EQ(coordinator().interface.sessionStartGoalText.get(), "To");

  press(focused(), Qt::Key_Escape);
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_EQ(coordinator().interface.sessionStartGoalText.get(), "");
  EXPECT_EQ(view->sheetHost().current(), nullptr);
  EXPECT_FALSE(coordinator().live.currentSession.get().has_value());

  // The close glyph cancels too.
  SessionStartPromptSheet& again = open();
  child<QAbstractButton>(again, "sessionStartCloseGlyph")->click();
  settleStartSheet();
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
}

TEST_F(SessionStartSheetTest, ReturnInTheGoalFieldStartsTheSessionOnceWithTheChipsGoal) {
  SessionStartPromptSheet& sheet = open();
  auto* chip = child<QAbstractButton>(sheet, "sessionStartSuggestion.Reading");
  ASSERT_NE(chip, nullptr);
  chip->click();
  settleStartSheet();
  EXPECT_EQ(sheet.goalField()->text(), "Reading");
  EXPECT_TRUE(sheet.presentation().suggestions[3].isHighlighted);
  ASSERT_EQ(view->focusWidget(), sheet.goalField());
  press(*sheet.goalField(), Qt::Key_Return);
  const Json rows = sessions();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["goal_text"], "Reading");
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_EQ(view->sheetHost().current(), nullptr);
}

TEST_F(SessionStartSheetTest, TheSwitchesShowWhatTheCoordinatorDecides) {
  SessionStartPromptSheet& sheet = open();
  auto* camera = child<ToggleSwitch>(sheet, "sessionStartCameraTracking");
  auto* phone = child<ToggleSwitch>(sheet, "sessionStartPhoneDetection");
  auto* attention = child<ToggleSwitch>(sheet, "sessionStartRequiresAttention");
  ASSERT_TRUE(camera && phone && attention);
  sheet.selectMode(M::screenFocus);
  settleStartSheet();
  EXPECT_EQ(camera->accessibleName(), "Camera tracking");
  EXPECT_EQ(phone->accessibleDescription().toStdString(), sessionStartPhoneLine(coordinator()));

  // Camera off: phone and attention go off and cannot be changed.
  camera->click();
  settleStartSheet();
  EXPECT_FALSE(coordinator().interface.sessionStartCameraTrackingEnabled.get());
  EXPECT_FALSE(phone->isChecked());
  EXPECT_FALSE(phone->isEnabled());
  EXPECT_FALSE(attention->isEnabled());
  camera->click();
  settleStartSheet();
  ASSERT_TRUE(phone->isEnabled());
  phone->click();
  settleStartSheet();
  EXPECT_TRUE(coordinator().interface.sessionStartPhoneDetectionEnabled.get());
  EXPECT_TRUE(phone->isChecked());

  // A camera-less mode clears all three and locks the camera.
  sheet.selectMode(M::cameraLess);
  settleStartSheet();
  EXPECT_FALSE(camera->isChecked());
  EXPECT_FALSE(phone->isChecked());
  EXPECT_FALSE(attention->isChecked());
  EXPECT_FALSE(camera->isEnabled());
  EXPECT_EQ(child<QLabel>(sheet, "cardSubtitle")->text(),
            "Keeps the camera off and relies on app, browser, and idle signals only.");
}

// Whether a walk down the accessible tree from `root`, as a screen reader's, meets `target`.
bool reaches(QAccessibleInterface* root, const QObject* target) {
  if (root->object() == target) return true;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* child = root->child(i); child && reaches(child, target)) return true;
  return false;
}

// Each switch's line is read with the switch, as its description, and not again among the
// prompt's texts: in a camera-less session the camera-off sentence is said once, by the card's
// subtitle.
TEST_F(SessionStartSheetTest, EachSwitchsLineIsReadWithItsSwitchAndOnceInThePrompt) {
  SessionStartPromptSheet& sheet = open();
  for (const M mode : {M::cameraLess, M::strictAccountability}) {
    SCOPED_TRACE(modeKey(mode));
    // Chosen without a first tap's explainer over the prompt.
    SessionStartPromptPresentation::selectMode(coordinator(), mode);
    settleStartSheet();
    ASSERT_EQ(explainer(sheet), nullptr);
    QAccessibleInterface* prompt = QAccessible::queryAccessibleInterface(&sheet);
    for (const char* name :
         {"sessionStartCameraTracking", "sessionStartPhoneDetection", "sessionStartRequiresAttention"}) {
      SCOPED_TRACE(name);
      auto* toggle = child<ToggleSwitch>(sheet, name);
      auto* line = child<QLabel>(sheet, (std::string(name) + "Detail").c_str());
      ASSERT_TRUE(toggle && line);
      EXPECT_FALSE(line->text().isEmpty());
      EXPECT_EQ(toggle->accessibleDescription(), line->text());
      EXPECT_TRUE(reaches(prompt, toggle));
      EXPECT_FALSE(reaches(prompt, line));
    }
    EXPECT_TRUE(reaches(prompt, child<QLabel>(sheet, "cardSubtitle")));
  }
}

TEST_F(SessionStartSheetTest, TheFirstTapOfAModeOpensItsExplainerWhoseConfirmKeepsTheModeWithTheKeyboardOnItsCard) {
  SessionStartPromptSheet& sheet = open();
  auto* card = child<QAbstractButton>(sheet, "sessionModeCard.camera_less");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->accessibleName(), "Choose Camera-less");
  card->click();
  settleStartSheet();
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::cameraLess);
  ASSERT_NE(explainer(sheet), nullptr);
  EXPECT_EQ(sheet.selectedSessionModeExplainer(), M::cameraLess);
  EXPECT_EQ(explainer(sheet)->size(), QSize(560, 560));
  EXPECT_EQ(explainer(sheet)->continueButton()->text(), "Use Camera-less");
  EXPECT_NE(view->focusWidget(), sheet.goalField());
  EXPECT_EQ(defaults().boolValue(modeKey(M::cameraLess)), true);
  EXPECT_EQ(defaults().boolValue(modeKey(M::mixedStudy)), std::nullopt);

  // Return confirms the explainer; the prompt stays with the mode chosen, the keyboard on its card.
  press(focused(), Qt::Key_Return);
  EXPECT_EQ(sheet.explainerHost().current(), nullptr);
  EXPECT_FALSE(sheet.selectedSessionModeExplainer().has_value());
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::cameraLess);
  EXPECT_EQ(view->focusWidget(), card);
  EXPECT_FALSE(coordinator().live.currentSession.get().has_value());

  // A second tap only selects.
  child<QAbstractButton>(sheet, "sessionModeCard.screen_focus")->click();
  settleStartSheet();
  ASSERT_NE(explainer(sheet), nullptr);
  explainer(sheet)->closeGlyph()->click();
  settleStartSheet();
  card->click();
  settleStartSheet();
  EXPECT_EQ(explainer(sheet), nullptr);
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::cameraLess);

  // The info button always explains and selects; Escape closes only the explainer, and the
  // keyboard is back on the "?" that opened it, also after Close.
  auto* info = child<QAbstractButton>(sheet, "sessionModeInfo.strict_accountability");
  info->setFocus(Qt::TabFocusReason);
  info->click();
  settleStartSheet();
  ASSERT_NE(explainer(sheet), nullptr);
  EXPECT_EQ(explainer(sheet)->presentation().mode, M::strictAccountability);
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::strictAccountability);
  press(focused(), Qt::Key_Escape);
  EXPECT_EQ(explainer(sheet), nullptr);
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_EQ(view->focusWidget(), info);
  info->click();
  settleStartSheet();
  explainer(sheet)->closeButton()->click();
  settleStartSheet();
  EXPECT_EQ(view->focusWidget(), info);
  // Gone on with the mode ("Use …") from its "?": the keyboard is on the mode's card, now chosen.
  info->click();
  settleStartSheet();
  explainer(sheet)->continueButton()->click();
  settleStartSheet();
  EXPECT_EQ(view->focusWidget(), child<QAbstractButton>(sheet, "sessionModeCard.strict_accountability"));

  // Started from here, the session carries the prompt's choices.
  child<QAbstractButton>(sheet, "sessionModeCard.camera_less")->click();
  settleStartSheet();
  sheet.goalField()->setFocus();
  press(focused(), Qt::Key_Return);
  const Json rows = sessions();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["session_mode"], "camera_less");
  EXPECT_EQ(rows[0]["camera"], 0);
  EXPECT_EQ(rows[0]["phone"], 0);
  EXPECT_EQ(rows[0]["attention"], 0);
}

// Nothing square shows at a sheet's rounded corners: the scroll bar starts below the top
// corner, and the explainer's dimming over the prompt keeps to the prompt's outline.
TEST_F(SessionStartSheetTest, TheScrollBarsAndTheExplainersDimmingKeepClearOfTheRoundedCorners) {
  SessionStartPromptSheet& sheet = open();
  child<QAbstractButton>(sheet, "sessionModeInfo.mixed_study")->click();
  settleStartSheet();
  ASSERT_NE(explainer(sheet), nullptr);
  for (ModalSheet* shown : std::initializer_list<ModalSheet*>{&sheet, explainer(sheet)}) {
    QScrollBar* bar = shown->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QRect placed(bar->mapTo(shown, QPoint(0, 0)), bar->size());
    EXPECT_EQ(placed.right(), shown->width() - 1);
    EXPECT_GE(placed.top(), ModalSheet::kCornerRadius) << shown->objectName().toStdString();
  }

  // The host and the explainer alone, on nothing.
  SheetHost& host = sheet.explainerHost();
  ASSERT_EQ(host.size(), sheet.size());
  QImage backdrop(host.size(), QImage::Format_ARGB32_Premultiplied);
  backdrop.fill(Qt::transparent);
  host.render(&backdrop, QPoint(), QRegion(), QWidget::DrawChildren);
  const int right = backdrop.width() - 1;
  const int bottom = backdrop.height() - 1;
  for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
    EXPECT_EQ(qAlpha(backdrop.pixel(corner)), 0) << corner.x() << "," << corner.y();
  // Beside the narrower explainer, the prompt is dimmed.
  EXPECT_GT(qAlpha(backdrop.pixel(4, backdrop.height() / 2)), 0);
}

TEST_F(SessionStartSheetTest, WithoutTheModePickerTheGridIsGoneButTheSignalsStillFollowTheMode) {
  coordinator().requestSessionStart(true, false);
  settleStartSheet();
  auto* sheet = qobject_cast<SessionStartPromptSheet*>(view->sheetHost().current());
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(child<QWidget>(*sheet, "sessionStartModeSection")->isVisible());
  coordinator().selectSessionStartMode(M::mixedStudy, std::nullopt);
  settleStartSheet();
  EXPECT_FALSE(child<ToggleSwitch>(*sheet, "sessionStartRequiresAttention")->isEnabled());
  EXPECT_EQ(sheet->presentation().signalsSubtitle, SessionStartPromptPresentation::signalsSubtitleFor(M::mixedStudy));
}

TEST(SessionModeExplainerSheet, EscapeDismissesAndReturnContinuesWithoutChangingAnything) {
  int continued = 0;
  int dismissed = 0;
  SessionModeExplainerSheet sheet(
      M::strictAccountability, [&] { ++continued; }, [&] { ++dismissed; });
  sheet.show();
  EXPECT_EQ(sheet.size(), QSize(560, 560));
  EXPECT_EQ(sheet.continueButton()->text(), "Use Strict Accountability");
  EXPECT_EQ(sheet.closeButton()->text(), "Close");
  EXPECT_EQ(sheet.closeGlyph()->accessibleName(), "Close Session Mode Explainer");
  EXPECT_EQ(sheet.findChildren<QLabel*>("explainerRowTitle").size(), 4);
  press(sheet, Qt::Key_Escape);
  EXPECT_EQ(dismissed, 1);
  press(sheet, Qt::Key_Return);
  press(sheet, Qt::Key_Enter);
  EXPECT_EQ(continued, 2);
  // A disabled confirm button does not answer Return.
  sheet.continueButton()->setEnabled(false);
  press(sheet, Qt::Key_Return);
  EXPECT_EQ(continued, 2);
  sheet.closeGlyph()->click();
  EXPECT_EQ(dismissed, 2);
}

struct AppearanceScope {
  explicit AppearanceScope(Appearance appearance) { Palette::setAppearanceOverride(appearance); }
  ~AppearanceScope() { Palette::setAppearanceOverride(Appearance::light); }
};

TEST(SessionStartSelectionCard, TheSelectedCardAloneHasTheAccentBorderSymbolAndLargerShadowInBothSchemes) {
  struct Case {
    Appearance scheme;
    bool selected;
    double fillAlpha;
    double borderWidth;
    double shadowRadius;
    double shadowAlpha;
  };
  const std::vector<Case> cases{
      {Appearance::light, true, 0.96, 1.5, 14, 0.06},
      {Appearance::light, false, 0.9, 1, 8, 0.06},
      {Appearance::dark, true, 0.065, 1.5, 14, 0.2},
      {Appearance::dark, false, 0.038, 1, 8, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme == Appearance::dark ? "dark " : "light ") + (c.selected ? "selected" : "not"));
    AppearanceScope scheme(c.scheme);
    SessionStartSelectionCard card(SessionModeCardPresentation::make(M::mixedStudy, c.selected));
    EXPECT_NEAR(card.fillColor().alphaF(), c.fillAlpha, 0.01);
    EXPECT_EQ(card.fillColor().rgb(), QColor(255, 255, 255).rgb());
    EXPECT_EQ(card.borderWidth(), c.borderWidth);
    EXPECT_EQ(card.shadowRadius(), c.shadowRadius);
    EXPECT_NEAR(card.shadowColor().alphaF(), c.shadowAlpha, 0.01);
    EXPECT_EQ(card.symbolColor().rgb() == Palette::color(NamedColor::accent).rgb(), c.selected);
    EXPECT_EQ(card.borderColor().rgb() == Palette::color(NamedColor::accent).rgb(), c.selected);
  }
}

// The rounded card is the hit area: a click in a corner outside its outline selects nothing.
TEST(SessionStartSelectionCard, OnlyAClickInsideTheRoundedOutlineSelects) {
  int selected = 0;
  SessionModeSelectionOption option(
      SessionModeCardPresentation::make(M::screenFocus, false), [&] { ++selected; }, [] {});
  option.resize(320, 124);
  option.show();
  settleStartSheet();
  QAbstractButton* card = option.cardButton();
  const auto clickAt = [&](QPoint position) {
    QMouseEvent down(QEvent::MouseButtonPress, position, card->mapToGlobal(position), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(card, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, position, card->mapToGlobal(position), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(card, &up);
    settleStartSheet();
  };
  for (const QPoint corner : {QPoint(1, 1), QPoint(1, 122), QPoint(318, 122)}) clickAt(corner);
  EXPECT_EQ(selected, 0);
  clickAt({160, 62});
  clickAt({12, 12});
  EXPECT_EQ(selected, 2);
}

TEST(SessionStartSelectionCard, StaysAt124AndCutsALongDescriptionAfterThreeLines) {
  for (int width : {240, 320, 700}) {
    SCOPED_TRACE(width);
    SessionModeSelectionOption option(
        SessionModeCardPresentation::make(M::mixedStudy, false), [] {}, [] {});
    option.resize(width, option.sizeHint().height());
    option.show();
    settleStartSheet();
    EXPECT_EQ(option.height(), 124);
    EXPECT_EQ(option.cardButton()->height(), 124);
    const QStringList lines = option.cardButton()->descriptionLines();
    EXPECT_LE(lines.size(), 3);
    if (width < 700) {
      EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.join("|").toStdString();
    }
    // The info button sits 8 from the top and the trailing edge.
    EXPECT_EQ(option.infoButton()->geometry(), QRect(width - 8 - 20, 8, 20, 20));
    EXPECT_EQ(option.infoButton()->accessibleName(), "Learn about Mixed Study");
  }
}

}  // namespace
}  // namespace lanternmoss::test
