// The kit's machinery: the sheet host, the coordinator observer's one refresh per turn, the
// spring, the numeric text's roll, the activity wheel, the segmented picker's two looks, when
// an ambient animation can be seen at all, and the Tab order following a layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/Property.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/ActivityIndicator.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

// A glyph of a roll as a failed expectation prints it (found by argument lookup).
void PrintTo(const NumericText::Glyph& glyph, std::ostream* out) {
  *out << "'" << QString(glyph.character).toStdString() << "' " << (glyph.leaving ? "leaving" : "shown") << " #"
       << glyph.index << " lift " << glyph.lift << " opacity " << glyph.opacity;
}

}  // namespace lanternmoss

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
  EXPECT_TRUE(test::processQtEventsUntil([&] { return turning.leadingSpoke() != first; }));
  turning.hide();
  EXPECT_FALSE(turning.isSpinning());
}

// The first and last rows between columns `left` and `right` whose pixels differ from the
// background (the top-left pixel).
std::pair<int, int> inkRows(const QImage& image, int left, int right) {
  const QRgb background = image.pixel(0, 0);
  int top = image.height();
  int bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
      if (image.pixel(x, y) != background) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return {top, bottom};
}

TEST(NumericText, ChangedCharactersRollUpwardMatchedFromTheEnd) {
  using G = NumericText::Glyph;
  struct Case {
    const char* from;
    const char* to;
    double progress;
    std::vector<G> glyphs;
  };
  const Case cases[] = {
      // A clock passing the minute: the colon and the leading zero stay.
      {"00:59",
       "01:00",
       0.5,
       {{'0', false, 4, 0.5, 0.5},
        {'9', true, 4, -0.5, 0.5},
        {'0', false, 3, 0.5, 0.5},
        {'5', true, 3, -0.5, 0.5},
        {':', false, 2, 0, 1},
        {'1', false, 1, 0.5, 0.5},
        {'0', true, 1, -0.5, 0.5},
        {'0', false, 0, 0, 1}}},
      // A count that grows a digit: the units roll, the tens come in from below.
      {"9", "10", 0.25, {{'0', false, 1, 0.75, 0.25}, {'9', true, 0, -0.25, 0.75}, {'1', false, 0, 0.75, 0.25}}},
      // At the end the old characters have left above, the new ones are in place.
      {"100%",
       "99%",
       1,
       {{'%', false, 2, 0, 1},
        {'9', false, 1, 0, 1},
        {'0', true, 2, -1, 0},
        {'9', false, 0, 0, 1},
        {'0', true, 1, -1, 0},
        {'1', true, 0, -1, 0}}},
      {"42", "42", 0.5, {{'2', false, 1, 0, 1}, {'4', false, 0, 0, 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumericText::glyphs(c.from, c.to, c.progress), c.glyphs) << c.from << " to " << c.to;
}

TEST(NumericText, RollsAChangeOnScreenForAThirdOfASecondAndJumpsWithMotionReducedOrHidden) {
  // Shown and painted once (a grab paints as the screen would).
  const auto make = [](const QString& text) {
    auto label = std::make_unique<NumericText>();
    label->setFont(Typography::monospacedDigits(28, FontWeight::semibold));
    label->setText(text);
    label->resize(label->sizeHint());
    label->show();
    label->grab();
    return label;
  };
  const std::unique_ptr<NumericText> resting = make("01:00");
  const QImage rest = resting->grab().toImage();
  const std::unique_ptr<NumericText> clock = make("00:59");
  EXPECT_FALSE(clock->isRolling()) << "a first text shows at once";
  {
    MotionAllowed motion;
    clock->setText("01:00");
    clock->grab();
    // Held still, so that one moment of it can be looked at on a busy machine.
    clock->roll().pause();
    ASSERT_TRUE(clock->isRolling());
    EXPECT_EQ(clock->lastRollFrom(), "00:59");
    EXPECT_EQ(clock->roll().duration(), 300);

    // Halfway, the leading zero that stays is drawn where it rests, while in the last place the
    // old digit is on its way up and the new one comes from below: ink from top to bottom.
    clock->roll().setCurrentTime(150);
    const QImage halfway = clock->grab().toImage();
    ASSERT_EQ(halfway.size(), rest.size());
    const int digit = static_cast<int>(QFontMetricsF(clock->font()).horizontalAdvance("0"));
    const auto [stillTop, stillBottom] = inkRows(halfway, 0, digit);
    const auto [restTop, restBottom] = inkRows(rest, 0, digit);
    EXPECT_NEAR(stillTop, restTop, 1);
    EXPECT_NEAR(stillBottom, restBottom, 1);
    const auto [movingTop, movingBottom] = inkRows(halfway, rest.width() - digit, rest.width());
    const auto [lastTop, lastBottom] = inkRows(rest, rest.width() - digit, rest.width());
    EXPECT_LT(movingTop, lastTop - 3);
    EXPECT_GT(movingBottom, lastBottom + 3);

    // A new text in the middle of a roll starts from the one it was going to.
    clock->setText("01:01");
    clock->grab();
    EXPECT_EQ(clock->lastRollFrom(), "01:00");
    clock->roll().setCurrentTime(300);
    EXPECT_FALSE(clock->isRolling());

    // Changed while hidden, it shows its text at once when it is back.
    clock->hide();
    clock->setText("01:00");
    clock->show();
    clock->grab();
    EXPECT_EQ(clock->lastRollFrom(), "");
    EXPECT_EQ(clock->grab().toImage(), rest);
  }
  clock->setText("01:02");
  clock->grab();
  EXPECT_FALSE(clock->isRolling());
  EXPECT_EQ(clock->lastRollFrom(), "") << "with motion reduced the digits jump";
}

// A roll's frames draw again only the characters that move, and nothing rolls where nobody can
// see it: in a window covered wholly by another, or on a screen that is locked or blanked.
TEST(NumericText, AFrameOfARollDrawsOnlyTheMovingCharactersAndNothingRollsWhereNobodySees) {
  MotionAllowed motion;
  NumericText clock;
  clock.setFont(Typography::monospacedDigits(58, FontWeight::semibold));
  clock.setText("00:00:00");
  clock.resize(clock.sizeHint());
  clock.show();
  clock.grab();
  const QFontMetricsF metrics(clock.font());
  struct Case {
    const char* from;
    const char* to;
    int moving;  // characters from the end, up to the first that moves
  };
  for (const Case& c :
       std::vector<Case>{{"00:12:34", "00:12:35", 1}, {"00:12:39", "00:12:40", 2}, {"00:59:59", "01:00:00", 7}}) {
    SCOPED_TRACE(c.to);
    clock.setText(c.to);
    clock.rollFrom(c.from);
    clock.grab();
    clock.roll().pause();
    ASSERT_TRUE(clock.isRolling());
    const QString to(c.to);
    const double left = metrics.horizontalAdvance(to.left(to.size() - c.moving));
    EXPECT_NEAR(clock.rollArea().left(), left, 2);
    EXPECT_NEAR(clock.rollArea().right(), metrics.horizontalAdvance(to), 3);
    EXPECT_EQ(clock.rollArea().height(), clock.height());
    clock.roll().stop();
  }

  struct Hidden {
    const char* name;
    std::function<void()> hide;
    std::function<void()> show;
  };
  AmbientMotion& ambient = AmbientMotion::instance();
  for (const Hidden& h : std::vector<Hidden>{
           {"covered", [&] { ambient.setWindowCovered(clock.windowHandle(), true); },
            [&] { ambient.setWindowCovered(clock.windowHandle(), false); }},
           {"screen locked", [&] { ambient.handle(SystemEvent::screenLocked); },
            [&] { ambient.handle(SystemEvent::screenUnlocked); }},
           {"screen blanked", [&] { ambient.handle(SystemEvent::screensDidSleep); },
            [&] { ambient.handle(SystemEvent::screensDidWake); }},
       }) {
    SCOPED_TRACE(h.name);
    h.hide();
    clock.setText("00:00:01");
    clock.grab();
    EXPECT_FALSE(clock.isRolling());
    EXPECT_EQ(clock.lastRollFrom(), "");
    h.show();
    clock.setText("00:00:02");
    clock.grab();
    EXPECT_EQ(clock.lastRollFrom(), "00:00:01");
    clock.roll().stop();
  }
}

// The screen counts as off from any of its reasons (blanked, locked, a screen saver, another
// session on the seat, asleep) until each of those has ended; an end without its start is none.
TEST(AmbientMotion, TheScreenIsOffUntilEveryReasonItWentOffForHasEnded) {
  using E = SystemEvent;
  struct Case {
    const char* name;
    std::vector<SystemEvent> events;
    bool active;
  };
  for (const Case& c : std::vector<Case>{
           {"locked", {E::screenLocked}, false},
           {"locked and unlocked", {E::screenLocked, E::screenUnlocked}, true},
           {"locked, blanked, lit again", {E::screenLocked, E::screensDidSleep, E::screensDidWake}, false},
           {"then unlocked", {E::screenLocked, E::screensDidSleep, E::screensDidWake, E::screenUnlocked}, true},
           {"a screen saver", {E::screensaverDidStart}, false},
           {"another session on the seat", {E::sessionDidResignActive}, false},
           {"back to this session", {E::sessionDidResignActive, E::sessionDidBecomeActive}, true},
           {"asleep and awake", {E::willSleep, E::didWake}, true},
           {"an unlock without a lock", {E::screenUnlocked, E::screensDidWake}, true},
       }) {
    SCOPED_TRACE(c.name);
    AmbientMotion& ambient = AmbientMotion::instance();
    int changes = 0;
    const QMetaObject::Connection counted =
        QObject::connect(&ambient, &AmbientMotion::changed, [&changes] { ++changes; });
    for (const SystemEvent event : c.events) ambient.handle(event);
    EXPECT_EQ(ambient.isScreenActive(), c.active);
    // Told only when the answer changed.
    EXPECT_LE(changes, static_cast<int>(c.events.size()));
    if (!c.active) {
      EXPECT_GE(changes, 1);
    }
    QObject::disconnect(counted);
    for (const SystemEvent end :
         {E::screensDidWake, E::screenUnlocked, E::screensaverDidStop, E::sessionDidBecomeActive, E::didWake})
      ambient.handle(end);
    ASSERT_TRUE(ambient.isScreenActive());
  }
}

// Over content the segments share the width offered equally; in a form each is as wide as its
// title and the picker no wider than they are. Either way a click reports only another
// segment, and what shows stays the owner's choice.
TEST(SegmentedPicker, SharesTheWidthOrFitsItsTitlesAndReportsOnlyAnotherSegment) {
  struct Case {
    const char* name;
    SegmentedPicker::Look look;
  };
  for (const Case& c : {Case{"over content", {}}, Case{"in a form", SegmentedPicker::kFormControl}}) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(600, 100);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    std::vector<int> reported;
    auto* picker = new SegmentedPicker(
        "Range", "range", {{"a", "Day"}, {"b", "A much longer title"}, {"c", "Month"}},
        [&](int index) { reported.push_back(index); }, nullptr, c.look);
    column->addWidget(picker);
    column->addStretch(1);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(picker->height(), SegmentedPicker::kHeight);
    EXPECT_EQ(picker->segment(1)->objectName(), "range.b");
    if (c.look.fillsWidth) {
      EXPECT_EQ(picker->width(), 600);
      EXPECT_NEAR(picker->segment(0)->width(), picker->segment(1)->width(), 1);
    } else {
      EXPECT_LT(picker->width(), 600);
      for (int i = 0; i < picker->count(); ++i) {
        const QAbstractButton& segment = *picker->segment(i);
        EXPECT_EQ(segment.width(), QFontMetrics(segment.font()).horizontalAdvance(segment.text()) + 24);
      }
      EXPECT_GT(picker->segment(1)->width(), picker->segment(0)->width());
    }

    picker->setSelected(0);
    picker->segment(0)->click();
    EXPECT_TRUE(reported.empty()) << "the segment shown is not chosen again";
    picker->segment(2)->click();
    EXPECT_EQ(reported, std::vector<int>{2});
    // Until the owner says otherwise, the old choice shows.
    EXPECT_TRUE(picker->segment(0)->isChecked());
    EXPECT_FALSE(picker->segment(2)->isChecked());
    picker->setSelected(2);
    EXPECT_TRUE(picker->segment(2)->isChecked());
    EXPECT_FALSE(picker->segment(0)->isChecked());
  }
}

// The Tab order's controls, by name, from the window round its chain.
QStringList tabStops(QWidget& window) {
  QStringList names;
  QWidget* widget = &window;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) names << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget && widget != &window);
  return names;
}

// A page in the window with a column of `count` empty blocks.
struct BlockColumn {
  QVBoxLayout* layout;
  std::vector<QWidget*> blocks;
};
BlockColumn blockColumn(QWidget& window, int count) {
  auto* page = new QWidget(&window);
  BlockColumn column{new QVBoxLayout(page), {}};
  for (int i = 0; i < count; ++i) {
    column.blocks.push_back(new QWidget(page));
    column.layout->addWidget(column.blocks.back());
  }
  return column;
}

// Tab takes the blocks' controls in the layout's order, whatever order they were made in and
// wherever a control outside the blocks was made between them; once that holds, the chain stays
// as it is (a screen asks at every refresh).
TEST(TabOrder, FollowsTheLayoutsBlocksWhateverOrderTheirControlsWereMadeIn) {
  struct Case {
    const char* name;
    // Each control as made, in turn: its block (0 to 2) or -1 for one outside the blocks.
    std::vector<int> made;
    QStringList expected;
  };
  // A control outside the blocks made first, as a window's toolbar is: Tab comes round to it after
  // the last control.
  const std::vector<Case> cases = {
      {"made in order", {0, 1, 2}, {"first", "0.0", "1.1", "2.2"}},
      {"the first block's made last", {1, 2, 0}, {"first", "0.2", "1.0", "2.1"}},
      {"two in a block, made apart", {1, 0, 1, 2}, {"first", "0.1", "1.0", "1.2", "2.3"}},
      {"one outside between two blocks", {0, -1, 1}, {"first", "0.0", "1.2", "outside.1"}},
      {"one outside before them", {-1, 0, 1}, {"first", "outside.0", "0.1", "1.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    (new QPushButton(&window))->setObjectName("first");
    const auto [column, blocks] = blockColumn(window, 3);
    for (std::size_t i = 0; i < c.made.size(); ++i) {
      const int block = c.made[i];
      auto* control = new QPushButton(block < 0 ? &window : blocks[static_cast<std::size_t>(block)]);
      control->setObjectName((block < 0 ? QStringLiteral("outside") : QString::number(block)) + u'.' +
                             QString::number(i));
    }
    followLayoutInTabOrder(*column);
    EXPECT_EQ(tabStops(window), c.expected);
    followLayoutInTabOrder(*column);
    EXPECT_EQ(tabStops(window), c.expected) << "asked again";
  }
}

// Asked again after the window changed, Tab follows the layout again: a control made in the first
// block after the others (a hero that makes its controls as the session changes), a control moved
// into it from outside, and a control that starts taking Tab.
TEST(TabOrder, FollowsTheLayoutAgainAfterControlsAreMadeMovedOrStartTakingTab) {
  QWidget window;
  const auto [column, blocks] = blockColumn(window, 2);
  const auto control = [](QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
  };
  // Made first, in the second block, where Tab does not stop yet.
  QPushButton* clickOnly = control(blocks[1], "click only");
  clickOnly->setFocusPolicy(Qt::ClickFocus);
  control(blocks[0], "a");
  control(blocks[1], "b");
  followLayoutInTabOrder(*column);
  ASSERT_EQ(tabStops(window), QStringList({"a", "b"}));

  control(blocks[0], "made later");
  followLayoutInTabOrder(*column);
  EXPECT_EQ(tabStops(window), QStringList({"a", "made later", "b"}));

  QPushButton* outside = control(&window, "moved in");
  followLayoutInTabOrder(*column);
  outside->setParent(blocks[0]);
  followLayoutInTabOrder(*column);
  EXPECT_EQ(tabStops(window), QStringList({"a", "made later", "moved in", "b"}));

  clickOnly->setFocusPolicy(Qt::TabFocus);
  tabStopsChanged();
  followLayoutInTabOrder(*column);
  EXPECT_EQ(tabStops(window), QStringList({"a", "made later", "moved in", "click only", "b"}));
}

}  // namespace
}  // namespace lanternmoss::test
