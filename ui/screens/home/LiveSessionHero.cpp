#include "ui/screens/home/LiveSessionHero.hpp"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/FitBox.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/home/HomePanel.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"
#include "ui/screens/home/SessionControlsColumn.hpp"
#include "ui/screens/home/StartSessionCard.hpp"

namespace lanternmoss {

namespace {}  // namespace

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
    const double opacity = hero_.flash_.scalar();
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), DashboardCard::kCornerRadius, DashboardCard::kCornerRadius);
    painter.fillPath(shape, Palette::color(hero_.flashTint_, Palette::appearance(), opacity));
  }

 private:
  LiveSessionHero& hero_;
};

LiveSessionHero::LiveSessionHero(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                                 SheetHost* explainers, MainLoop& loop, const Clock& clock, QWidget* parent)
    : DashboardCard({QStringLiteral("Start Session"), std::nullopt, std::nullopt, 0}, parent),
      view_(std::move(view)),
      requests_(std::move(requests)),
      explainers_(explainers),
      animationLoop_(loop),
      animationClock_(clock),
      appearance_(Palette::appearance()),
      flash_(loop, clock, {0}, [this] { showFlash(); }),
      accent_(loop, clock, {0, 0, 0, 0, 0}, [this] { applyAccent(); }),
      stateTint_(loop, clock, std::vector<double>(8, 0), [this] { applyStateTint(); }) {
  setObjectName("liveHeroCard");
  area_ = new TransitionBox(loop, clock, this);
  area_->setObjectName("liveHeroLayoutArea");
  contentLayout()->addWidget(area_);
  overlay_ = new HeroFlashOverlay(*this);
  overlay_->setAccessibleName(QString());
  overlay_->hide();
}

LiveSessionHero::~LiveSessionHero() = default;

LiveSessionHero::Layout LiveSessionHero::layoutFor(bool hasSession, bool steadyFocus) {
  if (!hasSession) return Layout::start;
  return steadyFocus ? Layout::steady : Layout::full;
}

ContentTransition LiveSessionHero::entranceOf(Layout layout) {
  switch (layout) {
    case Layout::start:
      return ContentTransition::fade();
    case Layout::steady:
      return ContentTransition::fadeAndScale(0.98);
    case Layout::full:
      return ContentTransition::fadeFromTop();
  }
  return ContentTransition::fade();
}

ContentTransition LiveSessionHero::exitOf(Layout layout) {
  return layout == Layout::full ? ContentTransition::fadeAndScale(0.98) : ContentTransition::fade();
}

void LiveSessionHero::setContent(const HomeStatePresentation& presentation, const LiveSessionDetails& details,
                                 Layout layout) {
  if (built_ && layout == layout_ && !startCard_ && shownPresentation_ == presentation && shownDetails_ == details)
    return;
  shownPresentation_ = presentation;
  shownDetails_ = details;
  // The first presentation is drawn as it is; each new one is sprung to.
  const bool keyChanged = presentationKey_ && *presentationKey_ != presentation.key;
  presentationKey_ = presentation.key;
  const Motion motion = SpringAnimation::unlessReduced(keyChanged ? kCardSpring : Motion{});

  Options options;
  options.title = layout == Layout::start ? QStringLiteral("Start Session") : QStringLiteral("Live Session");
  if (details.heroSubtitle) options.subtitle = qt(*details.heroSubtitle);
  options.accentTint = presentation.accentTint;
  options.accentStrength = presentation.surfaceTintOpacity;
  setOptions(options);
  // Without an accent the colour stays where it was and only the strength goes to 0, so the
  // way there and back is a fade rather than a change of colour.
  std::vector<double> accent = accent_.target();
  if (presentation.accentTint) {
    accent = channelsOf(Palette::color(*presentation.accentTint, appearance_));
    accent.push_back(presentation.surfaceTintOpacity);
  } else {
    accent.back() = 0;
  }
  if (accent_.target()[4] <= 0 && !accent_.isMoving()) {
    // From no accent: the new colour fades in rather than coming from the old one.
    std::vector<double> from = accent;
    from.back() = 0;
    accent_.jumpTo(from);
  }
  accent_.animateTo(accent, motion);
  applyAccent();

  const bool rebuilt = !built_ || layout != layout_;
  // A new layout makes the controls anew: the keyboard that was on a session button, or on the
  // start card that began the session, goes to the button in the same place of the new ones.
  std::optional<std::size_t> keyboardAt;
  if (rebuilt && built_) keyboardAt = keyboardOnControls();
  if (rebuilt) build(layout, built_ ? motion : Motion{});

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
  if (keyboardAt) giveKeyboardTo(*keyboardAt);
  if (stateCard_) {
    statePill_->setPresentation(presentation.pill());
    headline_->setText(qt(presentation.headline));
    headline_->setFont(Typography::system(presentation.headlineSize, FontWeight::bold));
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
    std::vector<double> tint = channelsOf(Palette::color(presentation.tint, appearance_, strong ? 0.12 : 0.06));
    const std::vector<double> stroke = channelsOf(Palette::color(presentation.tint, appearance_, strong ? 0.28 : 0.12));
    tint.insert(tint.end(), stroke.begin(), stroke.end());
    // A state card that came with this change enters in its colours; one that stays springs.
    if (rebuilt)
      stateTint_.jumpTo(tint);
    else
      stateTint_.animateTo(tint, motion);
    applyStateTint();
  }
}

std::optional<std::size_t> LiveSessionHero::keyboardOnControls() const {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) return std::nullopt;
  if (startCard_ && startCard_->isAncestorOf(focused)) return 0;
  if (!controls_) return std::nullopt;
  const std::vector<SessionControlButton*>& buttons = controls_->buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] == focused) return i;
  return std::nullopt;
}

void LiveSessionHero::giveKeyboardTo(std::size_t place) {
  QWidget* target = nullptr;
  if (controls_) {
    std::vector<QWidget*> shown;
    for (SessionControlButton* button : controls_->buttons())
      if (!button->isHidden() && button->isEnabled()) shown.push_back(button);
    if (!shown.empty()) target = shown[std::min(place, shown.size() - 1)];
  } else if (startCard_) {
    target = firstTabStop(*startCard_);
  }
  if (target && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
}

void LiveSessionHero::setFlash(PresentedColor tint, double opacity, Motion motion) {
  flashTint_ = tint;
  flash_.animateTo({opacity}, SpringAnimation::unlessReduced(motion));
  showFlash();
}

void LiveSessionHero::showFlash() {
  // Only while there is a flash to see: a layer over the whole card, though it draws nothing,
  // is painted at every frame of anything beneath it, and keeps those frames from being drawn
  // straight over what lies beneath them.
  overlay_->setVisible(flash_.scalar() > 0 || flash_.target()[0] > 0);
  overlay_->update();
}

void LiveSessionHero::finishAnimations() {
  flash_.finish();
  accent_.finish();
  stateTint_.finish();
  area_->finish();
  if (startCard_) startCard_->finishAnimations();
}

bool LiveSessionHero::isAnimating() const {
  return flash_.isMoving() || accent_.isMoving() || stateTint_.isMoving() || area_->isChanging() ||
         (startCard_ && startCard_->isAnimating());
}

void LiveSessionHero::applyAccent() {
  const std::vector<double>& accent = accent_.value();
  DashboardCard::drawAccent(colorOfChannels(accent), std::max(0.0, accent[4]));
}

void LiveSessionHero::showClock(const std::string& text) {
  clockText_ = text;
  if (!clock_) return;
  const QString clock = qt(text);
  setTickingText(*clock_, clock);
  clock_->setAccessibleName(clock);
}

void LiveSessionHero::applyStateTint() {
  if (stateCard_) stateCard_->setTint(colorOfChannels(stateTint_.value(), 0), colorOfChannels(stateTint_.value(), 4));
}

void LiveSessionHero::resizeEvent(QResizeEvent* event) {
  DashboardCard::resizeEvent(event);
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void LiveSessionHero::build(Layout layout, Motion motion) {
  layout_ = layout;
  built_ = true;
  clock_ = nullptr;
  goal_ = started_ = compactSettings_ = headline_ = detail_ = nullptr;
  stateCard_ = nullptr;
  statePill_ = nullptr;
  controls_ = nullptr;
  topRow_ = nullptr;
  startCard_ = nullptr;
  breakdown_ = nullptr;
  emphasized_.reset();
  // The layout that gives way is gone once it has left.
  area_->show(layout == Layout::start ? buildStart() : buildLive(layout), entranceOf(layout), exitOf(layout), motion,
              TransitionBox::Departure::destroy);
  overlay_->raise();
}

QWidget* LiveSessionHero::buildStart() {
  startCard_ = new StartSessionCard(view_, requests_, explainers_, animationLoop_, animationClock_, area_);
  return startCard_;
}

QWidget* LiveSessionHero::buildLive(Layout layout) {
  auto* area = new QWidget(area_);
  area->setObjectName(layout == Layout::full ? "liveHeroFullLayout" : "liveHeroSteadyLayout");
  auto* column = homeColumn(area, layout == Layout::full ? 20 : 18);
  const int gap = layout == Layout::full ? 20 : 18;
  topRow_ = new FitBox({{Qt::Horizontal, 20, Qt::AlignTop, 0}, {Qt::Vertical, gap, Qt::AlignLeft}}, area);
  topRow_->setObjectName("liveHeroTopRow");
  topRow_->addWidget(layout == Layout::full ? buildDetailsBlock(topRow_) : buildCompactDetails(topRow_));
  controls_ = new SessionControlsColumn(
      layout == Layout::full ? SessionControlsColumn::Variant::settings : SessionControlsColumn::Variant::state,
      requests_, topRow_);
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
  // Counting up: the digits that change roll each second.
  clock_ = new NumericText(parent);
  clock_->setFont(Typography::monospacedDigits(kClockSize, FontWeight::semibold));
  setLabelColor(*clock_, Palette::color(NamedColor::primary, appearance_));
  clock_->setObjectName("liveSessionClock");
  // A layout made anew shows the time from its first frame, not from the next second.
  showClock(clockText_);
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
  goal_ = makeLineLimitedLabel(QString(), Typography::system(28, FontWeight::semibold), NamedColor::primary, 2, box);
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
  goal_ = makeLineLimitedLabel(QString(), Typography::font(TextStyle::title3, FontWeight::semibold),
                               NamedColor::primary, 2, block);
  goal_->setObjectName("sessionGoal");
  column->addWidget(goal_);
  auto* row = new FitBox(FitBox::rowElseColumn(10, Qt::AlignVCenter, 6, Qt::AlignLeft), block);
  row->setObjectName("compactDetailsRow");
  compactSettings_ = makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::medium),
                               NamedColor::secondary, row, true);
  compactSettings_->setObjectName("sessionSettingsLine");
  row->addWidget(compactSettings_);
  started_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, row, true);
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
  headline_ = makeLineLimitedLabel(QString(), Typography::system(24, FontWeight::bold), NamedColor::primary, 2, card);
  headline_->setObjectName("liveHeroHeadline");
  column->addWidget(headline_);
  detail_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, card, true);
  detail_->setObjectName("liveHeroDetail");
  column->addWidget(detail_);
  return card;
}

}  // namespace lanternmoss
