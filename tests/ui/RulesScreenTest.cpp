// The rules and privacy destinations as the main window shows them over a real coordinator,
// offscreen: saving, deleting, choosing an app, searching, importing a bad file, the width that
// puts list and editor side by side, and the privacy screen's sections, equal cards and browser
// statuses that age with the clock.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/LanternmossApp.hpp"
#include "app/RootSplitView.hpp"
#include "model/TextLimits.hpp"
#include "platform/DesktopEntries.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/BlockButton.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/screens/privacy/PrivacyScreen.hpp"
#include "ui/screens/rules/RuleEditorCard.hpp"
#include "ui/screens/rules/RuleEditorSaveToast.hpp"
#include "ui/screens/rules/RuleListCard.hpp"
#include "ui/screens/rules/RuleTemplateConfirmationSheet.hpp"
#include "ui/screens/rules/RulesScreen.hpp"

namespace lanternmoss::test {
namespace {

void settleRules() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

class RulesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFileBytes(apps.path() / "org.example.Notes.desktop",
                   "[Desktop Entry]\nType=Application\nName=Example Notes\nStartupWMClass=ExampleNotes\n");
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }

  RulesScreen& open(int width = 1100) {
    screen = std::make_unique<RulesScreen>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           std::make_shared<DesktopEntries>(std::vector{apps.path()}), &harness.loop());
    screen->resize(width, 900);
    screen->show();
    settleRules();
    return *screen;
  }

  long long storedRules(const std::string& where) {
    return harness.rows("SELECT COUNT(*) AS n FROM rules WHERE " + where)[0]["n"].get<long long>();
  }

  RuleEditorCard& editor() { return screen->editorCard(); }

  CoordinatorHarness harness;
  TemporaryFolder apps;
  std::unique_ptr<RulesScreen> screen;
};

TEST_F(RulesScreenTest, OpensOnTheFirstRuleAndSavingANewWebsiteStoresItTrimmedAndEmptiesTheEditor) {
  open();
  const std::vector<RuleRecord>& rules = coordinator().history.rules.get();
  ASSERT_FALSE(rules.empty());
  EXPECT_EQ(screen->editorState().selectedRuleID(), rules.front().id);
  const auto before = static_cast<long long>(rules.size());

  editor().newRuleButton().click();
  EXPECT_FALSE(editor().deleteRuleButton().isEnabled());
  EXPECT_FALSE(editor().saveRuleButton().isEnabled());
  editor().valueField().setFocus();
  editor().valueField().insert("  focus-notes.example  ");
  EXPECT_TRUE(editor().saveRuleButton().isEnabled());
  editor().classificationPicker().setCurrentIndex(0);  // Productive
  editor().saveRuleButton().click();
  settleRules();

  EXPECT_EQ(storedRules("match_value = 'focus-notes.example' AND kind = 'domain' AND classification = "
                        "'productive'"),
            1);
  EXPECT_EQ(storedRules("1"), before + 1);
  EXPECT_EQ(screen->editorState().selectedRuleID(), std::nullopt);
  EXPECT_EQ(screen->editorState().draft(), RuleEditorDraft{});
  EXPECT_EQ(editor().valueField().text(), "");
  EXPECT_EQ(editor().toast().message().text(), "Rule saved.");
  EXPECT_TRUE(editor().toast().isVisible());
  EXPECT_EQ(screen->listCard().subtitleLabel()->text().toStdString(),
            std::to_string(before + 1) + " rules in the active catalog.");

  harness.loop().advance(2.3);
  settleRules();
  EXPECT_EQ(editor().toast().feedback(), std::nullopt);
}

TEST_F(RulesScreenTest, EditingAnExistingRuleKeepsItsIdAndDeleteNeedsASelection) {
  open();
  const RuleRecord first = coordinator().history.rules.get().front();
  EXPECT_TRUE(editor().deleteRuleButton().isEnabled());
  editor().classificationPicker().setCurrentIndex(2);  // Distracting
  editor().saveRuleButton().click();
  settleRules();
  EXPECT_EQ(storedRules("id = '" + first.id + "' AND classification = 'distracting'"), 1);
  EXPECT_FALSE(editor().deleteRuleButton().isEnabled());

  // A click in the list selects and loads; delete removes it and moves on to the first rule.
  QListWidget& list = screen->listCard().list();
  list.setCurrentRow(1);
  settleRules();
  const std::string picked = *screen->editorState().selectedRuleID();
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems().front()->text().toStdString().empty(), false);
  EXPECT_TRUE(editor().deleteRuleButton().isEnabled());
  editor().deleteRuleButton().click();
  settleRules();
  EXPECT_EQ(storedRules("id = '" + picked + "'"), 0);
  EXPECT_EQ(screen->editorState().selectedRuleID(), coordinator().history.rules.get().front().id);
}

TEST_F(RulesScreenTest, ChoosingAnAppStoresTheIdentityTheActiveWindowReportsForIt) {
  open();
  std::vector<ChoosableApplication> offered;
  screen->setApplicationChooser([&](const std::vector<ChoosableApplication>& applications) {
    offered = applications;
    return std::optional(applications.front());
  });
  editor().newRuleButton().click();
  editor().kindPicker().setCurrentIndex(1);  // App
  EXPECT_TRUE(editor().chosenApp().isVisibleTo(screen.get()));
  EXPECT_FALSE(editor().valueField().isVisibleTo(screen.get()));
  EXPECT_EQ(editor().chosenApp().text(), "Choose an app");
  editor().chooseAppButton().click();
  ASSERT_EQ(offered.size(), 1U);
  EXPECT_EQ(screen->editorState().draft().value, "x11.examplenotes");
  EXPECT_EQ(editor().chosenApp().text(), "Example Notes");
  editor().saveRuleButton().click();
  settleRules();
  EXPECT_EQ(storedRules("kind = 'bundle_id' AND match_value = 'x11.examplenotes'"), 1);

  // The list titles the rule by the application's name, and a search for the name finds it.
  coordinator().interface.searchText.set("EXAMPLE NOTES");
  settleRules();
  QListWidget& list = screen->listCard().list();
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0)->text(), "Example Notes");
}

TEST_F(RulesScreenTest, TheSearchFieldWritesTheCoordinatorsTextAndClearsIt) {
  open();
  QLineEdit& field = screen->listCard().searchField();
  EXPECT_FALSE(screen->listCard().clearButton().isVisibleTo(screen.get()));
  field.setFocus();
  field.insert("zzzz-no-such-rule");
  settleRules();
  EXPECT_EQ(coordinator().interface.searchText.get(), "zzzz-no-such-rule");
  EXPECT_EQ(screen->listCard().list().count(), 0);
  EXPECT_EQ(screen->listCard().subtitleLabel()->text().toStdString(),
            "0 of " + std::to_string(coordinator().history.rules.get().size()) + " rules match the current search.");
  // A symbol-only button, named for a screen reader.
  EXPECT_EQ(screen->listCard().clearButton().accessibleName(), "Clear Rule Search");
  const std::optional<std::string> selected = screen->editorState().selectedRuleID();
  screen->listCard().clearButton().click();
  settleRules();
  EXPECT_EQ(coordinator().interface.searchText.get(), "");
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(screen->editorState().selectedRuleID(), selected);
}

// A pasted text of any length stops at the length of the longest rule value, in the field and in
// what the field hands on.
TEST_F(RulesScreenTest, TheValueAndSearchFieldsStopAtTheLongestRuleValue) {
  open();
  const QString endless(100'000, 'q');
  const std::string kept(TextLimit::ruleValue, 'q');
  QLineEdit& search = screen->listCard().searchField();
  search.insert(endless);
  settleRules();
  EXPECT_EQ(search.text().toStdString(), kept);
  EXPECT_EQ(coordinator().interface.searchText.get(), kept);
  screen->listCard().clearButton().click();
  settleRules();
  QLineEdit& value = editor().valueField();
  value.clear();
  value.insert(endless);
  EXPECT_EQ(value.text().toStdString(), kept);
  EXPECT_EQ(screen->editorState().draft().value, kept);
}

// The block's body eases in (growing and fading in) and out again over 0.18 s; halfway through
// it is about half its height and half opaque, and a closed block takes no room at all.
TEST_F(RulesScreenTest, TheTechnicalDetailsEaseOpenAndShutInEighteenHundredthsOfASecond) {
  MotionAllowed motion;
  open();
  TransitionBox& area = editor().technicalDetailsArea();
  QWidget& body = editor().technicalDetailsBody();
  QAbstractButton& block = editor().technicalDetailsButton();
  const int closedBlock = block.height();
  ASSERT_EQ(area.height(), 0);
  const auto advance = [&](double seconds) {
    harness.loop().advance(seconds);
    settleRules();
  };
  const auto openHeight = [&] {
    return body.hasHeightForWidth() ? body.heightForWidth(area.width()) : body.sizeHint().height();
  };

  block.click();
  settleRules();
  EXPECT_TRUE(screen->editorState().showsTechnicalDetails());
  EXPECT_EQ(editor().presentation().detailsChevronSymbol, "chevron.up");
  ASSERT_TRUE(area.isChanging());
  EXPECT_EQ(area.content(), &body);
  EXPECT_LE(area.height(), 1);
  advance(0.09);
  const int full = openHeight();
  ASSERT_GT(full, 30);
  ASSERT_TRUE(area.isChanging());
  EXPECT_NEAR(area.progress(), 0.5, 0.1);
  EXPECT_NEAR(area.height(), full * area.progress(), 1.5);
  EXPECT_NEAR(area.lookOf(&body).opacity, area.progress(), 0.01);
  advance(0.08);
  EXPECT_TRUE(area.isChanging()) << "still moving short of 0.18 s";
  advance(0.01 + AnimatedValue::kFrameInterval);
  EXPECT_FALSE(area.isChanging());
  EXPECT_EQ(area.height(), full);
  EXPECT_EQ(area.lookOf(&body), (ContentTransition{1, 1, 0}));
  EXPECT_TRUE(body.isVisible());
  EXPECT_GE(block.height(), closedBlock + full);

  // Shut: the body itself goes at once (a picture of it fades) and the block shrinks back.
  block.click();
  settleRules();
  EXPECT_FALSE(screen->editorState().showsTechnicalDetails());
  EXPECT_FALSE(body.isVisible());
  EXPECT_EQ(area.leavingCount(), 1);
  advance(0.09);
  EXPECT_NEAR(area.height(), full * (1 - area.progress()), 1.5);
  advance(0.09 + AnimatedValue::kFrameInterval);
  EXPECT_FALSE(area.isChanging());
  EXPECT_EQ(area.leavingCount(), 0);
  EXPECT_EQ(area.height(), 0);
  EXPECT_EQ(block.height(), closedBlock);
}

// A click on the open details closes them, except on the stored value, which can be selected.
TEST_F(RulesScreenTest, TheStoredValueCanBeSelectedInsideTheDetailsThatAClickCloses) {
  open();
  screen->startNewRule();
  editor().valueField().setText("  focus.example  ");
  editor().valueField().textEdited("  focus.example  ");
  QAbstractButton& block = editor().technicalDetailsButton();
  block.click();
  settleRules();
  ASSERT_TRUE(screen->editorState().showsTechnicalDetails());
  auto* stored = block.findChild<QLabel*>("ruleStoredValue");
  ASSERT_NE(stored, nullptr);
  ASSERT_TRUE(stored->isVisible());
  EXPECT_EQ(stored->text(), "focus.example");

  // A press on the value reaches the value, not the block.
  const QPoint onValue = stored->mapTo(&block, QPoint(2, stored->height() / 2));
  EXPECT_EQ(block.childAt(onValue), stored);
  EXPECT_TRUE(stored->textInteractionFlags() & Qt::TextSelectableByMouse);
  QTest::mouseDClick(stored, Qt::LeftButton, Qt::NoModifier, QPoint(2, stored->height() / 2));
  settleRules();
  EXPECT_TRUE(stored->hasSelectedText());
  EXPECT_TRUE(screen->editorState().showsTechnicalDetails());

  // Anywhere else in the details the block takes the click and closes.
  auto* sentence = block.findChild<QLabel*>("ruleKindSentence");
  const QPoint onSentence = sentence->mapTo(&block, sentence->rect().center());
  QWidget* under = block.childAt(onSentence);
  ASSERT_NE(under, nullptr);
  EXPECT_NE(under, sentence);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&block, onSentence));
  settleRules();
  EXPECT_FALSE(screen->editorState().showsTechnicalDetails());
}

// Leaving the screen halfway ends the change where it was going, so no frame waits on the loop.
TEST_F(RulesScreenTest, HidingTheScreenEndsTheDetailsChangeWhereItWasGoing) {
  MotionAllowed motion;
  open();
  TransitionBox& area = editor().technicalDetailsArea();
  const std::size_t pendingBefore = harness.loop().pendingTimers();
  editor().technicalDetailsButton().click();
  harness.loop().advance(0.05);
  ASSERT_TRUE(area.isChanging());
  screen->hide();
  EXPECT_FALSE(area.isChanging());
  EXPECT_EQ(area.content(), &editor().technicalDetailsBody());
  EXPECT_EQ(harness.loop().pendingTimers(), pendingBefore);
}

TEST_F(RulesScreenTest, ListAndEditorStandSideBySideFrom820PointsAndStackBelow) {
  for (const auto& [width, wide] : std::vector<std::pair<int, bool>>{{820, true}, {819, false}, {1200, true}}) {
    SCOPED_TRACE(width);
    open(width);
    EXPECT_EQ(screen->isWideLayout(), wide);
    const QRect list = screen->listCard().geometry();
    const QRect editorBox = editor().geometry();
    if (wide) {
      EXPECT_LE(list.width(), RulesScreen::kRuleListWidth);
      EXPECT_EQ(list.top(), editorBox.top());
      EXPECT_GE(editorBox.left(), list.right());
    } else {
      // Stacked, the list spans the scrolled page (the screen less a scroll bar when one shows).
      EXPECT_EQ(list.width(), screen->listCard().parentWidget()->width());
      EXPECT_GE(editorBox.top(), list.bottom());
    }
  }
}

// The list's scroll bar is the style's own, in either scheme: a transparent list once handed its
// look down to the bar, and Qt 6.11 then filled the bar's groove black.
TEST_F(RulesScreenTest, TheRuleListsScrollBarLooksLikeAnyOtherScrollBar) {
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    Palette::setAppearanceOverride(appearance);
    Palette::applyToApplication(appearance);
    open();
    QScrollBar& bar = *screen->listCard().list().verticalScrollBar();
    ASSERT_TRUE(bar.isVisible());
    QScrollBar plain(Qt::Vertical);
    plain.setRange(bar.minimum(), bar.maximum());
    plain.setPageStep(bar.pageStep());
    plain.setValue(bar.value());
    plain.resize(bar.size());
    const QImage drawn = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), expected.size());
    long long difference = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor a = drawn.pixelColor(x, y);
        const QColor b = expected.pixelColor(x, y);
        difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) +
                      std::abs(a.alpha() - b.alpha());
      }
    EXPECT_LT(static_cast<double>(difference) / (drawn.width() * drawn.height()), 8.0);
  }
  Palette::setAppearanceOverride(std::nullopt);
}

// A catalog replaces every rule: over catalog rules alone at once; where rules of the user's own
// would go, only after a question that says how many, which Space, Escape and Cancel leave unanswered.
TEST_F(RulesScreenTest, ACatalogAsksBeforeItReplacesRulesOfTheUsersOwnAndSaysHowMany) {
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  RootSplitView view(coordinator().shared_from_this(), coordinator().shared_from_this(),
                     &LanternmossApp::sheetContentOf);
  view.resize(1280, 900);
  view.show();
  settleRules();
  auto* rules = qobject_cast<RulesScreen*>(view.currentScreen());
  ASSERT_NE(rules, nullptr);
  const auto question = [&] { return qobject_cast<RuleTemplateConfirmationSheet*>(view.sheetHost().current()); };
  const auto catalog = [&](RuleCatalogTemplate catalogTemplate) {
    std::vector<RuleRecord> made = RuleCatalogLibrary::rules(catalogTemplate, coordinator().locale());
    std::vector<RuleRecord> stored = coordinator().history.rules.get();
    const auto byID = [](const RuleRecord& a, const RuleRecord& b) { return a.id < b.id; };
    std::sort(made.begin(), made.end(), byID);
    std::sort(stored.begin(), stored.end(), byID);
    return made == stored;
  };

  // Catalog rules only: replaced at once, nothing asked.
  rules->templateButton(RuleCatalogTemplate::minimal)->click();
  settleRules();
  EXPECT_EQ(question(), nullptr);
  ASSERT_TRUE(catalog(RuleCatalogTemplate::minimal));

  // One rule added, one catalog rule reclassified: both would go.
  ASSERT_TRUE(coordinator().addRule(
      {"own-rule", RuleKind::domain, RuleMatchType::exact, "own.example", RuleClassification::productive, true}));
  RuleRecord reclassified = coordinator().history.rules.get().front();
  ASSERT_TRUE(RuleCatalogLibrary::isCatalogRuleID(reclassified.id));
  reclassified.classification = reclassified.classification == RuleClassification::distracting
                                    ? RuleClassification::productive
                                    : RuleClassification::distracting;
  ASSERT_TRUE(coordinator().addRule(reclassified));
  const std::vector<RuleRecord> mine = coordinator().history.rules.get();

  BlockButton* developer = rules->templateButton(RuleCatalogTemplate::developer);
  developer->setFocus();
  QTest::keyClick(developer, Qt::Key_Space);
  settleRules();
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->findChild<QLabel*>("ruleTemplateConfirmationTitle")->text(), "Replace Your Rules?");
  EXPECT_EQ(question()->findChild<QLabel*>("ruleTemplateConfirmationMessage")->text().toStdString(),
            "Applying the Developer catalog replaces every rule. 2 rules you added or changed yourself will be lost "
            "unless you export the rule set first.");
  EXPECT_EQ(coordinator().history.rules.get(), mine) << "asking changes nothing";
  // Return is no answer; Escape is Cancel and gives the keyboard back to the card.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settleRules();
  ASSERT_NE(question(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settleRules();
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), developer);
  EXPECT_EQ(coordinator().history.rules.get(), mine);
  EXPECT_EQ(storedRules("id = 'own-rule'"), 1);

  developer->click();
  settleRules();
  ASSERT_NE(question(), nullptr);
  question()->cancelButton()->click();
  settleRules();
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(coordinator().history.rules.get(), mine);

  developer->click();
  settleRules();
  ASSERT_NE(question(), nullptr);
  question()->replaceButton()->click();
  settleRules();
  EXPECT_EQ(question(), nullptr);
  EXPECT_TRUE(catalog(RuleCatalogTemplate::developer));
  EXPECT_EQ(storedRules("id = 'own-rule'"), 0);
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Applied the Developer catalog.");
}

TEST_F(RulesScreenTest, AnUnansweredCatalogQuestionGoesWithTheScreen) {
  ASSERT_TRUE(coordinator().addRule(
      {"own-rule", RuleKind::domain, RuleMatchType::exact, "own.example", RuleClassification::productive, true}));
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  RootSplitView view(coordinator().shared_from_this(), coordinator().shared_from_this(),
                     &LanternmossApp::sheetContentOf);
  view.resize(1280, 900);
  view.show();
  settleRules();
  qobject_cast<RulesScreen*>(view.currentScreen())->templateButton(RuleCatalogTemplate::student)->click();
  settleRules();
  ASSERT_NE(qobject_cast<RuleTemplateConfirmationSheet*>(view.sheetHost().current()), nullptr);
  coordinator().interface.selectedDestination.set(AppDestination::home);
  settleRules();
  EXPECT_EQ(view.sheetHost().current(), nullptr);
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  settleRules();
  EXPECT_EQ(view.sheetHost().current(), nullptr);
  EXPECT_EQ(storedRules("id = 'own-rule'"), 1);
}

TEST_F(RulesScreenTest, ABadImportLeavesTheRulesAndShowsTheCoordinatorsBanner) {
  const std::filesystem::path bad = apps.path() / "broken.lanternmossrules.json";
  writeFileBytes(bad, "{\"version\": 1, \"rules\": [ not json");
  harness.fileDialogs().answerOpen(bad);
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  RootSplitView view(coordinator().shared_from_this(), coordinator().shared_from_this(),
                     &LanternmossApp::sheetContentOf);
  view.resize(1280, 900);
  view.show();
  settleRules();
  auto* rules = qobject_cast<RulesScreen*>(view.currentScreen());
  ASSERT_NE(rules, nullptr);
  const std::vector<RuleRecord> before = coordinator().history.rules.get();
  auto* importButton = rules->findChild<QAbstractButton*>("ruleImport");
  ASSERT_NE(importButton, nullptr);
  importButton->click();
  // The file is read on a thread of its own; its outcome comes back through the loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (coordinator().history.ruleSetImportRunning.get() && std::chrono::steady_clock::now() < deadline)
    if (harness.loop().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  settleRules();
  EXPECT_FALSE(coordinator().history.ruleSetImportRunning.get());
  EXPECT_EQ(coordinator().history.rules.get(), before);
  ASSERT_TRUE(coordinator().interface.warningBanner.get().has_value());
  auto* banner = view.findChild<WarningBannerStrip*>();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisible());
  bool shown = false;
  for (QLabel* label : banner->findChildren<QLabel*>())
    shown = shown || label->text().toStdString() == *coordinator().interface.warningBanner.get();
  EXPECT_TRUE(shown);
}

TEST_F(RulesScreenTest, PrivacyShowsItsSectionsByTrustAndCameraWithEqualStatusCards) {
  harness.activeWindow().setTrusted(false);
  coordinator().refreshAccessibilityPermission();
  coordinator().inputs.cameraPermissionState.set(CameraPermissionState::denied);
  PrivacyScreen privacy(coordinator().shared_from_this(), coordinator().shared_from_this());
  privacy.resize(900, 900);
  privacy.show();
  settleRules();
  EXPECT_TRUE(privacy.accessibilityCard().isVisible());
  EXPECT_TRUE(privacy.cameraCard().isVisible());
  EXPECT_FALSE(privacy.policyCard().isVisible());
  auto* again = privacy.findChild<QAbstractButton*>("privacyCameraCheckAgain");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(privacy.findChild<QAbstractButton*>("privacyCameraPrimary")->text(), "Show Camera Access Steps");

  ASSERT_EQ(privacy.statusCards().size(), 7U);
  const int height = privacy.statusCards().front()->height();
  for (PermissionStatusCard* card : privacy.statusCards()) EXPECT_EQ(card->height(), height);

  // The prompt action reads the trust again; the section goes once it is there.
  harness.activeWindow().setTrusted(true);
  privacy.findChild<QAbstractButton*>("privacyOpenAccessibility")->click();
  coordinator().inputs.cameraPermissionState.set(CameraPermissionState::authorized);
  settleRules();
  EXPECT_FALSE(privacy.accessibilityCard().isVisible());
  EXPECT_FALSE(privacy.cameraCard().isVisible());
}

TEST_F(RulesScreenTest, PrivacyOnGnomeShellPointsAtTheExtensionAndItsButtonLooksAgain) {
  harness.activeWindow().setTrustRemedy({TrustStep::enableShellExtension});
  harness.activeWindow().setTrusted(false);
  coordinator().refreshAccessibilityPermission();
  PrivacyScreen privacy(coordinator().shared_from_this(), coordinator().shared_from_this());
  privacy.resize(900, 900);
  privacy.show();
  settleRules();
  ASSERT_TRUE(privacy.accessibilityCard().isVisible());
  std::string shown;
  for (QLabel* label : privacy.findChildren<QLabel*>())
    if (label->isVisible()) shown += label->text().toStdString() + "\n";
  EXPECT_NE(shown.find("Window titles require Lanternmoss's GNOME Shell extension."), std::string::npos) << shown;
  EXPECT_NE(shown.find("installed but not enabled: run gnome-extensions enable lanternmoss@velmora.com."),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Accessibility"), std::string::npos) << shown;
  auto* again = privacy.findChild<QAbstractButton*>("privacyOpenAccessibility");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), "Check Again");

  // Looking again finds the next step the Shell points at, and the card says it.
  harness.activeWindow().setTrustRemedy({TrustStep::shellExtensionOutOfDate, "52.1"});
  again->click();
  settleRules();
  shown.clear();
  for (QLabel* label : privacy.findChildren<QLabel*>())
    if (label->isVisible()) shown += label->text().toStdString() + "\n";
  EXPECT_NE(shown.find("GNOME Shell 52.1 marks Lanternmoss's extension as out of date"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("installed but not enabled"), std::string::npos) << shown;

  harness.activeWindow().setTrusted(true);
  again->click();
  settleRules();
  EXPECT_FALSE(privacy.accessibilityCard().isVisible());
}

TEST_F(RulesScreenTest, PrivacyBrowserStatusCardsAgeWithTheClock) {
  const std::filesystem::path program = harness.desktopRoots.programFolders.front() / "chromium";
  writeFileBytes(program, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  coordinator().inputs.liveBrowserName.set("Chrome");
  coordinator().inputs.lastBrowserExtensionMessageAt.set(coordinator().live.now.get());
  PrivacyScreen privacy(coordinator().shared_from_this(), coordinator().shared_from_this());
  privacy.resize(900, 900);
  privacy.show();
  settleRules();
  auto* chrome = privacy.findChild<PermissionStatusCard*>("privacyStatus.Chrome");
  ASSERT_NE(chrome, nullptr);
  EXPECT_EQ(chrome->status().textLabel().text(), "Connected");

  // Only the clock moves: the message is now too old to count.
  harness.clock().advance(181);
  coordinator().tick();
  settleRules();
  EXPECT_EQ(chrome->status().textLabel().text(), "Installed, Needs Enablement");
}

}  // namespace
}  // namespace lanternmoss::test
