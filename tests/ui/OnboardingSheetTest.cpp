// The first-open onboarding over a real coordinator on a fresh profile, as the main window
// presents it: its texts and size, Escape refused, Return and "Got it" completing it, and a
// completion the store refuses kept on screen with its failure.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/RootSplitView.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/SettingsReads.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CapsuleLabel.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/screens/onboarding/FirstOpenOnboardingSheet.hpp"

namespace lanternmoss::test {
namespace {

class OnboardingSheetTest : public ::testing::Test {
 protected:
  void open(QSize windowSize = {1180, 760}) {
    harness.launch();
    ASSERT_TRUE(coordinator().interface.showsFirstOpenOnboarding.get());
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           [](RootSheet kind, const SessionView& v, SessionRequests& r) -> QWidget* {
                                             if (kind != RootSheet::firstOpenOnboarding) return nullptr;
                                             return FirstOpenOnboardingSheet::make(v, r);
                                           });
    view->resize(windowSize);
    view->show();
    view->activateWindow();
    settle();
    sheet = qobject_cast<FirstOpenOnboardingSheet*>(view->sheetHost().current());
    ASSERT_NE(sheet, nullptr);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // As the keyboard would: to the widget with the focus, from where unhandled keys go up.
  void press(int key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    settle();
  }
  bool completed() {
    return storedSetting(harness, "first_open_onboarding_completed_version") ==
           std::optional<std::string>("2026_03_app_v1");
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
  QPointer<FirstOpenOnboardingSheet> sheet;
};

TEST_F(OnboardingSheetTest, SaysWhatIsAndIsNotTrackedAt780WideWithABodyOfAtMost460) {
  open({1400, 1200});
  EXPECT_EQ(sheet->width(), 780);
  EXPECT_EQ(sheet->findChild<QLabel*>("onboardingTitle")->text(), "Welcome to Lanternmoss");
  EXPECT_EQ(sheet->findChild<QLabel*>("onboardingTitle")->font().pixelSize(), 30);
  std::vector<QString> badges;
  for (auto* badge : sheet->findChildren<CapsuleLabel*>("onboardingBadge")) badges.push_back(badge->text());
  EXPECT_EQ(badges, (std::vector<QString>{"Session-only", "Stays on-device", "Browser optional"}));
  std::vector<QString> sections;
  for (auto* title : sheet->findChildren<QLabel*>("onboardingSectionTitle")) sections.push_back(title->text());
  EXPECT_EQ(sections, (std::vector<QString>{"What It Tracks", "What It Does Not Track", "How Focus States Work",
                                            "Best Fit Right Now", "What Stays On This Computer"}));
  EXPECT_EQ(sheet->findChildren<QWidget*>("onboardingFactRow").size(), 18);
  BorderedButton* button = sheet->continueButton();
  EXPECT_EQ(button->objectName(), "onboardingContinueButton");
  EXPECT_EQ(button->text(), "Got it");
  EXPECT_EQ(button->accessibleName(), "Got it");
  EXPECT_TRUE(button->look().prominent);

  // Even in a tall window the body stops at 460 and scrolls; the footer sits 24 above the
  // sheet's bottom.
  EXPECT_EQ(sheet->body()->height(), 460);
  EXPECT_GT(sheet->body()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(sheet->height() - 1 - button->geometry().bottom(), 24);
  EXPECT_FALSE(sheet->failureStrip()->isVisible());

  // Long rows wrap and keep every line.
  for (auto* text : sheet->findChildren<QLabel*>("onboardingFactText")) {
    EXPECT_TRUE(text->wordWrap());
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
  }
}

TEST_F(OnboardingSheetTest, AShortWindowShrinksTheBodyAndKeepsHeaderAndFooterInView) {
  open({900, 520});
  EXPECT_LT(sheet->body()->height(), 460);
  EXPECT_GT(sheet->body()->height(), 0);
  const QRect button = sheet->continueButton()->geometry().translated(sheet->pos());
  EXPECT_TRUE(view->rect().contains(button));
  EXPECT_GE(sheet->findChild<QWidget*>("onboardingHeader")->geometry().translated(sheet->pos()).top(), 0);
}

// The body adds no background of its own: the gap between two cards is the sheet's colour.
TEST_F(OnboardingSheetTest, TheSheetsBackgroundShowsBetweenTheSectionCards) {
  open({1400, 1200});
  const QList<QWidget*> cards = sheet->findChildren<QWidget*>("onboardingSection");
  ASSERT_GE(cards.size(), 2);
  const QImage image = sheet->grab().toImage();
  const QPoint firstBottom = cards[0]->mapTo(sheet.data(), QPoint(cards[0]->width() / 2, cards[0]->height()));
  const QPoint secondTop = cards[1]->mapTo(sheet.data(), QPoint(cards[1]->width() / 2, 0));
  ASSERT_GT(secondTop.y() - firstBottom.y(), 4);
  const QPoint gap(firstBottom.x(), (firstBottom.y() + secondTop.y()) / 2);
  // Inside the sheet's padding, beside the body.
  const QPoint padding(FirstOpenOnboardingSheet::kPadding / 2, gap.y());
  EXPECT_EQ(image.pixelColor(gap).name().toStdString(), image.pixelColor(padding).name().toStdString());
}

TEST_F(OnboardingSheetTest, EscapeAndAClickOnTheBackdropLeaveItOpen) {
  open();
  EXPECT_EQ(QApplication::focusWidget(), sheet.data());
  press(Qt::Key_Escape);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&view->sheetHost(), &click);
  settle();
  EXPECT_TRUE(coordinator().interface.showsFirstOpenOnboarding.get());
  EXPECT_EQ(view->sheetHost().current(), sheet.data());
  EXPECT_TRUE(view->sheetHost().isVisible());
  EXPECT_FALSE(completed());
}

TEST_F(OnboardingSheetTest, ReturnCompletesItAndTheSheetGoes) {
  open();
  harness.analytics().captures.clear();
  press(Qt::Key_Return);
  EXPECT_TRUE(completed());
  EXPECT_FALSE(coordinator().interface.showsFirstOpenOnboarding.get());
  EXPECT_EQ(harness.capturedEvents(),
            (std::vector<std::string>{"first_open_onboarding_continue_clicked", "first_open_onboarding_completed"}));
  EXPECT_TRUE(sheet.isNull());
  EXPECT_FALSE(view->sheetHost().isVisible());
}

TEST_F(OnboardingSheetTest, GotItCompletesItOncePerPress) {
  open();
  harness.analytics().captures.clear();
  sheet->continueButton()->click();
  EXPECT_TRUE(completed());
  EXPECT_EQ(harness.capturedEvents().size(), 2u);
  settle();
  EXPECT_TRUE(sheet.isNull());
  EXPECT_EQ(view->sheetHost().current(), nullptr);
}

TEST_F(OnboardingSheetTest, ARefusedCompletionKeepsTheSheetAndShowsWhyUntilATryThatWorks) {
  open({1400, 1200});
  refuseSettingWrites(harness);
  const int height = sheet->height();
  sheet->continueButton()->click();
  settle();
  ASSERT_FALSE(sheet.isNull());
  EXPECT_TRUE(coordinator().interface.showsFirstOpenOnboarding.get());
  EXPECT_EQ(view->sheetHost().current(), sheet.data());
  ASSERT_TRUE(sheet->failureStrip()->isVisible());
  const QString failure = sheet->failureStrip()->textLabel()->text();
  EXPECT_TRUE(failure.startsWith("Lanternmoss could not read or save its data.")) << failure.toStdString();
  EXPECT_EQ(failure.toStdString(), coordinator().interface.warningBanner.get().value_or(""));
  // The sheet made room for it and is still centred.
  EXPECT_GT(sheet->height(), height);
  EXPECT_EQ(sheet->geometry().center(), view->rect().center());
  EXPECT_FALSE(completed());

  // The disk takes it again: the next press completes.
  sqlite3Tool(harness.databasePath(),
              "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update; DROP TRIGGER refuse_delete;");
  press(Qt::Key_Return);
  EXPECT_TRUE(completed());
  EXPECT_TRUE(sheet.isNull());
}

}  // namespace
}  // namespace lanternmoss::test
