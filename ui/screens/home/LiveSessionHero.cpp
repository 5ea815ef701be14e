#include "ui/screens/home/LiveSessionHero.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "coordinator/SessionCoordinator.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/home/HomePanel.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"
#include "ui/screens/home/SessionControlsColumn.hpp"
#include "ui/screens/home/StartSessionCard.hpp"

namespace lanternmoss {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* limitLines(QLabel* label, int lines) {
  label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines);
  return label;
}

}  // namespace

// The tint flash: a rounded layer over the whole card that takes no clicks.
class HeroFlashOverlay : public QWidget {
 public:
  explicit HeroFlashOverlay(LiveSessionHero& hero) : QWidget(&hero), hero_(hero) {
    setObjectName("liveHeroTintFlashOverlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (hero_.flashOpacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), DashboardCard::kCornerRadius, DashboardCard::kCornerRadius);
    painter.fillPath(shape, Palette::color(hero_.flashTint_, Palette::appearance(), hero_.flashOpacity_));
  }

 private:
  LiveSessionHero& hero_;
};

LiveSessionHero::LiveSessionHero(std::shared_ptr<SessionCoordinator> coordinator, SheetHost* explainers,
                                 QWidget* parent)
    : DashboardCard({QStringLiteral("Start Session"), std::nullopt, std::nullopt, 0}, parent),
      coordinator_(std::move(coordinator)),
      explainers_(explainers),
      appearance_(Palette::appearance()) {
  setObjectName("liveHeroCard");
  overlay_ = new HeroFlashOverlay(*this);
  overlay_->setAccessibleName(QString());
}

LiveSessionHero::~LiveSessionHero() {
  if (flashAnimation_) flashAnimation_->stop();
}

LiveSessionHero::Layout LiveSessionHero::layoutFor(bool hasSession, bool steadyFocus) {
  if (!hasSession) return Layout::start;
  return steadyFocus ? Layout::steady : Layout::full;
}

void LiveSessionHero::setContent(const HomeStatePresentation& presentation, const LiveSessionDetails& details,
                                 Layout layout) {
  Options options;
  options.title = layout == Layout::start ? QStringLiteral("Start Session") : QStringLiteral("Live Session");
  if (details.heroSubtitle) options.subtitle = qt(*details.heroSubtitle);
  options.accentTint = presentation.accentTint;
  options.accentStrength = presentation.surfaceTintOpacity;
  setOptions(options);
  if (!built_ || layout != layout_) build(layout);

  if (clock_) {
    const QString clock = qt(details.clock);
    if (clock_->text() != clock) clock_->setText(clock);
    clock_->setAccessibleName(clock);
  }
  if (goal_) {
    if (layout_ == Layout::full) {
      goal_->setText(qt(details.detailsGoal));
    } else {
      goal_->setText(qt(details.compactGoal.value_or("")));
      goal_->setVisible(details.compactGoal.has_value());
    }
  }
  if (started_) {
    started_->setText(qt(details.startedText.value_or("")));
    started_->setVisible(details.startedText.has_value());
  }
  if (compactSettings_) {
    compactSettings_->setText(qt(details.settingsLine.value_or("")));
    compactSettings_->setVisible(details.settingsLine.has_value());
  }
  if (controls_) controls_->setContent(details, presentation);
  if (startCard_) startCard_->refresh();
  if (stateCard_) {
    statePill_->setPresentation(presentation.pill());
    headline_->setText(qt(presentation.headline));
    headline_->setFont(Typography::system(presentation.headlineSize, FontWeight::bold));
    limitLines(headline_, 2);
    detail_->setText(qt(presentation.detail));
    if (emphasized_ != presentation.isEmphasized) {
      emphasized_ = presentation.isEmphasized;
      if (presentation.isEmphasized) {
        detail_->setFont(Typography::font(TextStyle::headline, FontWeight::medium));
        setLabelColor(*detail_, Palette::color(NamedColor::primary, appearance_, 0.94));
      } else {
        detail_->setFont(Typography::font(TextStyle::subheadline));
        setLabelColor(*detail_, Palette::color(NamedColor::secondary, appearance_));
      }
    }
    const bool strong = presentation.isEmphasized;
    stateCard_->setTint(Palette::color(presentation.tint, appearance_, strong ? 0.12 : 0.06),
                        Palette::color(presentation.tint, appearance_, strong ? 0.28 : 0.12));
  }
}

void LiveSessionHero::setFlash(PresentedColor tint, double opacity, HeroAnimation animation) {
  flashTint_ = tint;
  if (flashAnimation_) flashAnimation_->stop();
  if (animation.curve == HeroAnimationCurve::none || SpringAnimation::isMotionReduced()) {
    flashOpacity_ = opacity;
    overlay_->update();
    return;
  }
  auto* fade = new QVariantAnimation(this);
  fade->setStartValue(flashOpacity_);
  fade->setEndValue(opacity);
  fade->setDuration(static_cast<int>(animation.seconds * 1000));
  fade->setEasingCurve(QEasingCurve::OutCubic);
  connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    flashOpacity_ = value.toDouble();
    overlay_->update();
  });
  flashAnimation_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void LiveSessionHero::resizeEvent(QResizeEvent* event) {
  DashboardCard::resizeEvent(event);
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void LiveSessionHero::build(Layout layout) {
  layout_ = layout;
  built_ = true;
  if (content_) {
    contentLayout()->removeWidget(content_);
    content_->deleteLater();
  }
  clock_ = goal_ = started_ = compactSettings_ = headline_ = detail_ = nullptr;
  stateCard_ = nullptr;
  statePill_ = nullptr;
  controls_ = nullptr;
  topRow_ = nullptr;
  startCard_ = nullptr;
  breakdown_ = nullptr;
  emphasized_.reset();
  content_ = layout == Layout::start ? buildStart() : buildLive(layout);
  contentLayout()->addWidget(content_);
  overlay_->raise();
}

QWidget* LiveSessionHero::buildStart() {
  startCard_ = new StartSessionCard(coordinator_, explainers_, this);
  return startCard_;
}

QWidget* LiveSessionHero::buildLive(Layout layout) {
  auto* area = new QWidget(this);
  area->setObjectName(layout == Layout::full ? "liveHeroFullLayout" : "liveHeroSteadyLayout");
  auto* column = homeColumn(area, layout == Layout::full ? 20 : 18);
  const int gap = layout == Layout::full ? 20 : 18;
  topRow_ = new FitBox({{Qt::Horizontal, 20, Qt::AlignTop, 0}, {Qt::Vertical, gap, Qt::AlignLeft}}, area);
  topRow_->setObjectName("liveHeroTopRow");
  topRow_->addWidget(layout == Layout::full ? buildDetailsBlock(topRow_) : buildCompactDetails(topRow_));
  controls_ = new SessionControlsColumn(
      layout == Layout::full ? SessionControlsColumn::Variant::settings : SessionControlsColumn::Variant::state,
      coordinator_, topRow_);
  topRow_->addWidget(controls_);
  connect(topRow_, &FitBox::arrangementChanged, this, &LiveSessionHero::placeControls);
  placeControls(0);
  column->addWidget(topRow_);
  if (layout == Layout::full) column->addWidget(buildStateCard(area));
  breakdown_ = new SessionBreakdownSection(area);
  column->addWidget(breakdown_);
  return area;
}

void LiveSessionHero::placeControls(int arrangement) {
  if (!controls_) return;
  // Beside the clock the column is trailing and bounded; below it, leading and as wide as the card.
  const bool beside = arrangement <= 0;
  controls_->setPlacement(beside ? Qt::AlignRight : Qt::AlignLeft, beside);
}

QLabel* LiveSessionHero::makeClock(QWidget* parent) {
  clock_ =
      makeLabel(QString(), Typography::monospacedDigits(kClockSize, FontWeight::semibold), NamedColor::primary, parent);
  clock_->setObjectName("liveSessionClock");
  return clock_;
}

QWidget* LiveSessionHero::buildDetailsBlock(QWidget* parent) {
  auto* block = new QWidget(parent);
  block->setObjectName("sessionDetailsBlock");
  auto* column = homeColumn(block, 16);
  column->addWidget(makeClock(block));

  auto* box = new HomePanel(20, block);
  box->setObjectName("sessionDetailsBox");
  box->setMaximumWidth(kDetailsBoxMaximumWidth);
  const bool dark = appearance_ == Appearance::dark;
  box->setTint(Palette::color(NamedColor::accent, appearance_, dark ? 0.12 : 0.06),
               Palette::color(NamedColor::accent, appearance_, dark ? 0.2 : 0.1));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(16, 16, 16, 16);
  rows->setSpacing(12);
  auto* label = new SymbolLabel(QStringLiteral("Session Goal"), "target"_symbol,
                                Typography::font(TextStyle::caption, FontWeight::semibold),
                                Palette::color(NamedColor::secondary, appearance_), box);
  label->setObjectName("sessionGoalLabel");
  rows->addWidget(label, 0, Qt::AlignLeft);
  goal_ =
      limitLines(makeLabel(QString(), Typography::system(28, FontWeight::semibold), NamedColor::primary, box, true), 2);
  goal_->setObjectName("sessionGoal");
  rows->addWidget(goal_);
  auto* started =
      new SymbolLabel(QString(), "clock"_symbol, Typography::font(TextStyle::subheadline, FontWeight::medium),
                      Palette::color(NamedColor::secondary, appearance_), box);
  started_ = &started->textLabel();
  started_->setObjectName("sessionStartedAt");
  rows->addWidget(started, 0, Qt::AlignLeft);
  column->addWidget(box);
  return block;
}

QWidget* LiveSessionHero::buildCompactDetails(QWidget* parent) {
  auto* block = new QWidget(parent);
  block->setObjectName("compactSessionDetails");
  auto* column = homeColumn(block, 12);
  column->addWidget(makeClock(block));
  goal_ = limitLines(
      makeLabel(QString(), Typography::font(TextStyle::title3, FontWeight::semibold), NamedColor::primary, block, true),
      2);
  goal_->setObjectName("sessionGoal");
  column->addWidget(goal_);
  auto* row = new FitBox(FitBox::rowElseColumn(10, Qt::AlignVCenter, 6, Qt::AlignLeft), block);
  row->setObjectName("compactDetailsRow");
  compactSettings_ = makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::medium),
                               NamedColor::secondary, row, true);
  compactSettings_->setObjectName("sessionSettingsLine");
  row->addWidget(compactSettings_);
  started_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, row, true);
  setLabelColor(*started_, Palette::color(NamedColor::secondary, appearance_, 0.7));
  started_->setObjectName("sessionStartedAt");
  row->addWidget(started_);
  column->addWidget(row);
  return block;
}

QWidget* LiveSessionHero::buildStateCard(QWidget* parent) {
  auto* card = new HomePanel(20, parent);
  card->setObjectName("liveHeroStateCard");
  stateCard_ = card;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);
  statePill_ = new StatePill(card);
  statePill_->setObjectName("liveHeroStatePill");
  column->addWidget(statePill_, 0, Qt::AlignLeft);
  headline_ = makeLabel(QString(), Typography::system(24, FontWeight::bold), NamedColor::primary, card, true);
  headline_->setObjectName("liveHeroHeadline");
  column->addWidget(headline_);
  detail_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, card, true);
  detail_->setObjectName("liveHeroDetail");
  column->addWidget(detail_);
  return card;
}

}  // namespace lanternmoss
