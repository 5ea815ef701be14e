#pragma once

// The sheet in which the user prepares a manual session (720 by 560): the goal with its
// suggestions, the mode cards, the three signal switches, then Start Session or Cancel. It
// keeps no session logic: every value it shows is the coordinator's start settings, every
// change goes through the coordinator, which decides what it means. The mode explainer opens
// over it, on the first tap of a mode or from a card's info button.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/ModalSheet.hpp"
#include "ui/presenters/SessionModeFirstTap.hpp"
#include "ui/presenters/SessionStartPromptPresentation.hpp"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace lanternmoss {

class CoordinatorObserver;
class DashboardCard;
class SessionModeSelectionOption;
class SessionRequests;
class SessionView;
class SheetHost;
class ToggleSwitch;

class SessionStartPromptSheet : public ModalSheet {
  Q_OBJECT

 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 560;

  explicit SessionStartPromptSheet(const SessionView& view, SessionRequests& requests, QWidget* parent = nullptr);
  ~SessionStartPromptSheet() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  // The tap on a mode card: selects it, and on its first tap ever opens its explainer.
  void selectMode(FocusSessionMode mode);
  // The info button (select set) and the first tap (select clear): the explainer opens.
  void showModeExplainer(FocusSessionMode mode, bool select);
  // Going on with the explained mode gives the goal field the keyboard again; closing the
  // explainer otherwise goes back to the control that opened it, or to the goal when none did.
  void closeExplainer(bool continued);

  const SessionStartPromptPresentation& presentation() const { return presentation_; }
  std::optional<FocusSessionMode> selectedSessionModeExplainer() const { return selectedExplainer_; }
  QLineEdit* goalField() const { return goalField_; }
  SheetHost& explainerHost() const { return *explainerHost_; }

 private:
  struct ToggleRow {
    QWidget* row = nullptr;
    QLabel* detail = nullptr;
    ToggleSwitch* toggle = nullptr;
  };

  void buildHeader();
  void buildGoalSection();
  void buildModeSection();
  void buildSignalsCard();
  void buildFooter();

  const SessionView& view_;
  SessionRequests& requests_;
  SessionModeFirstTap firstTap_;
  SessionStartPromptPresentation presentation_;
  CoordinatorObserver* observer_ = nullptr;
  QLineEdit* goalField_ = nullptr;
  std::vector<QAbstractButton*> chips_;
  QWidget* modeSection_ = nullptr;
  std::vector<SessionModeSelectionOption*> modeOptions_;
  DashboardCard* signalsCard_ = nullptr;
  std::vector<ToggleRow> toggleRows_;
  SheetHost* explainerHost_ = nullptr;
  std::optional<FocusSessionMode> selectedExplainer_;
};

}  // namespace lanternmoss
