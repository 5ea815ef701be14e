#pragma once

// The rules destination: the "Catalogs and Transfer" card (scoring mode, the five catalog
// templates, import and export of the rule set) over the rule list and the rule editor, side
// by side from 820 points of width and stacked below that. Made anew on every visit; each time
// it is shown, and whenever the order of the coordinator's rule ids changes, it synchronises
// its selection with the rules one event-loop turn later. The editor's draft is the screen's
// only copy of a stored value; "Save Rule" reports itself in a toast over the editor.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/catalog/RuleCatalogLibrary.hpp"
#include "platform/AppIdentity.hpp"
#include "ui/presenters/RuleEditorSaveFeedback.hpp"
#include "ui/presenters/RuleEditorState.hpp"
#include "ui/presenters/RuleListPresentation.hpp"

class QBoxLayout;
class QLabel;
class QScrollArea;

namespace lanternmoss {

class BlockButton;
class CoordinatorObserver;
class DashboardCard;
class DesktopEntries;
class FitBox;
class MainLoop;
class RuleEditorCard;
class RuleListCard;
class SessionRequests;
class SessionView;

class RulesScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideLayoutThreshold = 820;
  static constexpr int kRuleListWidth = 360;
  static constexpr int kRuleEditorMinWidth = 320;
  static constexpr int kSectionSpacing = 20;
  static constexpr int kTemplateColumnMinimum = 180;

  // Picks one of the installed applications; none when the user cancels.
  using ApplicationChooser =
      std::function<std::optional<ChoosableApplication>(const std::vector<ChoosableApplication>& applications)>;

  // `applications`: the desktop's installed applications (the standard folders when none);
  // `loop` runs the toast's dismissal (the application's loop when none).
  explicit RulesScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                       std::shared_ptr<const DesktopEntries> applications = nullptr, MainLoop* loop = nullptr,
                       QWidget* parent = nullptr);
  ~RulesScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  // The operations of the screen's buttons.
  void applyTemplate(RuleCatalogTemplate catalogTemplate);
  void importRuleSet();
  void exportRuleSet();
  void chooseApp();
  void saveRule();
  void deleteSelectedRule();
  void startNewRule();
  void scheduleSelectionSync();
  void syncSelection();

  // The template waiting for the user's answer, asked first because it would replace rules of the
  // user's own (how many: `pendingOwnRules`); none while nothing is asked.
  std::optional<RuleCatalogTemplate> pendingTemplate() const { return pendingTemplate_; }
  std::size_t pendingOwnRules() const { return pendingOwnRules_; }
  // The user's answer to that question: `replace` applies the template.
  void answerTemplateConfirmation(bool replace);

  // Replaces the modal chooser (tests).
  void setApplicationChooser(ApplicationChooser chooser) { chooser_ = std::move(chooser); }
  // The installed application's name for a bundle identifier.
  std::optional<std::string> appDisplayName(const std::string& bundleID) const;

  const RuleEditorState& editorState() const { return state_; }
  const RuleSaveFeedbackTimer& saveFeedback() const { return *feedback_; }
  bool isWideLayout() const { return wide_; }
  DashboardCard& catalogCard() const { return *catalogCard_; }
  RuleListCard& listCard() const { return *listCard_; }
  RuleEditorCard& editorCard() const { return *editorCard_; }
  FitBox& transferButtons() const { return *transfer_; }
  // The template the stored rules are, whose card shows as chosen; none when they are no template.
  std::optional<RuleCatalogTemplate> chosenTemplate() const { return chosenTemplate_; }
  BlockButton* templateButton(RuleCatalogTemplate catalogTemplate) const;

 Q_SIGNALS:
  // The question before a template replaces the user's own rules is asked, or no longer.
  void templateConfirmationChanged(bool asking);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DashboardCard* buildCatalogCard(QWidget* parent);
  void refreshChosenTemplate();
  void applyWidth(int width);
  int leastHeight(int width) const;
  void refreshList();
  void refreshEditor();
  // Whether a control of the editor has the keyboard, and giving it the start of the editor.
  bool editorHasKeyboard() const;
  void keepKeyboardInEditor();
  std::vector<RuleRecord> listedRules() const;
  AppDisplayNameLookup lookup() const;
  const std::vector<ChoosableApplication>& applications() const;

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  std::shared_ptr<const DesktopEntries> entries_;
  std::unique_ptr<MainLoop> ownLoop_;
  RuleEditorState state_;
  std::unique_ptr<RuleSaveFeedbackTimer> feedback_;
  ApplicationChooser chooser_;
  mutable std::optional<std::vector<ChoosableApplication>> applications_;
  mutable std::optional<std::map<std::string, std::string>> namesByBundleID_;
  CoordinatorObserver* observer_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  DashboardCard* catalogCard_ = nullptr;
  QLabel* scoringLine_ = nullptr;
  struct TemplateChoice {
    RuleCatalogTemplate catalogTemplate;
    BlockButton* button;
    QWidget* check;
  };
  std::vector<TemplateChoice> templates_;
  // The rules the chosen template was last worked out for.
  std::optional<std::vector<RuleRecord>> chosenFor_;
  std::optional<RuleCatalogTemplate> chosenTemplate_;
  std::optional<RuleCatalogTemplate> pendingTemplate_;
  std::size_t pendingOwnRules_ = 0;
  FitBox* transfer_ = nullptr;
  QBoxLayout* area_ = nullptr;
  RuleListCard* listCard_ = nullptr;
  RuleEditorCard* editorCard_ = nullptr;
  bool wide_ = true;
  std::optional<std::vector<std::string>> shownRuleIDs_;
  bool syncScheduled_ = false;
};

}  // namespace lanternmoss
