// The sessions screen and its detail sheet over a real coordinator, offscreen, as the main
// window shows them: the list newest first with its selection, the sheet raised and dropped by
// the coordinator's flag (from a row, from elsewhere, by Escape and its close button), the
// empty card for a selection that is not listed, and the rule buttons of the session's
// sources, which store a rule and redraw from the rules.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

#include "app/LanternmossApp.hpp"
#include "app/RootSplitView.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/ui/ReaderEvents.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/InsightBanner.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/screens/sessions/SessionDetailSheet.hpp"
#include "ui/screens/sessions/SessionsScreen.hpp"

namespace lanternmoss::test {
namespace {

void settleSessions() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

const ActiveWindow kEditor{"org.example.Editor", "Editor", 42, "notes.md", WindowKind::normal};
const ActiveWindow kArcade{"org.example.Arcade", "Arcade", 43, "Level 3", WindowKind::normal};

class SessionsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }

  // A camera-less session: ten minutes in the editor, five in the arcade, then the editor again
  // as it stops, which opens its detail.
  std::string recordSession(const std::string& goal) {
    harness.start(goal);
    const std::string id = coordinator().live.currentSession.get()->id;
    harness.activeWindow().activate(kEditor);
    harness.loop().advance(600);
    harness.activeWindow().activate(kArcade);
    harness.loop().advance(300);
    // Back in the editor: the input that closes the arcade's stretch.
    harness.activeWindow().activate(kEditor);
    harness.loop().drain();
    coordinator().stopSessionManually();
    harness.loop().drain();
    return id;
  }
  void showWindow() {
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    view->show();
    settleSessions();
  }
  SessionDetailSheet* sheet() const { return qobject_cast<SessionDetailSheet*>(view->sheetHost().current()); }
  SessionsScreen* screen() const { return qobject_cast<SessionsScreen*>(view->currentScreen()); }
  SourceBreakdownRow* sourceRow(const std::string& name) const {
    for (SourceBreakdownRow* row : sheet()->sourceList()->rows())
      if (row->presentation().nameText == name) return row;
    return nullptr;
  }
  void press(QWidget& target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &down);
    settleSessions();
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

TEST_F(SessionsScreenTest, ListsTheRecentSessionsNewestFirstAndARowOpensItsDetail) {
  showWindow();
  coordinator().interface.selectedDestination.set(AppDestination::sessions);
  settleSessions();
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->card()->titleLabel()->text(), "Sessions");
  EXPECT_EQ(screen()->card()->subtitleLabel()->text(), "Choose a session to inspect its timeline.");
  EXPECT_TRUE(screen()->emptyLabel()->isVisible());
  EXPECT_EQ(screen()->emptyLabel()->text(), "No sessions yet.");
  EXPECT_FALSE(screen()->scrollArea()->isVisible());

  const std::string first = recordSession("First");
  const std::string second = recordSession("Second");
  coordinator().interface.showsSelectedSessionDetail.set(false);
  coordinator().interface.selectedSessionID.set(std::nullopt);
  settleSessions();
  ASSERT_EQ(screen()->rows().size(), 2u);
  EXPECT_FALSE(screen()->emptyLabel()->isVisible());
  EXPECT_TRUE(screen()->scrollArea()->isVisible());
  EXPECT_EQ(screen()->rows()[0]->objectName().toStdString(), "sessionRow." + second);
  EXPECT_EQ(screen()->rows()[1]->objectName().toStdString(), "sessionRow." + first);
  for (SessionSnapshotRow* row : screen()->rows()) EXPECT_FALSE(row->presentation().isSelected);

  screen()->rows()[1]->click();
  settleSessions();
  EXPECT_EQ(coordinator().interface.selectedSessionID.get(), first);
  EXPECT_TRUE(coordinator().interface.showsSelectedSessionDetail.get());
  EXPECT_TRUE(screen()->rows()[1]->presentation().isSelected);
  EXPECT_FALSE(screen()->rows()[0]->presentation().isSelected);
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->size(), QSize(720, 560));
  EXPECT_EQ(sheet()->detail()->facts[0].value, "First");
}

TEST_F(SessionsScreenTest, TheDetailSheetFollowsTheFlagFromAnyScreenAndGoesByEscapeOrItsCloseButton) {
  showWindow();
  const std::string id = recordSession("Essay");
  // The stop opened the sheet over the sessions screen.
  settleSessions();
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::sessions);
  ASSERT_NE(screen(), nullptr);
  ASSERT_NE(sheet(), nullptr);
  EXPECT_TRUE(sheet()->showsDetail());
  EXPECT_NE(sheet()->findChild<InsightBanner*>("sessionVerdict"), nullptr);
  EXPECT_EQ(sheet()->shareButton()->subject().toStdString(),
            "Lanternmoss session: " + sheet()->detail()->timelineTitle);
  EXPECT_EQ(sheet()->shareButton()->sharedText().toStdString(), sheet()->detail()->shareText);
  EXPECT_EQ(sheet()->shareButton()->address(), std::nullopt);
  // The detail's own look: a capsule of the primary colour at 0.08, outlined at 0.12.
  EXPECT_EQ(sheet()->shareButton()->shareLook(), ShareMenuButton::ShareLook::primaryCapsule);
  auto* close = sheet()->findChild<QAbstractButton*>("sessionDetailClose");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->accessibleName(), "Close Session Detail");

  press(*sheet(), Qt::Key_Escape);
  EXPECT_FALSE(coordinator().interface.showsSelectedSessionDetail.get());
  EXPECT_EQ(sheet(), nullptr);

  // From home, as its recent sessions open it.
  coordinator().interface.selectedDestination.set(AppDestination::home);
  settleSessions();
  coordinator().openSessionDetail(id);
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  EXPECT_NE(screen(), nullptr);
  sheet()->findChild<QAbstractButton*>("sessionDetailClose")->click();
  settleSessions();
  EXPECT_FALSE(coordinator().interface.showsSelectedSessionDetail.get());
  EXPECT_EQ(sheet(), nullptr);

  // The flag alone does not raise the sessions screen's sheet over another screen.
  coordinator().interface.selectedDestination.set(AppDestination::challenges);
  coordinator().interface.showsSelectedSessionDetail.set(true);
  settleSessions();
  EXPECT_EQ(sheet(), nullptr);
  coordinator().interface.selectedDestination.set(AppDestination::sessions);
  settleSessions();
  EXPECT_NE(sheet(), nullptr);
}

TEST_F(SessionsScreenTest, ASelectionThatIsNotListedShowsTheEmptyCardWithItsClose) {
  showWindow();
  recordSession("Essay");
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  coordinator().interface.selectedSessionID.set(std::string("GONE"));
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  EXPECT_FALSE(sheet()->showsDetail());
  auto* empty = sheet()->findChild<DashboardCard*>("sessionDetailEmptyCard");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->titleLabel()->text(), "Session Detail");
  EXPECT_EQ(sheet()->size(), QSize(420 + 48, 240 + 48));
  QAbstractButton* close = nullptr;
  for (auto* button : sheet()->findChildren<QAbstractButton*>("sessionDetailClose"))
    if (button->isVisible()) close = button;
  ASSERT_NE(close, nullptr);
  close->click();
  settleSessions();
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(SessionsScreenTest, ARuleButtonStoresTheRuleAndTheRowsRedrawFromTheRules) {
  ReaderEvents reader;
  showWindow();
  const std::string id = recordSession("Essay");
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  ASSERT_NE(sourceRow("Editor"), nullptr);
  ASSERT_NE(sourceRow("Arcade"), nullptr);
  EXPECT_EQ(sourceRow("Editor")->presentation().savedClassification, std::nullopt);
  // Each share is of the tab: ten of fifteen minutes.
  EXPECT_DOUBLE_EQ(sheet()->sources().totalSeconds, 900);

  // A rule saved elsewhere redraws the row before anything is saved here.
  RuleRecord elsewhere{"r-editor",           RuleKind::bundleID,          RuleMatchType::exact,
                       "org.example.Editor", RuleClassification::neutral, true};
  ASSERT_TRUE(coordinator().addRule(elsewhere));
  settleSessions();
  EXPECT_EQ(sourceRow("Editor")->presentation().savedClassification, RuleClassification::neutral);

  // One click: the rule is stored, and the row shows it at once.
  QuickRuleClassificationBar* bar = sourceRow("Arcade")->classificationBar();
  ASSERT_NE(bar, nullptr);
  for (QuickRuleClassificationButton* button : bar->buttons())
    if (button->classification() == RuleClassification::distracting) button->click();
  settleSessions();
  EXPECT_EQ(harness.rows("SELECT kind, match_type, match_value, classification FROM rules WHERE match_value = "
                         "'org.example.Arcade'"),
            Json::parse(R"([{"kind":"bundle_id","match_type":"exact","match_value":"org.example.Arcade",)"
                        R"("classification":"distracting"}])"));
  EXPECT_EQ(sourceRow("Arcade")->presentation().savedClassification, RuleClassification::distracting);
  EXPECT_EQ(sheet()->overrides().count("bundle_id:org.example.Arcade"), 1u);
  // The line that confirms it lies behind the sheet: it is said.
  if constexpr (ReaderEvents::kHearsAnnouncements) {
    EXPECT_EQ(reader.said, QStringList{"Marked Arcade as Distracting."});
  }

  // The saved choice wins over a later change of the rules, and survives a trip to the other tab.
  RuleRecord changed = coordinator().history.rules.get().front();
  for (const RuleRecord& rule : coordinator().history.rules.get())
    if (rule.matchValue == "org.example.Arcade") changed = rule;
  changed.classification = RuleClassification::productive;
  ASSERT_TRUE(coordinator().addRule(changed));
  settleSessions();
  EXPECT_EQ(sourceRow("Arcade")->presentation().savedClassification, RuleClassification::distracting);
  sheet()->sourcePicker()->segment(1)->click();
  settleSessions();
  EXPECT_EQ(sheet()->sourceTab(), SessionSourceTab::websites);
  EXPECT_FALSE(sheet()->sourceList()->isVisible());
  EXPECT_EQ(sheet()->findChild<QLabel*>("sessionSourcesEmpty")->text(), "No website data yet for this session.");
  sheet()->sourcePicker()->segment(0)->click();
  settleSessions();
  EXPECT_EQ(sourceRow("Arcade")->presentation().savedClassification, RuleClassification::distracting);

  // Opened again, the sheet starts on "Apps" and shows what the rules hold.
  sheet()->sourcePicker()->segment(1)->click();
  coordinator().interface.showsSelectedSessionDetail.set(false);
  settleSessions();
  coordinator().openSessionDetail(id);
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->sourceTab(), SessionSourceTab::apps);
  EXPECT_TRUE(sheet()->overrides().empty());
  EXPECT_EQ(sourceRow("Arcade")->presentation().savedClassification, RuleClassification::productive);
}

// Each state tile is read as one text that begins with its state, not as its parts.
TEST_F(SessionsScreenTest, EachStateTileIsReadAsOneTextThatBeginsWithItsState) {
  showWindow();
  recordSession("Essay");
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  ASSERT_EQ(sheet()->detail()->tiles.size(), 6u);
  for (const SessionStateBreakdownTile& tile : sheet()->detail()->tiles) {
    SCOPED_TRACE(tile.item.label);
    auto* shown = sheet()->findChild<QWidget*>(QString::fromStdString("stateTile." + tile.item.label));
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(shown);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), tile.spokenText());
    EXPECT_EQ(read->childCount(), 0);
  }
}

TEST_F(SessionsScreenTest, ARefusedRuleLeavesTheRowAsItWas) {
  showWindow();
  recordSession("Essay");
  settleSessions();
  ASSERT_NE(sheet(), nullptr);
  // A target whose value is blank is refused with the kind's message.
  sheet()->saveSourceRule(RuleTarget{RuleKind::bundleID, "  ", "Nothing"}, RuleClassification::productive);
  settleSessions();
  EXPECT_TRUE(sheet()->overrides().empty());
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Enter an app before saving.");
}

}  // namespace
}  // namespace lanternmoss::test
