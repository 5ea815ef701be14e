#pragma once

// The "Rule Editor" card: a grouped form over the screen's draft (kind, match type, the value
// as a field or the chosen application's name, "Choose App…" for app rules, classification,
// enabled), the explanation of the kind and match type, the "Technical Details" block that a
// click opens or closes (its body easing in and out, height and opacity, over 0.18 s on the main
// loop), and the action row ("New Rule", "Delete Rule", "Save Rule"). Every
// edit goes straight into the draft; the toast of a save lies over the card's corner.

#include <QAbstractButton>
#include <functional>

#include "platform/Clock.hpp"
#include "platform/MainLoop.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/presenters/Motion.hpp"
#include "ui/presenters/RuleEditorPresentation.hpp"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace lanternmoss {

class BorderedButton;
class RuleEditorSaveToast;
class SymbolBadge;
class ToggleSwitch;
class TransitionBox;

class RuleEditorCard : public DashboardCard {
  Q_OBJECT

 public:
  struct Actions {
    // After every edit of the draft.
    std::function<void()> draftEdited;
    std::function<void()> chooseApp;
    std::function<void()> toggleTechnicalDetails;
    std::function<void()> newRule;
    std::function<void()> deleteRule;
    std::function<void()> saveRule;
  };

  // How the technical details open and close.
  static constexpr Motion kTechnicalDetailsMotion = Motion::easeInOut(0.18);

  // `loop` and `clock` move the technical details as they open and close.
  RuleEditorCard(RuleEditorState& state, Actions actions, MainLoop& loop, const Clock& clock,
                 QWidget* parent = nullptr);

  // Shows the state's draft as the presentation describes it; fields keep what the user typed
  // while it equals the draft.
  void show(const RuleEditorPresentation& presentation);
  const RuleEditorPresentation& presentation() const { return presentation_; }

  QLineEdit& valueField() const { return *value_; }
  QLabel& chosenApp() const { return *chosenApp_; }
  QComboBox& kindPicker() const { return *kind_; }
  QComboBox& matchPicker() const { return *match_; }
  QComboBox& classificationPicker() const { return *classification_; }
  ToggleSwitch& enabledToggle() const { return *enabled_; }
  QAbstractButton& chooseAppButton() const;
  QAbstractButton& technicalDetailsButton() const { return *details_; }
  // Where the details' body comes and goes, and the body itself.
  TransitionBox& technicalDetailsArea() const { return *detailsArea_; }
  QWidget& technicalDetailsBody() const { return *detailsBody_; }
  QAbstractButton& newRuleButton() const;
  QAbstractButton& deleteRuleButton() const;
  QAbstractButton& saveRuleButton() const;
  RuleEditorSaveToast& toast() const { return *toast_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildForm(MainLoop& loop, const Clock& clock);
  void buildActions();

  RuleEditorState& state_;
  Actions actions_;
  RuleEditorPresentation presentation_;
  bool shown_ = false;
  QFormLayout* form_ = nullptr;
  QComboBox* kind_ = nullptr;
  QComboBox* match_ = nullptr;
  QLabel* valueLabel_ = nullptr;
  QLineEdit* value_ = nullptr;
  QLabel* chosenApp_ = nullptr;
  BorderedButton* chooseApp_ = nullptr;
  QComboBox* classification_ = nullptr;
  ToggleSwitch* enabled_ = nullptr;
  QLabel* explanation_ = nullptr;
  QAbstractButton* details_ = nullptr;
  SymbolBadge* chevron_ = nullptr;
  TransitionBox* detailsArea_ = nullptr;
  // Shown in the area while the details are closed: nothing, no height.
  QWidget* detailsClosed_ = nullptr;
  QWidget* detailsBody_ = nullptr;
  QLabel* technicalSummary_ = nullptr;
  QLabel* kindSentence_ = nullptr;
  QWidget* storedRow_ = nullptr;
  QLabel* storedValue_ = nullptr;
  BorderedButton* newRule_ = nullptr;
  BorderedButton* delete_ = nullptr;
  BorderedButton* save_ = nullptr;
  RuleEditorSaveToast* toast_ = nullptr;
};

}  // namespace lanternmoss
