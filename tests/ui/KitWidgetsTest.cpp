// The kit's cards, tile, banner, brand views, menu-bar label and a pulse's glow, laid out and
// painted offscreen: texts, accessible names, and the sizes and colours their design fixes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/ui/EventTally.hpp"
#include "tests/ui/ImageDifference.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/BrandWordmarkView.hpp"
#include "ui/kit/CardShadow.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/HeroMetricTile.hpp"
#include "ui/kit/InsightBanner.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/MenuBarStatusLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/PulseGlow.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WarningBannerStrip.hpp"

namespace lanternmoss::test {
namespace {

// Lays the widget out at a width, as a container offering that width would.
void layOut(QWidget& widget, int width) {
  widget.resize(width, widget.heightForWidth(width) > 0 ? widget.heightForWidth(width) : widget.sizeHint().height());
  widget.ensurePolished();
  if (widget.layout()) widget.layout()->activate();
}

QImage rendered(QWidget& widget) { return widget.grab().toImage(); }

struct SchemeScope {
  explicit SchemeScope(Appearance appearance) { Palette::setAppearanceOverride(appearance); }
  ~SchemeScope() { Palette::setAppearanceOverride(Appearance::light); }
};

QWidget* content(DashboardCard& card) {
  auto* widget = new QLabel("content", &card);
  widget->setObjectName("content");
  card.contentLayout()->addWidget(widget);
  return widget;
}

TEST(DashboardCard, HeadingHasOnlyTheLinesGivenAndTheContentFollowsAtTheFixedGaps) {
  DashboardCard bare({});
  QWidget* bareContent = content(bare);
  layOut(bare, 400);
  EXPECT_EQ(bare.titleLabel(), nullptr);
  EXPECT_EQ(bare.subtitleLabel(), nullptr);
  // No heading, so no 16-point gap: the content starts at the padding.
  EXPECT_EQ(bareContent->geometry().topLeft(), QPoint(20, 20));

  DashboardCard subtitled({std::nullopt, QString("Only a subtitle"), std::nullopt, 0});
  QWidget* subtitledContent = content(subtitled);
  layOut(subtitled, 400);
  EXPECT_EQ(subtitled.titleLabel(), nullptr);
  ASSERT_NE(subtitled.subtitleLabel(), nullptr);
  EXPECT_EQ(subtitled.subtitleLabel()->text(), "Only a subtitle");
  EXPECT_EQ(subtitled.subtitleLabel()->geometry().top(), 20);
  EXPECT_EQ(subtitledContent->geometry().top(), subtitled.subtitleLabel()->geometry().bottom() + 1 + 16);

  DashboardCard both({QString("Title"), QString("Subtitle"), std::nullopt, 0});
  content(both);
  layOut(both, 400);
  ASSERT_NE(both.titleLabel(), nullptr);
  EXPECT_EQ(both.subtitleLabel()->geometry().top(), both.titleLabel()->geometry().bottom() + 1 + 4);
  EXPECT_EQ(both.titleLabel()->font().pixelSize(), 13);
  EXPECT_EQ(both.subtitleLabel()->font().pixelSize(), 11);
  // The card takes the whole width offered.
  EXPECT_EQ(both.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(DashboardCard, AccentNeedsBothATintAndAStrength) {
  struct Case {
    const char* name;
    std::optional<NamedColor> tint;
    double strength;
    bool accented;
  };
  for (const Case& c : std::vector<Case>{{"tint without strength", NamedColor::green, 0, false},
                                         {"strength without tint", std::nullopt, 0.5, false},
                                         {"both", NamedColor::green, 0.5, true}}) {
    SCOPED_TRACE(c.name);
    DashboardCard card({QString("Card"), std::nullopt, c.tint, c.strength});
    EXPECT_EQ(card.isAccented(), c.accented);
    const CardShadow* glow = card.shadow();
    // In the light scheme only an accented card has a shadow: its glow.
    EXPECT_EQ(glow != nullptr, c.accented);
    if (glow) {
      EXPECT_EQ(glow->blurRadius(), 12);
      EXPECT_EQ(glow->offset(), QPointF(0, 0));
      EXPECT_NEAR(glow->color().alphaF(), 0.55 * 0.5, 0.01);
    }
  }
}

TEST(DashboardCard, LightIsPlainWhiteAndDarkIsTheLayeredSurfaceWithASoftShadow) {
  DashboardCard light({QString("Card"), std::nullopt, std::nullopt, 0});
  layOut(light, 300);
  const QImage lightImage = rendered(light);
  EXPECT_EQ(lightImage.pixelColor(150, lightImage.height() - 10).rgb(), QColor(Qt::white).rgb());
  // Rounded: the very corner stays clear.
  EXPECT_EQ(lightImage.pixelColor(0, 0).alpha(), 0);

  SchemeScope dark(Appearance::dark);
  DashboardCard card({QString("Card"), std::nullopt, std::nullopt, 0});
  const CardShadow* shadow = card.shadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->blurRadius(), 14);
  EXPECT_EQ(shadow->offset(), QPointF(0, 6));
  layOut(card, 300);
  const QColor surface = rendered(card).pixelColor(150, card.height() - 10);
  EXPECT_LT(surface.lightness(), 80);
  EXPECT_GT(surface.alpha(), 200);
}

// A card hidden before its page first shows gets no Hide event, and one placed while hidden no
// Move: its shadow must still go with it, not stay where the card was made (the page's top-left,
// over the first card's title) as a dark block on the screen.
TEST(DashboardCard, TheShadowOfACardHiddenBeforeItsPageShowsIsHiddenAndFollowsItWhenShown) {
  SchemeScope dark(Appearance::dark);
  QWidget page;
  page.resize(400, 500);
  auto* column = new QVBoxLayout(&page);
  auto* first = new DashboardCard({QString("First"), std::nullopt, std::nullopt, 0}, &page);
  auto* hidden = new DashboardCard({QString("Hidden"), std::nullopt, std::nullopt, 0}, &page);
  column->addWidget(first);
  column->addWidget(hidden);
  hidden->hide();
  page.show();
  QApplication::processEvents();
  ASSERT_NE(hidden->shadow(), nullptr);
  EXPECT_FALSE(hidden->shadow()->isVisible());

  hidden->show();
  QApplication::processEvents();
  const CardShadow* shadow = hidden->shadow();
  EXPECT_TRUE(shadow->isVisible());
  EXPECT_TRUE(shadow->geometry().contains(hidden->geometry()));
  EXPECT_FALSE(shadow->geometry().intersects(first->geometry().adjusted(0, 0, 0, -20)));
  hidden->hide();
  QApplication::processEvents();
  EXPECT_FALSE(shadow->isVisible());
}

TEST(DashboardCard, ItsShadowLooksAsQtsDropShadowAndIsDrawnOncePerSizeAndLook) {
  struct Case {
    const char* name;
    Appearance appearance;
    std::optional<NamedColor> tint;
    double strength;
  };
  for (const Case& c : std::vector<Case>{{"dark, plain", Appearance::dark, std::nullopt, 0},
                                         {"dark, accented", Appearance::dark, NamedColor::green, 0.6},
                                         {"light, accented", Appearance::light, NamedColor::orange, 0.5}}) {
    SCOPED_TRACE(c.name);
    SchemeScope scheme(c.appearance);
    // The card on a grey page, and the same card with Qt's own drop shadow of the same look.
    const auto page = [] {
      auto widget = std::make_unique<QWidget>();
      widget->resize(380, 200);
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, QColor(128, 128, 128));
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
      return widget;
    };
    const auto ours = page();
    auto* card = new DashboardCard({std::nullopt, std::nullopt, c.tint, c.strength}, ours.get());
    card->setGeometry(40, 40, 300, 110);
    auto* value = new QLabel("00:00:01", card);
    card->contentLayout()->addWidget(value);
    const CardShadow* effect = card->shadow();
    ASSERT_NE(effect, nullptr);
    const auto theirs = page();
    auto* reference = new DashboardCard({std::nullopt, std::nullopt, c.tint, c.strength}, theirs.get());
    reference->setGeometry(40, 40, 300, 110);
    reference->contentLayout()->addWidget(new QLabel("00:00:01", reference));
    auto* qtShadow = new QGraphicsDropShadowEffect;
    qtShadow->setColor(effect->color());
    qtShadow->setBlurRadius(effect->blurRadius());
    qtShadow->setOffset(effect->offset());
    // Qt's effect in place of ours: the card paints its own surface beneath it.
    delete reference->shadow();
    reference->setGraphicsEffect(qtShadow);

    const QImage drawn = ours->grab().toImage();
    // The label's text is blended over the card's pixels, as any text in the window is; Qt's
    // effect blends it over a transparent picture first, a few steps off at the glyphs' edges.
    // The shadow and the surface are compared, the text left out.
    const auto withoutText = [&](QImage image) {
      QPainter(&image).fillRect(value->geometry().translated(card->pos()).adjusted(-2, -2, 2, 2), Qt::magenta);
      return image;
    };
    EXPECT_LE(largestChannelDifference(withoutText(drawn), withoutText(theirs->grab().toImage())), 3);
    // There is a shadow: just below the card the page is darker or tinted.
    const QColor below = drawn.pixelColor(190, 153);
    EXPECT_NE(below.rgb(), QColor(128, 128, 128).rgb());
    EXPECT_EQ(effect->pictureDraws(), 1);

    // A child's new text repaints it, not the picture; a new size draws the picture again.
    value->setText("00:00:02");
    ours->grab();
    EXPECT_EQ(effect->pictureDraws(), 1);
    card->resize(320, 110);
    ours->grab();
    EXPECT_EQ(effect->pictureDraws(), 2);
  }
}

// The breakdown bar's glow: opacity 0.10 to 0.34, Qt's blur 16 to 36, corners 17 wide.
PulseGlow::Look breakdownGlowLook(const QColor& color, std::function<void(QPainter&, const QRectF&, double)> shape) {
  PulseGlow::Look look;
  look.color = color;
  look.restOpacity = 0.10;
  look.peakOpacity = 0.34;
  look.restBlur = 16;
  look.peakBlur = 36;
  look.endWidth = 17;
  look.shape = std::move(shape);
  return look;
}

// The glow of a long bar, kept for each step of its pulse and stretched from a short copy, is
// Qt's own drop shadow of the whole bar, at rest, midway and at the peak, in both schemes' kind of
// bar (a faint fill and an opaque one), and a step is drawn once however many frames show it.
TEST(PulseGlow, ALongBarsGlowIsQtsDropShadowOfItAndEachStepIsDrawnOnce) {
  for (const int fillAlpha : {10, 255}) {
    SCOPED_TRACE(fillAlpha == 10 ? "faint fill" : "opaque fill");
    const auto shape = [fillAlpha](QPainter& painter, const QRectF& bar, double level) {
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath outline;
      outline.addRoundedRect(bar, 16, 16);
      painter.fillPath(outline, QColor(255, 255, 255, fillAlpha));
      QPainterPath inner;
      inner.addRoundedRect(bar.adjusted(4, 4, -4, -4), 12, 12);
      painter.fillPath(inner, Qt::black);
      painter.setPen(QPen(QColor(220, 186, 56, static_cast<int>(255 * (0.22 + 0.5 * level))), 1.5));
      painter.drawPath(outline);
    };
    PulseGlow glow;
    const PulseGlow::Look look = breakdownGlowLook(QColor(220, 186, 56), shape);
    glow.setLook(look);
    const QRectF bar(60, 60, 620, 34);
    const QSize page(740, 160);
    for (const double level : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(level);
      // Ours: the glow kept for the level with the bar over it, on a grey page.
      QImage ours(page, QImage::Format_ARGB32_Premultiplied);
      ours.fill(QColor(128, 128, 128));
      {
        QPainter painter(&ours);
        glow.draw(painter, bar, level, 1);
        // As the bar's own widget draws it, within its bounds.
        painter.setClipRect(bar);
        painter.translate(bar.topLeft());
        shape(painter, QRectF(QPointF(0, 0), bar.size()), level);
      }
      // Qt's: the whole bar given Qt's drop shadow of that colour and blur.
      QPixmap source(bar.size().toSize());
      source.fill(Qt::transparent);
      {
        QPainter painter(&source);
        shape(painter, QRectF(QPointF(0, 0), bar.size()), level);
      }
      QColor color = look.color;
      color.setAlphaF(static_cast<float>(0.10 + 0.24 * level));
      QImage theirs(page, QImage::Format_ARGB32_Premultiplied);
      theirs.fill(QColor(128, 128, 128));
      {
        QPainter painter(&theirs);
        painter.drawImage(0, 0,
                          qtDropShadowPicture(source, bar.topLeft(), color, 16 + 20 * level, QPointF(0, 0),
                                              QRectF(QPointF(0, 0), QSizeF(page)), 1));
      }
      EXPECT_LE(largestChannelDifference(ours, theirs), 3);
      // There is a glow: at the peak, just above the bar's middle the page is tinted.
      if (level == 1) {
        EXPECT_GT(ours.pixelColor(370, 56).red(), 128 + 3);
      }
    }
    QImage frame(page, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    for (int i = 0; i < 300; ++i) glow.draw(painter, bar, (i % 100) / 99.0, 1);
    EXPECT_EQ(glow.picturesDrawn(), PulseGlow::kSteps + 1);
  }
}

// A frame that moves the pulse one step repaints only where either step's glow is not clear:
// everywhere else the two steps' frames are the same, at a whole and a fractional pixel ratio,
// and near rest the glow reaches far less than at the peak.
TEST(PulseGlow, TwoNeighbouringStepsDifferOnlyWhereEitherIsLit) {
  for (const qreal ratio : {1.0, 2.0, 1.5}) {
    SCOPED_TRACE(ratio);
    PulseGlow glow;
    glow.setLook(breakdownGlowLook(QColor(235, 120, 40), [](QPainter& painter, const QRectF& bar, double) {
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath outline;
      outline.addRoundedRect(bar, 16, 16);
      painter.fillPath(outline, Qt::black);
    }));
    const QRectF bar(50, 50, 640, 34);
    const QSize page(740, 140);
    const auto frame = [&](double level) {
      QImage image(page * ratio, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(QColor(128, 128, 128));
      QPainter painter(&image);
      glow.draw(painter, bar, level, ratio);
      return image;
    };
    for (int step = 1; step <= PulseGlow::kSteps; step += 3) {
      SCOPED_TRACE(step);
      const double before = static_cast<double>(step - 1) / PulseGlow::kSteps;
      const double after = static_cast<double>(step) / PulseGlow::kSteps;
      const QRectF lit = glow.litArea(bar, before, ratio) | glow.litArea(bar, after, ratio);
      const QRect litPixels = QRectF(lit.topLeft() * ratio, lit.size() * ratio).toAlignedRect();
      const QImage a = frame(before);
      const QImage b = frame(after);
      int differing = 0;
      int outside = 0;
      for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
          if (a.pixel(x, y) == b.pixel(x, y)) continue;
          ++differing;
          if (!litPixels.contains(x, y)) ++outside;
        }
      EXPECT_GT(differing, 0);
      EXPECT_EQ(outside, 0);
    }
    const QRectF rest = glow.litArea(bar, 0, ratio);
    const QRectF peak = glow.litArea(bar, 1, ratio);
    EXPECT_TRUE(peak.contains(rest));
    EXPECT_LT(rest.height(), 0.75 * peak.height());
  }
}

// Along a long bar's middle its glow is one column repeated: laid down in pieces, no column is
// left out or covered twice, on a clear page where a second layer would show, at whole ratios
// and with a last piece shorter than the others.
TEST(PulseGlow, ALongBarsMiddleIsOneColumnOfItsGlowRepeated) {
  for (const qreal ratio : {1.0, 2.0}) {
    for (const double width : {300.0, 641.0}) {
      SCOPED_TRACE(QString("ratio %1, width %2").arg(ratio).arg(width).toStdString());
      PulseGlow glow;
      glow.setLook(breakdownGlowLook(QColor(235, 120, 40), [](QPainter& painter, const QRectF& bar, double) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(bar, 16, 16);
        painter.fillPath(outline, QColor(0, 0, 0, 40));
      }));
      const QRectF bar(40, 40, width, 34);
      QImage page((QSizeF(width + 80, 114) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      page.setDevicePixelRatio(ratio);
      page.fill(Qt::transparent);
      {
        QPainter painter(&page);
        glow.draw(painter, bar, 1, ratio);
      }
      // The ends hold the corners and their light: the middle lies well inside them.
      const int from = static_cast<int>((bar.left() + 130) * ratio);
      const int to = static_cast<int>((bar.right() - 130) * ratio);
      ASSERT_LT(from, to);
      int lit = 0;
      int differing = 0;
      for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        if (qAlpha(row[from]) > 0) ++lit;
        for (int x = from + 1; x <= to; ++x)
          if (row[x] != row[from]) ++differing;
      }
      EXPECT_GT(lit, 10);
      EXPECT_EQ(differing, 0);
    }
  }
}

// What the window shows, as its backing store holds it after the loop drew what changed.
QImage onScreen(QWidget& window) {
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(DashboardCard, AChildsRepaintDrawsOnlyAroundItAndShowsWhatAWholeRepaintShows) {
  for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    SchemeScope scheme(appearance);
    QWidget page;
    page.resize(380, 260);
    auto* card = new DashboardCard({QString("Card"), std::nullopt, NamedColor::green, 0.6}, &page);
    card->setGeometry(40, 40, 300, 180);
    auto* value = new QLabel("00:00:01", card);
    card->contentLayout()->addWidget(value);
    // A child with an effect of its own, which needs a painter of its own.
    auto* glowing = new QLabel("glowing", card);
    auto* glow = new QGraphicsDropShadowEffect;
    glow->setBlurRadius(8);
    glow->setColor(Qt::red);
    glowing->setGraphicsEffect(glow);
    card->contentLayout()->addWidget(glowing);
    const CardShadow* effect = card->shadow();
    ASSERT_NE(effect, nullptr);
    page.show();
    onScreen(page);

    value->setText("00:00:02");
    const QImage afterChange = onScreen(page);
    // Only around the label: the card's other children and its empty space were not drawn again.
    EXPECT_TRUE(effect->lastPaintedArea().contains(value->geometry()));
    EXPECT_LT(effect->lastPaintedArea().height(), card->height() / 2);
    page.repaint();
    EXPECT_TRUE(effect->lastPaintedArea().contains(card->rect()));
    EXPECT_LE(largestChannelDifference(afterChange, onScreen(page)), 1);

    glowing->setText("glowing!");
    const QImage afterGlowing = onScreen(page);
    EXPECT_TRUE(effect->lastPaintedArea().contains(glowing->geometry()));
    page.repaint();
    EXPECT_LE(largestChannelDifference(afterGlowing, onScreen(page)), 1);
    // The glowing child was drawn with its glow by the partial repaint: without the glow, the
    // pixels around the child differ.
    glow->setEnabled(false);
    page.repaint();
    const QImage unglowing = onScreen(page);
    const QRect around = glowing->geometry().translated(card->pos()).adjusted(-2, -2, 10, 10);
    EXPECT_GT(largestChannelDifference(afterGlowing.copy(around), unglowing.copy(around)), 40);
  }
}

// The shadow is a widget beside the card: it must keep to the card through what a card goes
// through in a window, and never stand in the way of the pointer.
TEST(DashboardCard, ItsShadowLiesBeneathItWhereverItGoesAndTakesNoClicks) {
  SchemeScope scheme(Appearance::dark);
  QWidget page;
  page.resize(400, 300);
  auto* card = new DashboardCard({QString("Card"), std::nullopt, std::nullopt, 0}, &page);
  card->setGeometry(40, 40, 200, 120);
  auto* neighbour = new QWidget(&page);
  neighbour->setGeometry(40, 166, 200, 40);
  page.show();
  QApplication::processEvents();
  QPointer<CardShadow> shadow = card->shadow();
  ASSERT_NE(shadow, nullptr);
  const auto beneath = [&] {
    EXPECT_EQ(shadow->parentWidget(), card->parentWidget());
    EXPECT_TRUE(shadow->geometry().contains(card->geometry()));
    const QObjectList siblings = card->parentWidget()->children();
    EXPECT_EQ(siblings.indexOf(shadow) + 1, siblings.indexOf(card));
  };
  beneath();
  EXPECT_TRUE(shadow->isVisible());
  // Its reach below the card, over the neighbour: the pointer finds the neighbour.
  EXPECT_EQ(page.childAt(100, 168), neighbour);

  // The card grabbed alone (a shared picture of it, say) has its surface, which the shadow draws
  // in the window; the page grabbed before and after shows it once, the same.
  const QImage pageBefore = page.grab().toImage();
  const QImage alone = card->grab().toImage();
  EXPECT_GT(alone.pixelColor(alone.width() / 2, alone.height() - 10).alpha(), 200);
  EXPECT_EQ(page.grab().toImage(), pageBefore);

  card->move(60, 20);
  card->resize(240, 100);
  beneath();
  card->raise();
  beneath();
  card->hide();
  EXPECT_FALSE(shadow->isVisible());
  card->show();
  EXPECT_TRUE(shadow->isVisible());

  QWidget other;
  card->setParent(&other);
  beneath();
  // An accent taken away in the light scheme takes the glow along; a card deleted, its shadow.
  {
    SchemeScope light(Appearance::light);
    auto* plain = new DashboardCard({QString("Card"), std::nullopt, NamedColor::green, 0.5}, &page);
    QPointer<CardShadow> glow = plain->shadow();
    ASSERT_NE(glow, nullptr);
    plain->setOptions({QString("Card"), std::nullopt, std::nullopt, 0});
    EXPECT_EQ(glow, nullptr);
    EXPECT_EQ(plain->shadow(), nullptr);
  }
  delete card;
  EXPECT_EQ(shadow, nullptr);
}

TEST(TickingText, ANewTextOfTheSameSizeLaysNothingOutAgainAndOneOfAnotherSizeDoes) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  QLabel* plain =
      makeLabel("00:00:00", Typography::monospacedDigits(18, FontWeight::semibold), NamedColor::primary, &window);
  QLabel* ticking =
      makeLabel(QString(), Typography::monospacedDigits(18, FontWeight::semibold), NamedColor::primary, &window);
  column->addWidget(plain);
  column->addWidget(ticking);
  EXPECT_TRUE(setTickingText(*ticking, "00:00:00"));
  window.show();
  QApplication::processEvents();
  const EventTally layouts(window, QEvent::LayoutRequest);

  // A plain label lays the window out again at every new text.
  plain->setText("00:00:01");
  QApplication::processEvents();
  EXPECT_GT(layouts.count, 0);

  const int before = layouts.count;
  for (const char* text : {"00:00:01", "00:00:02", "00:00:03", "00:01:00"})
    EXPECT_FALSE(setTickingText(*ticking, text)) << text;
  QApplication::processEvents();
  EXPECT_EQ(layouts.count, before);
  EXPECT_EQ(ticking->text(), "00:01:00");

  const int narrow = ticking->width();
  EXPECT_TRUE(setTickingText(*ticking, "100:00:00"));
  QApplication::processEvents();
  EXPECT_GT(layouts.count, before);
  EXPECT_GT(ticking->width(), narrow);
  EXPECT_EQ(ticking->size(), ticking->sizeHint());

  // At least the width asked for, whatever the text.
  EXPECT_TRUE(setTickingText(*ticking, "1", QSize(82, 0)));
  EXPECT_EQ(ticking->minimumWidth(), 82);
  EXPECT_EQ(ticking->maximumWidth(), 82);
}

TEST(Symbols, ASymbolIsRenderedOncePerLook) {
  const QPixmap first = Symbols::pixmap("play.fill", QColor(200, 30, 30), 20);
  EXPECT_EQ(Symbols::pixmap("play.fill", QColor(200, 30, 30), 20).cacheKey(), first.cacheKey());
  const QPixmap green = Symbols::pixmap("play.fill", QColor(30, 200, 30), 20);
  EXPECT_NE(green.cacheKey(), first.cacheKey());
  EXPECT_NE(Symbols::pixmap("play.fill", QColor(200, 30, 30), 24).size(), first.size());
  // The same artwork in another tint.
  const QImage red = first.toImage();
  const QImage other = green.toImage();
  bool tinted = false;
  for (int y = 0; y < red.height() && !tinted; ++y)
    for (int x = 0; x < red.width() && !tinted; ++x)
      tinted = red.pixelColor(x, y).alpha() > 200 && red.pixelColor(x, y).red() > 150 &&
               other.pixelColor(x, y).green() > 150;
  EXPECT_TRUE(tinted);
}

TEST(SessionControlButton, TheSamePresentationAgainDrawsNothingAndAnotherOneRedraws) {
  SessionControlButton button(12);
  button.resize(52, 44);
  SessionControlButtonPresentation pause{
      SessionAction::pause, "pause.fill", SessionControlTone::pause, SessionControlProminence::prominent, "Pause",
      "Pause Session",      true};
  button.setPresentation(pause);
  button.show();
  QApplication::processEvents();
  button.repaint();
  QApplication::processEvents();
  const EventTally paints(button, QEvent::Paint);
  button.setPresentation(pause);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 0);
  pause.enabled = false;
  button.setPresentation(pause);
  QApplication::processEvents();
  EXPECT_GT(paints.count, 0);
  EXPECT_FALSE(button.isEnabled());
}

TEST(ShareMenuButton, EachLookHasItsOwnFillOutlineAndShape) {
  struct Case {
    const char* name;
    ShareMenuButton::ShareLook look;
    Appearance appearance;
    QColor fill;
    QColor outline;
  };
  const Case cases[] = {
      {"record, light", ShareMenuButton::ShareLook::capsule, Appearance::light,
       Palette::color(NamedColor::white, Appearance::light, 0.74),
       Palette::control(ControlPart::buttonBorder, Appearance::light)},
      {"record, dark", ShareMenuButton::ShareLook::capsule, Appearance::dark,
       Palette::color(NamedColor::white, Appearance::dark, 0.08),
       Palette::control(ControlPart::buttonBorder, Appearance::dark)},
      {"session detail, light", ShareMenuButton::ShareLook::primaryCapsule, Appearance::light,
       Palette::color(NamedColor::primary, Appearance::light, 0.08),
       Palette::control(ControlPart::buttonBorder, Appearance::light)},
      {"session detail, dark", ShareMenuButton::ShareLook::primaryCapsule, Appearance::dark,
       Palette::color(NamedColor::primary, Appearance::dark, 0.08),
       Palette::control(ControlPart::buttonBorder, Appearance::dark)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeScope scheme(c.appearance);
    ShareMenuButton share("text", "subject");
    share.setShareLook(c.look);
    EXPECT_EQ(share.capsuleFill(), c.fill);
    EXPECT_EQ(share.capsuleOutline(), c.outline);
    // A capsule padded 10 above and below the subheadline line.
    EXPECT_EQ(share.sizeHint().height(), 2 * 10 + QFontMetrics(share.font()).height());
    EXPECT_EQ(share.font(), Typography::font(TextStyle::subheadline, FontWeight::semibold));
  }
  // Beside bordered buttons it is one of them.
  ShareMenuButton bordered("text", "subject");
  bordered.setShareLook(ShareMenuButton::ShareLook::bordered);
  BorderedButton plain("Open Page", BorderedButton::Look{});
  EXPECT_EQ(bordered.fillColor(), plain.fillColor());
  EXPECT_EQ(bordered.font(), plain.font());
  EXPECT_EQ(bordered.sizeHint().height(), plain.sizeHint().height());
}

TEST(HeroMetricTile, ShowsLabelDeltaAndTheLargeValue) {
  HeroMetricTile tile("Focus today", "2h 15m", QString("+12% vs yesterday"));
  layOut(tile, 240);
  EXPECT_EQ(tile.titleLabel()->text(), "Focus today");
  EXPECT_EQ(tile.subtitleLabel()->text(), "+12% vs yesterday");
  EXPECT_EQ(tile.valueLabel()->text(), "2h 15m");
  EXPECT_EQ(tile.valueLabel()->font().pixelSize(), 30);
  EXPECT_EQ(tile.valueLabel()->font().weight(), QFont::DemiBold);
  // The label and the delta are above the value.
  EXPECT_LT(tile.subtitleLabel()->geometry().bottom(), tile.valueLabel()->geometry().top());
  EXPECT_EQ(tile.accessibleName(), "Focus today, 2h 15m");
  tile.setValue("2h 16m");
  EXPECT_EQ(tile.valueLabel()->text(), "2h 16m");
  EXPECT_EQ(tile.accessibleName(), "Focus today, 2h 16m");
  // On screen, a new value rolls its changed digits in.
  tile.show();
  tile.valueLabel()->grab();
  {
    MotionAllowed motion;
    tile.setValue("2h 17m");
    tile.valueLabel()->grab();
    EXPECT_EQ(tile.valueLabel()->lastRollFrom(), "2h 16m");
  }

  HeroMetricTile plain("Sessions", "4", std::nullopt);
  EXPECT_EQ(plain.subtitleLabel(), nullptr);
  EXPECT_FALSE(plain.isAccented());
}

TEST(InsightBanner, HasAButtonOnlyWithAnActionTitleAndWrapsItsDetail) {
  int runs = 0;
  InsightBanner withAction("Browser not connected", "Install the extension to see sites.", NamedColor::orange,
                           "exclamationmark.triangle.fill", QString("Set Up"), [&runs] { ++runs; });
  layOut(withAction, 400);
  ASSERT_NE(withAction.actionButton(), nullptr);
  EXPECT_EQ(withAction.actionButton()->text(), "Set Up");
  withAction.actionButton()->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(withAction.layout()->contentsMargins(), QMargins(16, 16, 16, 16));

  InsightBanner plain("Title", "Detail", NamedColor::blue, "house", std::nullopt, nullptr);
  layOut(plain, 400);
  EXPECT_EQ(plain.actionButton(), nullptr);
  const int oneLine = plain.height();

  InsightBanner wordy("Title", QString("A long detail line that cannot fit in one row. ").repeated(6), NamedColor::blue,
                      "house", std::nullopt, nullptr);
  layOut(wordy, 400);
  EXPECT_TRUE(wordy.detailLabel()->wordWrap());
  EXPECT_GT(wordy.height(), oneLine);
  EXPECT_LE(wordy.detailLabel()->geometry().right(), 400 - 16);
}

TEST(InsightBanner, ARefusedSymbolNameFailsWhereTheBannerIsMade) {
  EXPECT_THROW(InsightBanner("T", "D", NamedColor::blue, "not.a.symbol", std::nullopt, nullptr), UnknownSymbolError);
}

TEST(BrandViews, KeepTheArtworksProportionsAndOnlyTheWordmarkIsNamed) {
  BrandIconView icon(28);
  EXPECT_EQ(icon.size(), QSize(28, 28));
  EXPECT_TRUE(icon.accessibleName().isEmpty());
  for (double height : {34.0, 92.0}) {
    BrandWordmarkView wordmark(height);
    EXPECT_EQ(wordmark.height(), static_cast<int>(height));
    EXPECT_NEAR(wordmark.width(), height * BrandWordmarkView::aspectRatio(), 1.0);
    EXPECT_EQ(wordmark.accessibleName(), "Lanternmoss");
  }
  EXPECT_GT(BrandWordmarkView::aspectRatio(), 3.0);
  // The artwork paints something.
  const QImage painted = icon.grab().toImage();
  EXPECT_GT(painted.pixelColor(14, 14).alpha(), 0);
}

MenuBarLabelPresentation label(std::optional<std::string> timer) {
  return {"Focused", std::move(timer), "checkmark.circle.fill", NamedColor::green, "Lanternmoss Focused, 00:12"};
}

TEST(MenuBarStatusLabel, ShowsTheTimerOnlyWhenGivenAndNarrowsWithoutIt) {
  MenuBarStatusLabel timed(label("00:12"));
  MenuBarStatusLabel untimed(label(std::nullopt));
  timed.show();
  untimed.show();
  EXPECT_TRUE(timed.timerLabel()->isVisible());
  EXPECT_EQ(timed.timerLabel()->text(), "00:12");
  // A ticking timer keeps its width: every digit of its face is as wide as the others.
  const QFontMetricsF timerMetrics(timed.timerLabel()->font());
  for (const QChar digit : QStringLiteral("123456789"))
    EXPECT_EQ(timerMetrics.horizontalAdvance(digit), timerMetrics.horizontalAdvance(QLatin1Char('0')))
        << digit.toLatin1();
  EXPECT_EQ(timed.timerLabel()->font().pixelSize(), 10);
  EXPECT_EQ(timed.timerLabel()->font().weight(), QFont::Medium);
  EXPECT_FALSE(untimed.timerLabel()->isVisible());
  EXPECT_GT(timed.sizeHint().width(), untimed.sizeHint().width());
  EXPECT_EQ(timed.titleLabel()->text(), "Focused");
  EXPECT_FALSE(timed.titleLabel()->wordWrap());
  EXPECT_EQ(timed.badge()->size(), QSize(16, 16));
  EXPECT_EQ(timed.toolTip(), "Lanternmoss Focused, 00:12");
  EXPECT_EQ(timed.accessibleName(), "Lanternmoss Focused, 00:12");

  MenuBarLabelPresentation longTitle = label(std::nullopt);
  longTitle.title = "A title far longer than any state label would ever be";
  untimed.setPresentation(longTitle);
  EXPECT_FALSE(untimed.titleLabel()->wordWrap());
  EXPECT_EQ(untimed.titleLabel()->text(), QString::fromStdString(longTitle.title));
}

TEST(MenuBarStatusLabel, TheBadgeIsMoreOpaqueInTheDarkSchemeAndTheSymbolIsTheFullTint) {
  const QColor green = Palette::color(NamedColor::green, Appearance::light);
  MenuBarStatusLabel light(label(std::nullopt));
  EXPECT_NEAR(light.badge()->circleColor().alphaF(), 0.14, 0.01);
  EXPECT_EQ(light.badge()->symbolColor(), green);
  SchemeScope dark(Appearance::dark);
  MenuBarStatusLabel darkLabel(label(std::nullopt));
  EXPECT_NEAR(darkLabel.badge()->circleColor().alphaF(), 0.22, 0.01);
  EXPECT_EQ(darkLabel.badge()->symbolColor().alphaF(), 1.0);
}

TEST(MenuBarStatusLabel, TheTrayIconPaintsTheSymbolInTheTint) {
  const QImage icon = MenuBarStatusLabel::trayIcon(label(std::nullopt), Appearance::light).pixmap(32, 32).toImage();
  const QColor green = Palette::color(NamedColor::green, Appearance::light);
  int inTint = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x)
      if (icon.pixelColor(x, y).alpha() == 255 && icon.pixelColor(x, y).rgb() == green.rgb()) ++inTint;
  EXPECT_GT(inTint, 100);
}

TEST(WarningBannerStrip, ShowsOnlyWithAMessageAndItsCloseButtonClearsIt) {
  int closes = 0;
  WarningBannerStrip strip([&closes] { ++closes; });
  strip.show();
  strip.setMessage(std::nullopt);
  EXPECT_FALSE(strip.isVisible());
  strip.setMessage("Marked example.com as Productive.");
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.objectName(), "warningBanner");
  EXPECT_EQ(strip.textLabel()->text(), "Marked example.com as Productive.");
  EXPECT_EQ(strip.closeButton()->accessibleName(), "Dismiss Message");
  strip.closeButton()->click();
  EXPECT_EQ(closes, 1);
  strip.setMessage(std::string());
  EXPECT_FALSE(strip.isVisible());
}

// A line that confirms an action done is drawn in green with a checkmark, a warning in orange with
// a warning triangle.
TEST(WarningBannerStrip, AConfirmationIsGreenWithACheckmarkAndAWarningOrangeWithATriangle) {
  WarningBannerStrip strip([] {});
  strip.resize(420, 40);
  strip.show();
  const auto middleColour = [&strip] {
    const QImage picture = strip.grab().toImage();
    // Inside the strip's fill, above its text.
    return picture.pixelColor(picture.width() * 3 / 4, 3);
  };
  auto* symbol = strip.findChild<SymbolBadge*>("warningBannerSymbol");
  ASSERT_NE(symbol, nullptr);
  strip.setMessage("Marked example.com as Productive.", true);
  EXPECT_TRUE(strip.confirms());
  EXPECT_EQ(symbol->symbolName(), "checkmark.circle.fill");
  const QColor confirmed = middleColour();
  EXPECT_GT(confirmed.green(), confirmed.red()) << confirmed.name().toStdString();
  strip.setMessage("No supported app or site is available to classify right now.", false);
  EXPECT_FALSE(strip.confirms());
  EXPECT_EQ(symbol->symbolName(), "exclamationmark.triangle.fill");
  const QColor warned = middleColour();
  EXPECT_GT(warned.red(), warned.blue()) << warned.name().toStdString();
  EXPECT_NE(warned, confirmed);
}

// A one-line label keeps its text laid out between paints; it looks exactly as Qt's own label
// with the same text, font, colour, margins and alignment, enabled or not, also where its text
// does not fit, and again after a new text or font.
TEST(Label, AOneLineLabelLooksAsQtsOwnInEveryPlacement) {
  struct Case {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    int margin = 0;
    bool enabled = true;
    bool italic = false;
    QSize room = QSize(37, 19);  // beyond what the text needs
  };
  const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
  for (const Case& c : std::vector<Case>{
           {"left, centred vertically", "Session Breakdown", leftCentred},
           {"right", "42%", Qt::AlignRight | Qt::AlignVCenter},
           {"centred", "00:25:17", Qt::AlignCenter, 3},
           {"top", "Focused", Qt::AlignLeft | Qt::AlignTop},
           {"bottom right", QString::fromUtf8("Mixed Study \u2022 Started 9:54 AM"), Qt::AlignRight | Qt::AlignBottom,
            2},
           {"disabled", "Not Configured", leftCentred, 0, false},
           {"a trailing space", "Away ", Qt::AlignRight | Qt::AlignVCenter},
           {"other scripts and a fallback font", QString::fromUtf8("\u96c6\u4e2d Focus \u2728"), Qt::AlignCenter},
           {"italic, ending in an overhang", "Chief", Qt::AlignRight | Qt::AlignVCenter, 0, true, true},
           {"narrower than its text", "Chapter 4 essay draft", leftCentred, 3, true, false, QSize(-60, 0)},
           {"lower than its text", "Chapter 4 essay draft", Qt::AlignCenter, 3, true, false, QSize(10, -12)},
       }) {
    SCOPED_TRACE(c.name);
    QFont font = Typography::font(TextStyle::subheadline, FontWeight::semibold);
    font.setItalic(c.italic);
    std::unique_ptr<QLabel> ours(makeLabel(c.text, font, NamedColor::secondary, nullptr));
    QLabel qts;
    qts.setTextFormat(Qt::PlainText);
    qts.setText(c.text);
    qts.setFont(font);
    setLabelColor(qts, Palette::color(NamedColor::secondary));
    for (QLabel* label : {ours.get(), &qts}) {
      label->setAlignment(c.alignment);
      label->setMargin(c.margin);
      label->setEnabled(c.enabled);
      label->setAttribute(Qt::WA_TranslucentBackground);
      label->resize(label->sizeHint() + c.room);
    }
    const QImage expected = qts.grab().toImage();
    EXPECT_EQ(ours->grab().toImage(), expected);
    // Drawn again from what it kept, after a new text, and after a new font.
    EXPECT_EQ(ours->grab().toImage(), expected);
    ours->setText("x");
    ours->grab();
    ours->setText(c.text);
    EXPECT_EQ(ours->grab().toImage(), expected);
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 1.5);
    for (QLabel* label : {ours.get(), &qts}) label->setFont(larger);
    EXPECT_EQ(ours->grab().toImage(), qts.grab().toImage());
  }
}

}  // namespace
}  // namespace lanternmoss::test
