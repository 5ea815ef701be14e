// Every text given a line limit, in its place on the real screens: a line-limited label of
// that many lines, which, handed a long text, paints that many whole lines in the room its
// place gives it, the last ending in "…".

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "app/LanternmossApp.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/RootSplitView.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/ui/PaintedText.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/screens/rules/RuleEditorSaveToast.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;

const QString kLong = QString("A goal worded at great length, ").repeated(20) + QString(400, QLatin1Char('w'));

void settleLineLimits() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// Each label of that name under `root`: its limit, and what a long text paints there, given
// to the label or, when its owner sizes itself by what it shows, through `show`.
void expectCutAtItsLimit(QWidget& root, const char* name, int lines,
                         const std::function<void(const QString&)>& show = {}) {
  SCOPED_TRACE(name);
  const QList<LineLimitedLabel*> labels = root.findChildren<LineLimitedLabel*>(name);
  ASSERT_FALSE(labels.isEmpty()) << "no line-limited label";
  for (LineLimitedLabel* label : labels) {
    EXPECT_EQ(label->maximumLines(), lines);
    if (!label->isVisibleTo(&root)) continue;
    if (show)
      show(kLong);
    else
      label->setText(kLong);
    settleLineLimits();
    const std::vector<PaintedLine> painted = paintedLines(*label);
    ASSERT_EQ(static_cast<int>(painted.size()), lines);
    EXPECT_TRUE(painted.back().text.endsWith(QStringLiteral("\u2026")));
    EXPECT_LE(painted.back().bottom, label->height() + 0.5);
  }
}

class LineLimitPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  std::unique_ptr<RootSplitView> window(AppDestination destination) {
    coordinator().interface.selectedDestination.set(destination);
    auto view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                                &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    view->show();
    settleLineLimits();
    return view;
  }

  CoordinatorHarness harness;
};

TEST_F(LineLimitPlaces, TheHomeScreensLimitedTextsStopAtTheirLastLineWithAnEllipsis) {
  TextFixtureState distracted = running({segment(S::digitalDistraction, "distracting_domain")});
  distracted.frontmostBundleID = "org.gnome.TextEditor";
  distracted.frontmostAppName = "Text Editor";
  distracted.cameraPermission = CameraPermissionState::notDetermined;
  test::apply(coordinator(), distracted);
  auto view = window(AppDestination::home);
  expectCutAtItsLimit(*view, "liveHeroHeadline", 2);
  expectCutAtItsLimit(*view, "sessionGoal", 2);
  expectCutAtItsLimit(*view, "latestReasonTileValue", 2);
  expectCutAtItsLimit(*view, "currentTriggerTileValue", 2);
  expectCutAtItsLimit(*view, "quickSignalDetail", 3);
  expectCutAtItsLimit(*view, "homeCameraCardDetail", 4);

  // The steady layout: the compact goal and the state column's source line.
  TextFixtureState focused = running({segment(S::focused, "productive_match")});
  focused.frontmostBundleID = "org.gnome.TextEditor";
  focused.frontmostAppName = "Text Editor";
  focused.session->goalText = "Essay";
  test::apply(coordinator(), focused);
  view = window(AppDestination::home);
  expectCutAtItsLimit(*view, "sessionGoal", 2);
  expectCutAtItsLimit(*view, "sessionSourceLine", 2);

  MenuBarPanel panel(coordinator().shared_from_this(), coordinator().shared_from_this(), {});
  panel.resize(372, 700);
  panel.show();
  settleLineLimits();
  expectCutAtItsLimit(panel, "heroSourceText", 2);
}

TEST_F(LineLimitPlaces, TheSettingsAndAnalyticsDetailsStopAtTheirThirdLine) {
  auto view = window(AppDestination::settings);
  expectCutAtItsLimit(*view, "settingsBrowserSafariDetail", 3);
  expectCutAtItsLimit(*view, "settingsBrowserChromeDetail", 3);
  view = window(AppDestination::analytics);
  expectCutAtItsLimit(*view, "trustDetail", 3);
}

TEST_F(LineLimitPlaces, TheSessionRowTheSourceListAndTheRuleToastStopAtTheirSecondLine) {
  SessionSnapshot snapshot;
  snapshot.session.id = "s";
  snapshot.session.startedAt = kHarnessStart;
  snapshot.primarySource = "Text Editor";
  // In a column, as the recent sessions and the history place it.
  QWidget column;
  auto* rows = new QVBoxLayout(&column);
  rows->addWidget(new SessionSnapshotRow(snapshot, false, LocaleContext{"en_US", "UTC"}, &column));
  rows->addStretch(1);
  column.resize(420, 600);
  column.show();
  settleLineLimits();
  expectCutAtItsLimit(column, "snapshotTitle", 2);
  expectCutAtItsLimit(column, "snapshotSource", 2);

  SourceBreakdownList list(false, {});
  SourceBreakdownRowModel source;
  source.name = "Text Editor";
  source.seconds = 600;
  source.dominantState = S::focused;
  list.setRows({source}, 600);
  list.resize(420, 300);
  list.show();
  settleLineLimits();
  expectCutAtItsLimit(list, "sourceName", 2);

  QWidget card;
  card.resize(600, 400);
  auto* toast = new RuleEditorSaveToast(&card);
  card.show();
  const auto failed = [toast](const QString& message) {
    toast->setFeedback(RuleEditorSaveFeedback{"1", RuleEditorSaveFeedback::Style::error, message.toStdString()});
  };
  failed("Could not save.");
  settleLineLimits();
  expectCutAtItsLimit(card, "ruleSaveToastMessage", 2, failed);
}

}  // namespace
}  // namespace lanternmoss::test
