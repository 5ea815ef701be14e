#pragma once

// The first section of the home page: one card that holds the start-session area while there
// is no session, and the live session otherwise, in its full layout (details block, settings
// column, state card) or, while a running session is plainly focused, its quieter steady
// layout (compact details, state column). Its title, subtitle and accent follow the home status
// presentation; a tint flash lies over the whole card. It draws what it is given: the screen
// computes the values and runs the animations' tasks. When the presentation changes, the
// card's accent and the state card's tint spring to the new one, and a change of layout
// plays the layouts' entrances and exits along the same spring; all of it moves by the main
// loop and the clock it is given, and finishAnimations() ends whatever moves.

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/presenters/AnimatedValue.hpp"
#include "ui/presenters/HomeStatePresentation.hpp"
#include "ui/presenters/LiveHeroAnimator.hpp"
#include "ui/presenters/LiveSessionDetails.hpp"

class QLabel;

namespace lanternmoss {

class FitBox;
class HomePanel;
class SessionBreakdownSection;
class SessionControlsColumn;
class SessionRequests;
class SessionView;
class SheetHost;
class StartSessionCard;
class StatePill;

class LiveSessionHero : public DashboardCard {
  Q_OBJECT

 public:
  enum class Layout { start, steady, full };

  static constexpr double kClockSize = 58;
  static constexpr int kDetailsBoxMaximumWidth = 420;
  // The card, its accent, the state card and the layouts move along this spring whenever the
  // presentation changes.
  static constexpr Motion kCardSpring = Motion::spring(0.42, 0.86);

  // `explainers` shows the start card's mode explainers over the screen; `loop` and `clock` move
  // the animations.
  LiveSessionHero(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                  SheetHost* explainers, MainLoop& loop, const Clock& clock, QWidget* parent = nullptr);
  ~LiveSessionHero() override;

  static Layout layoutFor(bool hasSession, bool steadyFocus);
  // How each layout enters and leaves.
  static ContentTransition entranceOf(Layout layout);
  static ContentTransition exitOf(Layout layout);

  // Sets what changed; equal content changes nothing.
  void setContent(const HomeStatePresentation& presentation, const LiveSessionDetails& details, Layout layout);
  // The session's elapsed time, handed over each second apart from the content.
  void showClock(const std::string& text);
  // The flash layer's colour and opacity, reached along the motion.
  void setFlash(PresentedColor tint, double opacity, Motion motion);
  // Ends every animation at its end (the screen went away); nothing moves afterwards.
  void finishAnimations();
  // Whether any of the hero's animations still moves.
  bool isAnimating() const;

  Layout layout() const { return layout_; }
  double flashOpacity() const { return flash_.scalar(); }
  TransitionBox* layoutArea() const { return area_; }
  // Of the layout shown; none where that layout has no such part.
  NumericText* clockLabel() const { return clock_; }
  QLabel* headlineLabel() const { return headline_; }
  QLabel* detailLabel() const { return detail_; }
  QLabel* goalLabel() const { return goal_; }
  QLabel* startedLabel() const { return started_; }
  StatePill* statePill() const { return statePill_; }
  SessionControlsColumn* controls() const { return controls_; }
  FitBox* topRow() const { return topRow_; }
  StartSessionCard* startCard() const { return startCard_; }
  // The session breakdown at the foot of both live layouts.
  SessionBreakdownSection* breakdown() const { return breakdown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(Layout layout, Motion motion);
  // Which session button has the keyboard (0 for the start card, whose choice starts a session);
  // none when the keyboard is elsewhere.
  std::optional<std::size_t> keyboardOnControls() const;
  // The keyboard to the shown session button at that place (the last one when there are fewer),
  // or to the start card's first control when there are no session buttons.
  void giveKeyboardTo(std::size_t place);
  QWidget* buildStart();
  QWidget* buildLive(Layout layout);
  QWidget* buildDetailsBlock(QWidget* parent);
  QWidget* buildCompactDetails(QWidget* parent);
  QWidget* buildStateCard(QWidget* parent);
  QLabel* makeClock(QWidget* parent);
  void placeControls(int arrangement);
  void showFlash();
  void applyAccent();
  void applyStateTint();

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  QPointer<SheetHost> explainers_;
  MainLoop& animationLoop_;
  const Clock& animationClock_;
  Appearance appearance_;
  Layout layout_ = Layout::start;
  bool built_ = false;
  std::optional<std::string> presentationKey_;
  TransitionBox* area_ = nullptr;
  QWidget* overlay_ = nullptr;
  PresentedColor flashTint_ = NamedColor::clear;
  AnimatedValue flash_;
  // The accent's colour (red, green, blue, alpha) and strength.
  AnimatedValue accent_;
  // The state card's cover and outline colours, four channels each.
  AnimatedValue stateTint_;
  std::optional<bool> emphasized_;
  // What the content was last set from.
  std::optional<HomeStatePresentation> shownPresentation_;
  LiveSessionDetails shownDetails_;
  std::string clockText_ = "00:00";

  NumericText* clock_ = nullptr;
  QLabel* goal_ = nullptr;
  QLabel* started_ = nullptr;
  QLabel* compactSettings_ = nullptr;
  HomePanel* stateCard_ = nullptr;
  StatePill* statePill_ = nullptr;
  QLabel* headline_ = nullptr;
  QLabel* detail_ = nullptr;
  SessionControlsColumn* controls_ = nullptr;
  FitBox* topRow_ = nullptr;
  StartSessionCard* startCard_ = nullptr;
  SessionBreakdownSection* breakdown_ = nullptr;

  friend class HeroFlashOverlay;
};

}  // namespace lanternmoss
