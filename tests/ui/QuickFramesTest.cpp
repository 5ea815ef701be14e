// Frames drawn straight into the window's buffer over a kept copy of what lies beneath must show
// exactly what Qt's own repaint of the window shows, and must be left to Qt wherever the copy
// cannot be trusted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/ImageDifference.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/SessionTimerText.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

namespace lanternmoss::test {
namespace {

// A page with a backdrop that differs from pixel to pixel.
class Backdrop : public QWidget {
 public:
  QColor top = QColor(30, 60, 200);

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, QColor(240, 180, 40));
    painter.fillRect(rect(), gradient);
  }
};

// A widget that paints itself in frames, with the pen Qt gives a widget's painter.
class Mark : public QWidget, public PaintsInFrames {
 public:
  using QWidget::QWidget;
  bool paintInFrame(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 160, 90, 160));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    return true;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintInFrame(painter);
  }
};

// Breathes a translucent spot over whatever lies beneath it, with children of every kind over
// that: a label Qt must render, labels and a widget that paint themselves in frames (one inside a
// plain container), a label that declines (disabled), one that fills its background, and a
// hidden one.
class Breather : public QWidget {
 public:
  explicit Breather(QWidget* parent) : QWidget(parent) {
    auto* label = new QLabel("over the spot", this);
    label->setGeometry(10, 30, 140, 24);
    const QFont font = Typography::font(TextStyle::body, FontWeight::semibold);
    makeLabel("one line", font, NamedColor::primary, this)->setGeometry(150, 4, 90, 22);
    auto* group = new QWidget(this);
    group->setGeometry(150, 28, 100, 34);
    auto* mark = new Mark(group);
    mark->setGeometry(2, 2, 30, 30);
    QPalette outline = mark->palette();
    outline.setColor(QPalette::WindowText, QColor(240, 200, 20));
    mark->setPalette(outline);
    makeLabel("inside", font, NamedColor::orange, group)->setGeometry(36, 6, 60, 22);
    QLabel* declining = makeLabel("disabled", font, NamedColor::primary, this);
    declining->setGeometry(10, 4, 90, 22);
    declining->setEnabled(false);
    QLabel* filled = makeLabel("filled", font, NamedColor::primary, this);
    filled->setGeometry(10, 60, 60, 22);
    filled->setAutoFillBackground(true);
    QPalette palette = filled->palette();
    palette.setColor(QPalette::Window, QColor(250, 250, 250, 120));
    filled->setPalette(palette);
    QLabel* hidden = makeLabel("hidden", font, NamedColor::red, this);
    hidden->setGeometry(80, 60, 60, 22);
    hidden->hide();
  }
  double level = 0;
  QuickFrames frames{*this, [this](QPainter& painter, const QRect& area) {
                       paintSpot(painter);
                       QuickFrames::drawChildren(painter, *this, area);
                       return true;
                     }};

 protected:
  void paintEvent(QPaintEvent* event) override {
    frames.setArea(rect());
    frames.keepBeneath(event->region());
    QPainter painter(this);
    paintSpot(painter);
  }

 private:
  void paintSpot(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 40, 90, static_cast<int>(40 + 160 * level)));
    painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    painter.restore();
  }
};

// What the window's buffer holds now, with nothing processed first.
QImage held(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

// After Qt has drawn whatever it has pending.
QImage settled(QWidget& window) {
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  return held(window);
}

// What Qt's repaint of the whole window shows in the same state.
QImage repainted(QWidget& window) {
  window.repaint();
  return held(window);
}

// How far what the window shows now is from what Qt's repaint of it shows: taken before the
// repaint, which a call with both as its arguments may not do.
int differenceFromRepaint(QWidget& window) {
  const QImage shown = held(window);
  return largestChannelDifference(shown, repainted(window));
}

struct Window {
  Backdrop page;
  DashboardCard* card = nullptr;
  Breather* breather = nullptr;

  Window() {
    page.resize(360, 240);
    card = new DashboardCard({QString("Card"), std::nullopt, std::nullopt, 0}, &page);
    card->setGeometry(30, 30, 300, 180);
    breather = new Breather(card);
    card->contentLayout()->addWidget(breather);
    breather->setFixedHeight(90);
    page.show();
    settled(page);
  }
};

TEST(QuickFrames, AFrameDrawnStraightIntoTheWindowShowsWhatQtsRepaintShows) {
  Window window;
  QImage before = held(window.page);
  for (const double level : {0.3, 1.0, 0.0}) {
    SCOPED_TRACE(level);
    window.breather->level = level;
    ASSERT_TRUE(window.breather->frames.draw(window.breather->rect()));
    const QImage frame = held(window.page);
    EXPECT_GT(largestChannelDifference(before, frame), 20);
    EXPECT_EQ(largestChannelDifference(frame, repainted(window.page)), 0);
    before = frame;
  }
  EXPECT_EQ(window.breather->frames.framesDrawn(), 3);
  // A part of the area alone.
  window.breather->level = 0.6;
  ASSERT_TRUE(window.breather->frames.draw(QRect(0, 0, 60, 40)));
  const QImage part = held(window.page);
  window.breather->level = 0.0;
  window.page.repaint();
  window.breather->level = 0.6;
  window.page.repaint(QRect(window.breather->mapTo(&window.page, QPoint(0, 0)), QSize(60, 40)));
  EXPECT_EQ(largestChannelDifference(part, held(window.page)), 0);
}

TEST(QuickFrames, ADrawnFrameIsHandedToThePlatformsSenderAsTheBufferHoldsIt) {
  Window window;
  struct Handed {
    QWindow* window;
    QRect pixels;
    QImage image;
  };
  std::vector<Handed> handed;
  bool takes = true;
  QuickFrames::setSender([&](QWindow& to, const QImage& buffer, const QRect& pixels) {
    handed.push_back({&to, pixels, buffer.copy(pixels)});
    return takes;
  });
  struct Unset {
    ~Unset() { QuickFrames::setSender({}); }
  } unset;
  const QRect area(5, 10, 60, 40);
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    takes = accepted;
    window.breather->level = accepted ? 0.9 : 0.2;
    ASSERT_TRUE(window.breather->frames.draw(area));
    ASSERT_FALSE(handed.empty());
    const int ratio = static_cast<int>(window.page.devicePixelRatio());
    const QRect inWindow = area.translated(window.breather->mapTo(&window.page, QPoint(0, 0)));
    EXPECT_EQ(handed.back().window, window.page.windowHandle());
    EXPECT_EQ(handed.back().pixels, QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio));
    // The frame is drawn in the buffer before it is handed over.
    const QImage frame = held(window.page).copy(handed.back().pixels);
    EXPECT_EQ(largestChannelDifference(handed.back().image.convertToFormat(frame.format()), frame), 0);
  }
  EXPECT_EQ(handed.size(), 2u);
}

TEST(QuickFrames, WhatChangesBeneathIsInTheFramesAfterQtHasRepaintedIt) {
  Window window;
  window.page.top = QColor(200, 20, 20);
  window.page.update();
  settled(window.page);
  window.breather->level = 0.8;
  ASSERT_TRUE(window.breather->frames.draw(window.breather->rect()));
  const QImage frame = held(window.page);
  EXPECT_EQ(largestChannelDifference(frame, repainted(window.page)), 0);
}

TEST(QuickFrames, AGrabOfTheWidgetIsNoCopyOfWhatLiesBeneathIt) {
  Window window;
  // Grabbed, the widget paints itself elsewhere; the window's buffer then holds the widget over
  // what lies beneath, which is no copy of what lies beneath.
  window.breather->grab();
  window.card->grab();
  window.breather->level = 0.9;
  ASSERT_TRUE(window.breather->frames.draw(window.breather->rect()));
  const QImage frame = held(window.page);
  EXPECT_EQ(largestChannelDifference(frame, repainted(window.page)), 0);
}

TEST(QuickFrames, WhereTheCopyCannotBeTrustedTheFrameIsLeftToQt) {
  struct Case {
    const char* name;
    std::function<void(Window&)> change;
  };
  const std::vector<Case> cases = {
      {"a widget over the area",
       [](Window& window) {
         auto* over = new QLabel("over", &window.page);
         over->setAutoFillBackground(true);
         over->setGeometry(60, 80, 80, 30);
         over->show();
         over->raise();
         settled(window.page);
       }},
      {"the widget moved in its window", [](Window& window) { window.card->move(40, 30); }},
      {"a new area, not yet painted by Qt",
       [](Window& window) { window.breather->frames.setArea(QRect(0, 0, 50, 50)); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Window window;
    test.change(window);
    window.breather->level = 0.7;
    const QRect area = window.breather->frames.area();
    EXPECT_FALSE(window.breather->frames.draw(area));
    const QImage frame = settled(window.page);
    // Qt drew the area (the card's partial paint may round a channel by one).
    window.page.repaint(QRect(window.breather->mapTo(&window.page, area.topLeft()), area.size()));
    EXPECT_LE(largestChannelDifference(frame, held(window.page)), 1);
    EXPECT_EQ(window.breather->frames.framesDrawn(), 0);
  }
}

TEST(QuickFrames, TheClocksRollAndThePulseDrawTheirFramesStraightAndAsQtWould) {
  MotionAllowed motion;
  Backdrop page;
  page.resize(520, 300);
  auto* card = new DashboardCard({QString("Live"), std::nullopt, std::nullopt, 0}, &page);
  card->setGeometry(20, 20, 480, 260);
  auto* clock = new NumericText(card);
  clock->setText("00:25:14");
  card->contentLayout()->addWidget(clock);
  auto* section = new SessionBreakdownSection(card);
  card->contentLayout()->addWidget(section);
  section->setContent({SessionBreakdownMetric{"away", SessionState::away, "Away", NamedColor::orange, 60, 100}},
                      PresentedColor(NamedColor::orange));
  section->setPulseActive(true);
  page.show();
  settled(page);

  // Held still while it rolls. On a loaded machine the 300 ms roll may be over before the test
  // holds it: the next second is tried.
  for (int second = 15; second < 45; ++second) {
    const int drawn = clock->rollFrames().framesDrawn();
    clock->setText(QString("00:25:%1").arg(second));
    ASSERT_TRUE(processQtEventsUntil([&] { return clock->rollFrames().framesDrawn() > drawn; }, 5));
    clock->roll().pause();
    if (clock->isRolling()) break;
  }
  ASSERT_TRUE(clock->isRolling());
  clock->roll().setCurrentTime(150);
  // Qt's partial paints of a card may round a channel by one from its whole repaint.
  const QImage rolling = held(page);
  EXPECT_LE(largestChannelDifference(rolling, repainted(page)), 1);
  // The roll's last frame is the text at rest, drawn straight too.
  const int rolled = clock->rollFrames().framesDrawn();
  clock->roll().setCurrentTime(NumericText::kRollMilliseconds);
  EXPECT_EQ(clock->rollFrames().framesDrawn(), rolled + 1);
  const QImage rested = held(page);
  EXPECT_LE(largestChannelDifference(rested, repainted(page)), 1);

  const int before = section->pulseFrames().framesDrawn();
  ASSERT_TRUE(processQtEventsUntil([&] { return section->pulseFrames().framesDrawn() > before + 2; }, 5));
  const QImage pulsing = held(page);
  EXPECT_LE(largestChannelDifference(pulsing, repainted(page)), 1);

  // With the glow at rest, new shares are a frame of the bar of their own.
  auto* bar = section->findChild<SessionBreakdownBar*>();
  section->setPulseActive(false);
  ASSERT_TRUE(processQtEventsUntil([&] { return !bar->isPulseAnimating(); }, 5));
  section->setContent({SessionBreakdownMetric{"away", SessionState::away, "Away", NamedColor::orange, 90, 130},
                       SessionBreakdownMetric{"focused", SessionState::focused, "Focused", NamedColor::green, 40, 130}},
                      PresentedColor(NamedColor::orange));
  settled(page);
  const int drawn = section->pulseFrames().framesDrawn();
  section->setContent({SessionBreakdownMetric{"away", SessionState::away, "Away", NamedColor::orange, 91, 131},
                       SessionBreakdownMetric{"focused", SessionState::focused, "Focused", NamedColor::green, 10, 131}},
                      PresentedColor(NamedColor::orange));
  EXPECT_GT(section->pulseFrames().framesDrawn(), drawn);
  // The tiles' new texts are Qt's to paint; the bar is there at once.
  const QRect where = bar->geometry().translated(section->mapTo(&page, QPoint()));
  const QImage shares = held(page).copy(where);
  EXPECT_LE(largestChannelDifference(shares, repainted(page).copy(where)), 1);
}

// A kind of label a clock ticks in, and the frames its ticks are drawn in.
struct TickingKind {
  const char* name;
  std::function<QLabel*(QWidget*)> make;
  std::function<const QuickFrames&(QLabel&)> frames;
};

const QuickFrames& oneLineTicks(QLabel& label) { return static_cast<OneLineLabel&>(label).tickFrames(); }
const QuickFrames& clockTicks(QLabel& label) { return static_cast<NumericText&>(label).tickFrames(); }

// A ticking label of the kind on a card over a backdrop that differs from pixel to pixel, showing
// `text` as Qt painted it.
struct TickingCard {
  Backdrop page;
  QLabel* label = nullptr;

  TickingCard(const TickingKind& kind, const QString& text, QSize size) {
    page.resize(size);
    auto* card = new DashboardCard({QString("Live"), std::nullopt, std::nullopt, 0}, &page);
    card->setGeometry(page.rect().adjusted(20, 20, -20, -20));
    label = kind.make(card);
    card->contentLayout()->addWidget(label);
    setTickingText(*label, text);
    page.show();
    settled(page);
  }
};

// Each kind of label a clock ticks in, on a card over a backdrop that differs from pixel to pixel,
// motion reduced (nothing rolls): the next second is drawn at once, from its first changed
// character on, and the window then shows what Qt's repaint shows.
TEST(QuickFrames, ATickingLabelsNextSecondIsDrawnStraightFromItsFirstChangedCharacter) {
  const QFont font = Typography::monospacedDigits(28, FontWeight::semibold);
  const std::vector<TickingKind> cases = {
      {"a one-line label", [&](QWidget* parent) { return makeLabel({}, font, NamedColor::primary, parent); },
       oneLineTicks},
      {"the toolbar's timer", [](QWidget* parent) { return new SessionTimerText(parent); }, oneLineTicks},
      {"a clock whose digits roll",
       [&](QWidget* parent) {
         auto* clock = new NumericText(parent);
         clock->setFont(font);
         return clock;
       },
       clockTicks},
  };
  for (const TickingKind& test : cases) {
    SCOPED_TRACE(test.name);
    TickingCard ticking(test, "00:12:57", QSize(420, 200));
    Backdrop& page = ticking.page;
    QLabel* label = ticking.label;
    // The first new text is Qt's to paint; from it on the label keeps what lies beneath it.
    setTickingText(*label, "00:12:58");
    settled(page);
    const int drawn = test.frames(*label).framesDrawn();
    for (const char* text : {"00:12:59", "00:13:00"}) {
      SCOPED_TRACE(text);
      setTickingText(*label, text);
      EXPECT_EQ(label->text(), text);
      EXPECT_EQ(test.frames(*label).framesDrawn(), drawn + (text[7] == '9' ? 1 : 2));
      EXPECT_EQ(differenceFromRepaint(page), 0);
    }
    // "00:13:00" changed from its fourth character; "00:12:59" only its last.
    const QRect last = test.frames(*label).lastDrawn();
    EXPECT_GT(last.left(), label->width() / 4);
    EXPECT_LT(last.width(), label->width() * 3 / 4);
  }
}

// A clock's seconds come round: a frame of an area showing what an earlier frame of it showed is
// laid down as that one was painted, until what lies beneath changes.
TEST(QuickFrames, AFrameShowingWhatAnEarlierOneShowedIsLaidDownUntilWhatLiesBeneathChanges) {
  // The spot straight over the backdrop, which then changes beneath it.
  Backdrop page;
  page.resize(320, 160);
  auto* spot = new Breather(&page);
  spot->setGeometry(30, 30, 260, 90);
  page.show();
  settled(page);
  QuickFrames& frames = spot->frames;
  const auto show = [&](double level, const QString& shows) {
    spot->level = level;
    return frames.draw(spot->rect(), shows);
  };
  ASSERT_TRUE(show(0.3, "low"));
  ASSERT_TRUE(show(0.7, "high"));
  EXPECT_EQ(frames.framesPainted(), 2);
  for (const auto& [level, shows] : {std::pair{0.3, "low"}, std::pair{0.7, "high"}}) {
    SCOPED_TRACE(shows);
    ASSERT_TRUE(show(level, shows));
    // Qt's repaint finds the same beneath the spot, which keeps the frames.
    EXPECT_EQ(differenceFromRepaint(page), 0);
  }
  EXPECT_EQ(frames.framesDrawn(), 4);
  EXPECT_EQ(frames.framesPainted(), 2);
  // Another area, or no name for what it shows, is painted.
  ASSERT_TRUE(frames.draw(spot->rect().adjusted(0, 0, -1, 0), "low"));
  ASSERT_TRUE(show(0.3, QString()));
  ASSERT_TRUE(show(0.3, QString()));
  EXPECT_EQ(frames.framesPainted(), 5);
  // A new backdrop beneath: the frames kept show the old one.
  page.top = QColor(200, 20, 20);
  page.update();
  settled(page);
  ASSERT_TRUE(show(0.7, "high"));
  EXPECT_EQ(frames.framesPainted(), 6);
  EXPECT_EQ(differenceFromRepaint(page), 0);
}

// Ticking through two minutes, each kind of ticking label shows every second as Qt's repaint does,
// the ink of each change (and nothing more of the characters before it) in the area drawn; and
// the second minute's seconds are laid down from the first minute's frames.
TEST(QuickFrames, ATickingLabelsSecondsComeRoundFromItsKeptFramesAndShowWhatQtShows) {
  const auto heroClock = [](double pixelSize) {
    return [pixelSize](QWidget* parent) -> QLabel* {
      auto* clock = new NumericText(parent);
      clock->setFont(Typography::monospacedDigits(pixelSize, FontWeight::semibold));
      setLabelColor(*clock, Palette::color(NamedColor::primary));
      return clock;
    };
  };
  const auto labelIn = [](QFont font) {
    return [font](QWidget* parent) { return makeLabel({}, font, NamedColor::primary, parent); };
  };
  QFont proportional = Typography::font(TextStyle::headline, FontWeight::bold);
  proportional.setFamily(QStringLiteral("DejaVu Serif"));
  const std::vector<TickingKind> cases = {
      {"the toolbar's timer", [](QWidget* parent) { return new SessionTimerText(parent); }, oneLineTicks},
      {"a figure's font", labelIn(Typography::monospacedDigits(TextStyle::body, FontWeight::regular)), oneLineTicks},
      {"a face whose digits need not keep their places", labelIn(proportional), oneLineTicks},
      {"the hero's clock", heroClock(58), clockTicks},
      // A taller line or a wider face of the desktop's makes each frame larger, and a face whose
      // tens digit reaches into the next digit's columns (Nimbus Sans, the only sans face of a
      // minimal Debian testing) has a frame for each second of a minute rather than for each last
      // digit: the frames of a minute must still all be kept.
      {"the hero's clock, a tenth larger", heroClock(64), clockTicks},
  };
  const auto clock = [](int second) {
    return QStringLiteral("00:%1:%2").arg(second / 60, 2, 10, QChar(u'0')).arg(second % 60, 2, 10, QChar(u'0'));
  };
  for (const TickingKind& test : cases) {
    SCOPED_TRACE(test.name);
    TickingCard ticking(test, clock(0), QSize(460, 220));
    Backdrop& page = ticking.page;
    QLabel* label = ticking.label;
    int paintedInTheFirstMinute = 0;
    const bool keepsPlaces = digitsKeepTheirPlaces(label->font().key(), label->font(), clock(0));
    for (int second = 1; second <= 120; ++second) {
      SCOPED_TRACE(clock(second).toStdString());
      const int painted = test.frames(*label).framesPainted();
      setTickingText(*label, clock(second));
      settled(page);
      ASSERT_EQ(differenceFromRepaint(page), 0);
      const int paints = test.frames(*label).framesPainted() - painted;
      if (second < 60) paintedInTheFirstMinute += paints;
      // Where the characters before a change keep their places, the second minute's seconds were
      // all shown in the first (but its first second).
      if (second > 60 && second < 120 && keepsPlaces) {
        EXPECT_EQ(paints, 0);
      }
    }
    EXPECT_GT(paintedInTheFirstMinute, 0);
  }
}

// A ticking label's seconds look as a plain QLabel shows the same text, whether the font lets the
// next second be drawn from the last one's glyphs (digits of one advance) or it is laid out anew.
TEST(QuickFrames, ATickingLabelsSecondsLookAsAPlainLabelShowsThem) {
  struct Case {
    const char* name;
    QFont font;
  };
  QFont proportional = Typography::font(TextStyle::headline, FontWeight::bold);
  proportional.setFamily(QStringLiteral("DejaVu Serif"));
  const std::vector<Case> cases = {
      {"the clock's font", Typography::monospacedDigits(28, FontWeight::semibold)},
      {"the toolbar's timer", SessionTimerText().font()},
      {"a figure's", Typography::monospacedDigits(TextStyle::body, FontWeight::regular)},
      {"a face whose digits need not keep their places", proportional},
  };
  const std::vector<QString> seconds = {"00:12:57", "00:12:58", "00:12:59", "00:13:00", "00:13:01",
                                        "00:19:59", "00:20:00", "01:00:00", "11:11:11", "9:48:07"};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QWidget page;
    page.resize(320, 80);
    QLabel* ticking = makeLabel({}, test.font, NamedColor::primary, &page);
    auto* plain = new QLabel(&page);
    plain->setTextFormat(Qt::PlainText);
    plain->setFont(test.font);
    setLabelColor(*plain, Palette::color(NamedColor::primary));
    page.show();
    for (const QString& text : seconds) {
      SCOPED_TRACE(text.toStdString());
      setTickingText(*ticking, text);
      plain->setText(text);
      plain->setFixedSize(ticking->size());
      EXPECT_EQ(largestChannelDifference(ticking->grab().toImage(), plain->grab().toImage()), 0);
    }
  }
}

TEST(QuickFrames, AFrameDrawnOverAnotherOwnersAreaLeavesThatOwnersNextFrameToQt) {
  Window window;
  QLabel* ticking =
      makeLabel({}, Typography::monospacedDigits(18, FontWeight::semibold), NamedColor::primary, window.breather);
  ticking->setGeometry(60, 56, 120, 30);
  ticking->show();
  setTickingText(*ticking, "00:00:01");
  settled(window.page);
  setTickingText(*ticking, "00:00:02");
  settled(window.page);
  const QuickFrames& tick = static_cast<OneLineLabel*>(ticking)->tickFrames();
  const int drawn = tick.framesDrawn();
  setTickingText(*ticking, "00:00:03");
  ASSERT_EQ(tick.framesDrawn(), drawn + 1);
  // The label's own frame leaves the spot's copy of what lies beneath it as it was.
  window.breather->level = 0.8;
  ASSERT_TRUE(window.breather->frames.draw(window.breather->rect()));
  EXPECT_EQ(differenceFromRepaint(window.page), 0);
  // The spot's frame changed what lies beneath the label: its next second is Qt's to draw.
  window.breather->level = 0.2;
  ASSERT_TRUE(window.breather->frames.draw(window.breather->rect()));
  setTickingText(*ticking, "00:00:04");
  EXPECT_EQ(tick.framesDrawn(), drawn + 1);
  const QImage shown = settled(window.page);
  EXPECT_EQ(largestChannelDifference(shown, repainted(window.page)), 0);
  // And, painted by Qt again, the one after it is drawn straight.
  setTickingText(*ticking, "00:00:05");
  EXPECT_EQ(tick.framesDrawn(), drawn + 2);
  EXPECT_EQ(differenceFromRepaint(window.page), 0);
}

}  // namespace
}  // namespace lanternmoss::test
