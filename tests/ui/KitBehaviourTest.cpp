// The kit's machinery: the sheet host, the coordinator observer's one refresh per turn, the
// spring and the activity wheel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "platform/Property.hpp"
#include "ui/kit/ActivityIndicator.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss::test {
namespace {

void key(QWidget& target, int code) {
  QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

void clickAt(QWidget& target, QPoint point) {
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(point), target.mapToGlobal(QPointF(point)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

QWidget* sheet(QSize size) {
  auto* content = new QLabel("sheet");
  content->setFixedSize(size);
  return content;
}

TEST(SheetHost, ShowsOneSheetCentredOverItsParentAndFollowsItsSize) {
  QWidget window;
  window.resize(800, 600);
  SheetHost host(&window);
  window.show();
  QPointer<QWidget> first = sheet({300, 200});
  host.present(first, {});
  EXPECT_TRUE(host.isVisible());
  EXPECT_EQ(host.geometry(), window.rect());
  EXPECT_EQ(first->geometry(), QRect(250, 200, 300, 200));

  QWidget* second = sheet({400, 300});
  host.present(second, {});
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(host.current(), second);

  window.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(second->geometry(), QRect(300, 200, 400, 300));
  host.dismiss();
  EXPECT_FALSE(host.isVisible());
  EXPECT_EQ(host.current(), nullptr);
}

TEST(SheetHost, EscapeAndAClickOnTheBackdropDismissOnlyWhenTheSheetSaysSo) {
  QWidget window;
  window.resize(800, 600);
  SheetHost host(&window);
  window.show();
  int escapes = 0;
  int returns = 0;
  host.present(sheet({300, 200}), {[&escapes] { ++escapes; }, [&returns] { ++returns; }});
  key(host, Qt::Key_Escape);
  key(host, Qt::Key_Return);
  clickAt(host, {10, 10});
  // A click on the sheet itself is not one on the backdrop.
  clickAt(host, {400, 300});
  EXPECT_EQ(escapes, 2);
  EXPECT_EQ(returns, 1);

  host.present(sheet({300, 200}), {});
  key(host, Qt::Key_Escape);
  clickAt(host, {10, 10});
  EXPECT_EQ(escapes, 2);
  EXPECT_NE(host.current(), nullptr);
}

TEST(CoordinatorObserver, RefreshesOncePerTurnAfterAnyWriteAndNotAfterStopping) {
  Property<int> first{0};
  Property<std::string> second;
  int refreshes = 0;
  CoordinatorObserver observer([&refreshes] { ++refreshes; });
  observer.observe(first);
  observer.observe(second);
  first.set(1);
  second.set("a");
  first.set(2);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(observer.isPending());
  QApplication::processEvents();
  EXPECT_EQ(refreshes, 1);
  // An equal value is a write too.
  first.set(2);
  QApplication::processEvents();
  EXPECT_EQ(refreshes, 2);
  observer.stopObserving();
  first.set(3);
  QApplication::processEvents();
  EXPECT_EQ(refreshes, 2);
}

TEST(SpringAnimation, StartsAtZeroSettlesAtOneAndOvershootsOnlyWhenUnderdamped) {
  for (const auto& [response, damping] : std::vector<std::pair<double, double>>{{0.35, 0.8}, {0.5, 1.0}, {0.2, 0.6}}) {
    SCOPED_TRACE(damping);
    EXPECT_EQ(SpringAnimation::position(0, response, damping), 0);
    const double settled = SpringAnimation::settlingTime(response, damping);
    EXPECT_NEAR(SpringAnimation::position(settled, response, damping), 1.0, 0.002);
    double peak = 0;
    for (double t = 0; t < settled; t += 0.005) peak = std::max(peak, SpringAnimation::position(t, response, damping));
    if (damping < 1) {
      EXPECT_GT(peak, 1.0);
    } else {
      EXPECT_LE(peak, 1.0);
    }
  }
}

TEST(SpringAnimation, ReducedMotionJumpsToTheEnd) {
  ASSERT_TRUE(SpringAnimation::isMotionReduced());
  SpringAnimation jump(0.35, 0.8);
  EXPECT_EQ(jump.duration(), 0);
  SpringAnimation::setMotionReduced(false);
  SpringAnimation spring(0.35, 0.8);
  SpringAnimation::setMotionReduced(true);
  EXPECT_GT(spring.duration(), 100);
  spring.setStartValue(0.0);
  spring.setEndValue(100.0);
  spring.setCurrentTime(spring.duration());
  EXPECT_DOUBLE_EQ(spring.currentValue().toDouble(), 100.0);
}

TEST(ActivityIndicator, TurnsOnlyWhileShownAndStandsStillWithMotionReduced) {
  ActivityIndicator still;
  EXPECT_EQ(still.size(), QSize(32, 32));
  still.show();
  EXPECT_FALSE(still.isSpinning());

  SpringAnimation::setMotionReduced(false);
  ActivityIndicator turning;
  turning.show();
  SpringAnimation::setMotionReduced(true);
  ASSERT_TRUE(turning.isSpinning());
  const int first = turning.leadingSpoke();
  QTest::qWait(250);
  EXPECT_NE(turning.leadingSpoke(), first);
  turning.hide();
  EXPECT_FALSE(turning.isSpinning());
}

}  // namespace
}  // namespace lanternmoss::test
