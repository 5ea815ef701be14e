#pragma once

// The home hero's content while there is no session: the four session modes, and either the
// prompt row with "Customize…" or the picked mode's panel (its goal, the goal suggestions, the
// start button and "Customize…"). The first tap ever on a mode opens its explainer (the same
// markers as the session-start prompt's); a later tap only picks it and puts the keyboard in
// the goal field. The pick is this card's own; the card, and with it the pick, goes when a
// session begins. The panel comes in from the top as the first mode is picked (the prompt row
// fading out) along a spring, and the panel's border eases to the accent while the goal field
// has the keyboard.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/presenters/AnimatedValue.hpp"
#include "ui/presenters/HomeStartCardPresentation.hpp"
#include "ui/presenters/SessionModeFirstTap.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace lanternmoss {

class BorderedButton;
class FlowGrid;
class GoalSuggestionChip;
class HomePanel;
class SessionModeSelectionOption;
class SessionRequests;
class SessionView;
class SheetHost;
class SymbolBadge;
class TransitionBox;

class StartSessionCard : public QWidget {
  Q_OBJECT

 public:
  // The change between the prompt row and the panel.
  static constexpr Motion kSelectionSpring = Motion::spring(0.34, 0.86);
  // The panel's border as the goal field takes or loses the keyboard.
  static constexpr Motion kGoalBorderEase = Motion::easeInOut(0.16);
  static constexpr int kModeColumnSpacing = 8;

  // `explainers` shows the mode explainer over the screen; `loop` and `clock` move the animations.
  StartSessionCard(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                   SheetHost* explainers, MainLoop& loop, const Clock& clock, QWidget* parent = nullptr);
  // The card goes when a session begins: an explainer it opened goes with it.
  ~StartSessionCard() override;

  void refresh();

  void selectStartMode(FocusSessionMode mode);
  void showStartModeExplainer(FocusSessionMode mode, bool alsoSelect);
  void startSessionFromHome();
  void customizeSessionStart();

  std::optional<FocusSessionMode> selectedMode() const { return selected_; }
  std::optional<FocusSessionMode> explainedMode() const { return explained_; }
  const HomeStartCardPresentation& presentation() const { return presentation_; }
  const std::vector<SessionModeSelectionOption*>& options() const { return options_; }
  FlowGrid* modeGrid() const { return modeGrid_; }
  QLineEdit* goalField() const { return goalField_; }
  BorderedButton* startButton() const { return start_; }
  HomePanel* panel() const { return panel_; }
  QWidget* promptRow() const { return promptRow_; }
  TransitionBox* choiceArea() const { return choice_; }

  // Ends every animation at its end; nothing moves afterwards.
  void finishAnimations();
  bool isAnimating() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pick(FocusSessionMode mode);
  // Going on with the explained mode leads to its goal; closing the explainer otherwise goes
  // back to the control that opened it, or to the goal when none did.
  void closeExplainer(bool continued);
  void focusGoal();
  QWidget* buildPanel();
  void updateBorder(Motion motion);

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  QPointer<SheetHost> explainers_;
  SessionModeFirstTap firstTap_;
  std::optional<FocusSessionMode> selected_;
  std::optional<FocusSessionMode> explained_;
  HomeStartCardPresentation presentation_;
  QVBoxLayout* column_ = nullptr;
  TransitionBox* choice_ = nullptr;
  AnimatedValue border_;
  std::vector<SessionModeSelectionOption*> options_;
  FlowGrid* modeGrid_ = nullptr;
  QWidget* promptRow_ = nullptr;
  HomePanel* panel_ = nullptr;
  SymbolBadge* panelSymbol_ = nullptr;
  QLabel* panelTitle_ = nullptr;
  QLineEdit* goalField_ = nullptr;
  std::vector<GoalSuggestionChip*> chips_;
  BorderedButton* start_ = nullptr;
};

}  // namespace lanternmoss
