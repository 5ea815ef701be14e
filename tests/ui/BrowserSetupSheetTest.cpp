// The browser setup sheet as the main window presents it over a real coordinator, offscreen:
// it follows the coordinator's flag, each way out reports itself once (a click on the
// backdrop is the cancel exit), the deferred setup waits for the session-start prompt to go,
// the cards follow the extension's messages, and the two status cards share one height side
// by side and stacked.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <functional>

#include "app/LanternmossApp.hpp"
#include "app/RootSplitView.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/screens/browser_setup/BrowserSetupScreen.hpp"
#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"

namespace lanternmoss::test {
namespace {

void settleBrowserSetup() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BrowserSetupSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    // The program's own sheets.
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    view->show();
    settleBrowserSetup();
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }
  BrowserSetupScreen* shown() { return qobject_cast<BrowserSetupScreen*>(view->sheetHost().current()); }
  BrowserSetupScreen& open(const std::string& surface) {
    coordinator().presentBrowserSetupOnboarding(surface);
    settleBrowserSetup();
    if (!shown()) throw std::runtime_error("the browser setup did not open");
    return *shown();
  }
  template <class T = QWidget>
  T* child(BrowserSetupScreen& sheet, const char* name) {
    return sheet.findChild<T*>(name);
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

TEST_F(BrowserSetupSheetTest, ShowsWhileTheCoordinatorAsksForItWithItsCardsInOrder) {
  EXPECT_EQ(shown(), nullptr);
  BrowserSetupScreen& sheet = open("privacy");
  EXPECT_GE(sheet.width(), 760);
  EXPECT_GE(sheet.height(), 580);
  EXPECT_EQ(child<QAbstractButton>(sheet, "browserSetupClose")->toolTip(), "Close Browser Setup");
  EXPECT_EQ(child<QLabel>(sheet, "insightTitle")->text(), "Browser Setup");
  EXPECT_EQ(sheet.browserCard(SetupBrowser::safari)->titleLabel()->text(), "Safari");
  EXPECT_EQ(sheet.browserCard(SetupBrowser::safari)->subtitleLabel()->text(), "Not Installed");
  EXPECT_EQ(sheet.browserCard(SetupBrowser::chrome)->titleLabel()->text(), "Google Chrome");
  // Linux has no Safari: its card says so, with no setup to start and nothing to follow.
  EXPECT_EQ(child<QLabel>(sheet, "browserSetupSafariDetail")->text(), "Safari is not available on Linux.");
  EXPECT_EQ(sheet.findChild<QAbstractButton*>("browserSetupSafariSetup"), nullptr);
  EXPECT_EQ(sheet.findChild<QLabel*>("browserSetupSafariInstructions"), nullptr);
  EXPECT_TRUE(child<QAbstractButton>(sheet, "browserSetupChromeSetup")->isEnabled());
  EXPECT_EQ(child<DashboardCard>(sheet, "browserSetupExplanation0")->titleLabel()->text(),
            "What Browser Data Lanternmoss Uses");
  EXPECT_EQ(child<DashboardCard>(sheet, "browserSetupExplanation2")->titleLabel()->text(), "What Gets Better");
  EXPECT_EQ(child<QAbstractButton>(sheet, "browserSetupLater")->text(), "I’ll Do This Later");
  EXPECT_EQ(child<QAbstractButton>(sheet, "browserSetupDone")->text(), "Done");

  coordinator().interface.showsBrowserSetupOnboarding.set(false);
  settleBrowserSetup();
  EXPECT_EQ(shown(), nullptr);
}

TEST_F(BrowserSetupSheetTest, EachWayOutHidesTheSheetAndReportsItselfOnceWithTheOpeningSurface) {
  struct Case {
    const char* name;
    const char* surface;
    std::function<void(BrowserSetupScreen&)> leave;
    const char* action;
    bool completes;
  };
  const auto click = [](const char* button) {
    return [button](BrowserSetupScreen& sheet) { sheet.findChild<QAbstractButton*>(button)->click(); };
  };
  const auto key = [](int code) {
    return [code](BrowserSetupScreen& sheet) {
      QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
      QApplication::sendEvent(&sheet, &down);
    };
  };
  // A click on the dimmed backdrop around the sheet is no fourth way out: it is the cancel exit.
  const auto backdrop = [this](BrowserSetupScreen& sheet) {
    ASSERT_FALSE(sheet.geometry().contains(QPoint(4, 4)));
    QTest::mouseClick(&view->sheetHost(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  };
  const std::vector<Case> cases = {
      {"the close control", "privacy", click("browserSetupClose"), "close", false},
      {"later", "settings", click("browserSetupLater"), "later", false},
      {"Escape", "home_browser_card", key(Qt::Key_Escape), "later", false},
      {"a click on the backdrop", "privacy", backdrop, "later", false},
      {"done", "settings", click("browserSetupDone"), "done", true},
      {"Return", "privacy", key(Qt::Key_Return), "done", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coordinator().settings.browserOnboardingCompleted.set(false);
    BrowserSetupScreen& sheet = open(c.surface);
    harness.analytics().captures.clear();
    c.leave(sheet);
    settleBrowserSetup();
    EXPECT_FALSE(coordinator().interface.showsBrowserSetupOnboarding.get());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(harness.capturedEvents(), std::vector<std::string>{"browser_setup_dismissed"});
    EXPECT_EQ(harness.lastCapture("browser_setup_dismissed").at("dismiss_action"), c.action);
    EXPECT_EQ(harness.lastCapture("browser_setup_dismissed").at("surface_id"), c.surface);
    EXPECT_EQ(coordinator().settings.browserOnboardingCompleted.get(), c.completes);
  }
}

TEST_F(BrowserSetupSheetTest, TheBrowserButtonStartsTheSetupAndLeavesTheSheetOpen) {
  BrowserSetupScreen& sheet = open("settings");
  // No Chrome here: the coordinator says it could not be opened.
  child<QAbstractButton>(sheet, "browserSetupChromeSetup")->click();
  harness.loop().drain();
  settleBrowserSetup();
  EXPECT_EQ(shown(), &sheet);
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Could not open Google Chrome extensions automatically.");
}

TEST_F(BrowserSetupSheetTest, ASetupAskedForWhileThePromptIsOpenOpensOnceThePromptHasGone) {
  coordinator().requestSessionStart(true, true);
  settleBrowserSetup();
  ASSERT_NE(qobject_cast<SessionStartPromptSheet*>(view->sheetHost().current()), nullptr);

  // What a screen does that wants the setup now: it defers its surface and closes the prompt.
  coordinator().interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss = "settings";
  coordinator().dismissSessionStartPrompt();
  settleBrowserSetup();
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(coordinator().interface.browserSetupSurfaceID, "settings");
  EXPECT_EQ(coordinator().interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss, std::nullopt);
  EXPECT_EQ(harness.lastCapture("browser_setup_viewed").at("surface_id"), "settings");

  // Without a deferred surface the prompt's going opens nothing.
  shown()->dismissBrowserSetup("later");
  coordinator().requestSessionStart(true, true);
  settleBrowserSetup();
  coordinator().dismissSessionStartPrompt();
  settleBrowserSetup();
  EXPECT_EQ(view->sheetHost().current(), nullptr);
  EXPECT_FALSE(coordinator().interface.showsBrowserSetupOnboarding.get());
}

TEST_F(BrowserSetupSheetTest, TheChromeCardFollowsItsExtensionsMessagesAndTheirAge) {
  const std::filesystem::path program = harness.desktopRoots.programFolders.front() / "chromium";
  writeFileBytes(program, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  BrowserSetupScreen& sheet = open("privacy");
  QLabel* subtitle = sheet.browserCard(SetupBrowser::chrome)->subtitleLabel();
  QLabel* detail = child<QLabel>(sheet, "browserSetupChromeDetail");
  EXPECT_EQ(subtitle->text(), "Installed, Needs Enablement");

  coordinator().inputs.liveBrowserName.set("Chrome");
  coordinator().inputs.liveBrowserDomain.set("news.example.com");
  coordinator().inputs.lastBrowserExtensionMessageAt.set(coordinator().live.now.get());
  settleBrowserSetup();
  EXPECT_EQ(subtitle->text(), "Connected");
  EXPECT_EQ(detail->text(), "Google Chrome is connected locally. The latest active domain is news.example.com.");

  harness.clock().advance(181);
  coordinator().tick();
  settleBrowserSetup();
  EXPECT_EQ(subtitle->text(), "Installed, Needs Enablement");
}

TEST_F(BrowserSetupSheetTest, TheStatusCardsShareTheTallerCardsHeightSideBySideAndStacked) {
  BrowserSetupScreen& sheet = open("privacy");
  DashboardCard* safari = sheet.browserCard(SetupBrowser::safari);
  DashboardCard* chrome = sheet.browserCard(SetupBrowser::chrome);
  // At the sheet's size the grid holds two columns of at least 280.
  EXPECT_GE(chrome->parentWidget()->width(), 2 * 280 + 16);
  EXPECT_EQ(safari->y(), chrome->y());
  EXPECT_GT(chrome->x(), safari->x());
  EXPECT_EQ(safari->height(), chrome->height());
  EXPECT_GE(safari->width(), 280);
  // Chrome's detail is the longer: Safari's card is stretched to it, not Chrome's cut.
  EXPECT_GE(chrome->height(), chrome->heightForWidth(chrome->width()));

  // Narrower than two columns: stacked, still one height.
  QWidget* grid = chrome->parentWidget();
  grid->setFixedWidth(500);
  grid->layout()->activate();
  settleBrowserSetup();
  EXPECT_EQ(sheet.cardGrid().columnCount(500), 1);
  EXPECT_EQ(sheet.cardGrid().columnCount(576), 2);
  EXPECT_EQ(sheet.cardGrid().columnCount(575), 1);
  EXPECT_EQ(safari->x(), chrome->x());
  EXPECT_GT(chrome->y(), safari->y());
  EXPECT_EQ(safari->height(), chrome->height());
  EXPECT_GE(chrome->height(), chrome->heightForWidth(chrome->width()));
}

}  // namespace
}  // namespace lanternmoss::test
