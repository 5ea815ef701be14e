#include "ui/screens/rules/RulesScreen.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Uuid.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/BlockButton.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/RuleCatalogPresentation.hpp"
#include "ui/presenters/RuleEditorPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/rules/ApplicationChooserDialog.hpp"
#include "ui/screens/rules/RuleEditorCard.hpp"
#include "ui/screens/rules/RuleEditorSaveToast.hpp"
#include "ui/screens/rules/RuleListCard.hpp"

namespace lanternmoss {

namespace {

std::vector<std::string> idsOf(const std::vector<RuleRecord>& rules) {
  std::vector<std::string> ids;
  ids.reserve(rules.size());
  for (const RuleRecord& rule : rules) ids.push_back(rule.id);
  return ids;
}

QString templateObjectName(RuleCatalogTemplate catalogTemplate) {
  return "ruleTemplate." + qt(rawValue(catalogTemplate));
}

// A template's card: white at 4 % (the same in both appearances) inside an edge that stands 3:1
// from the card around it; the chosen template's edge is the accent colour, twice as wide.
BlockButton::Surface templateSurface(bool chosen) {
  const Appearance appearance = Palette::appearance();
  return {
      18, QColor(255, 255, 255, 10),
      chosen ? Palette::color(NamedColor::accent, appearance) : Palette::control(ControlPart::buttonBorder, appearance),
      chosen ? 2.0 : 1.0};
}

// The scrolled column: its height is the space offered, or its least height when that is more,
// never the taller height its wrapping texts would like.
class RulesPage : public QWidget {
 public:
  RulesPage(std::function<int(int)> leastHeight, QWidget* parent)
      : QWidget(parent), leastHeight_(std::move(leastHeight)) {}
  bool hasHeightForWidth() const override { return false; }
  QSize minimumSizeHint() const override { return {0, leastHeight_(width())}; }

 private:
  std::function<int(int)> leastHeight_;
};

}  // namespace

RulesScreen::RulesScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                         std::shared_ptr<const DesktopEntries> applications, MainLoop* loop, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)), entries_(std::move(applications)) {
  setObjectName("screen.rules");
  if (!entries_) entries_ = std::make_shared<const DesktopEntries>(DesktopEntries::standardFolders());
  if (!loop) {
    ownLoop_ = std::make_unique<QtMainLoop>();
    loop = ownLoop_.get();
  }
  chooser_ = [this](const std::vector<ChoosableApplication>& choices) {
    ApplicationChooserDialog dialog(choices, window());
    return dialog.choose();
  };

  // The screen fills the space it is offered; only a window too short for its content's least
  // height lets the column scroll, so nothing is squeezed or cut off.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = makeScreenScrollArea("rulesScroll", Qt::ScrollBarAsNeeded, this);
  outer->addWidget(scroll_);
  auto* page = new RulesPage([this](int width) { return leastHeight(width); }, scroll_);
  page->setObjectName("rulesPage");
  page->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionSpacing);
  catalogCard_ = buildCatalogCard(page);
  column->addWidget(catalogCard_);

  listCard_ = new RuleListCard([this](const std::string& text) { requests_->setRuleSearchText(text); },
                               [this](const std::optional<std::string>& id) {
                                 state_.select(id, view_->history.rules.get());
                                 refreshEditor();
                               },
                               page);
  RuleEditorCard::Actions actions;
  actions.draftEdited = [this] { refreshEditor(); };
  actions.chooseApp = [this] { chooseApp(); };
  actions.toggleTechnicalDetails = [this] {
    state_.toggleTechnicalDetails();
    refreshEditor();
  };
  actions.newRule = [this] { startNewRule(); };
  actions.deleteRule = [this] { deleteSelectedRule(); };
  actions.saveRule = [this] { saveRule(); };
  editorCard_ = new RuleEditorCard(state_, std::move(actions), *loop, view_->clock(), page);
  area_ = new QBoxLayout(QBoxLayout::LeftToRight);
  area_->setSpacing(kSectionSpacing);
  area_->addWidget(listCard_, 0);
  area_->addWidget(editorCard_, 1);
  column->addLayout(area_, 1);
  setScreenPage(*scroll_, page);

  feedback_ = std::make_unique<RuleSaveFeedbackTimer>(
      *loop, [this] { editorCard_->toast().setFeedback(feedback_ ? feedback_->feedback() : std::nullopt); });

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(view_->history.rules);
  observer_->observe(view_->interface.searchText);
  observer_->observe(view_->settings.scoringMode);
  applyWidth(width());
  refresh();
}

RulesScreen::~RulesScreen() {
  observer_->stopObserving();
  feedback_.reset();
  // The loop may go before the editor (it may be this screen's own): nothing may wait on it then.
  editorCard_->technicalDetailsArea().finish();
}

DashboardCard* RulesScreen::buildCatalogCard(QWidget* parent) {
  auto* card = new DashboardCard(
      {qt(RuleCatalogPresentation::title), qt(RuleCatalogPresentation::subtitle), std::nullopt, 0}, parent);
  card->setObjectName("ruleCatalogCard");
  QVBoxLayout* content = card->contentLayout();
  content->setSpacing(16);
  scoringLine_ = makeLabel(QString(), Typography::font(TextStyle::footnote), NamedColor::secondary, card);
  scoringLine_->setObjectName("ruleScoringMode");
  content->addWidget(scoringLine_);
  auto* note = makeLabel(qt(RuleCatalogPresentation::starterNote), Typography::font(TextStyle::subheadline),
                         NamedColor::secondary, card, true);
  note->setObjectName("ruleStarterNote");
  content->addWidget(note);

  auto* holder = new QWidget(card);
  holder->setObjectName("ruleTemplateGrid");
  auto* grid = new FlowGrid(kTemplateColumnMinimum, 12, 12, true, holder);
  for (const RuleTemplateCardPresentation& presented : RuleCatalogPresentation::templates()) {
    auto* button = new BlockButton(templateSurface(false), holder);
    button->setObjectName(templateObjectName(presented.catalogTemplate));
    button->setAccessibleName(QString::fromStdString(presented.name));
    // One choice among the five: the chosen one is told as checked.
    accessibility::setRole(*button, QAccessible::RadioButton);
    accessibility::setSelected(*button, false);
    auto* stack = new QVBoxLayout(button);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = makeLabel(QString::fromStdString(presented.name), Typography::font(TextStyle::headline),
                           NamedColor::primary, button);
    nameRow->addWidget(name, 1);
    const int side = QFontMetrics(Typography::font(TextStyle::headline)).ascent();
    auto* check = new SymbolBadge("checkmark.circle.fill"_symbol, Palette::color(NamedColor::accent), Qt::transparent,
                                  side, side, button);
    check->setObjectName(templateObjectName(presented.catalogTemplate) + "Check");
    check->hide();
    nameRow->addWidget(check, 0, Qt::AlignVCenter);
    stack->addLayout(nameRow);
    templates_.push_back({presented.catalogTemplate, button, check});
    auto* description = makeLabel(QString::fromStdString(presented.description), Typography::font(TextStyle::footnote),
                                  NamedColor::secondary, button, true);
    stack->addWidget(description);
    stack->addStretch(1);
    const RuleCatalogTemplate catalogTemplate = presented.catalogTemplate;
    connect(button, &QAbstractButton::clicked, this, [this, catalogTemplate] { applyTemplate(catalogTemplate); });
    grid->addWidget(button);
  }
  content->addWidget(holder);

  transfer_ = new FitBox(FitBox::rowElseColumn(8, Qt::AlignVCenter, 10, Qt::AlignLeft), card);
  transfer_->setObjectName("ruleTransferButtons");
  auto* importButton = new BorderedButton(qt(RuleCatalogPresentation::importTitle), BorderedButton::Look{}, transfer_);
  importButton->setObjectName("ruleImport");
  importButton->setAccessibleName(importButton->text());
  auto* exportButton = new BorderedButton(qt(RuleCatalogPresentation::exportTitle), BorderedButton::Look{}, transfer_);
  exportButton->setObjectName("ruleExport");
  exportButton->setAccessibleName(exportButton->text());
  transfer_->addWidget(importButton);
  transfer_->addWidget(exportButton);
  content->addWidget(transfer_);
  connect(importButton, &QAbstractButton::clicked, this, [this] { importRuleSet(); });
  connect(exportButton, &QAbstractButton::clicked, this, [this] { exportRuleSet(); });
  return card;
}

BlockButton* RulesScreen::templateButton(RuleCatalogTemplate catalogTemplate) const {
  for (const TemplateChoice& choice : templates_)
    if (choice.catalogTemplate == catalogTemplate) return choice.button;
  return nullptr;
}

void RulesScreen::refreshChosenTemplate() {
  const std::vector<RuleRecord>& rules = view_->history.rules.get();
  // Worked out again only when the rules changed, not at every keystroke of the search.
  if (chosenFor_ && *chosenFor_ == rules) return;
  chosenFor_ = rules;
  chosenTemplate_ = RuleCatalogPresentation::appliedTemplate(rules, view_->locale());
  for (const TemplateChoice& choice : templates_) {
    const bool chosen = chosenTemplate_ == choice.catalogTemplate;
    choice.button->setSurface(templateSurface(chosen));
    choice.check->setVisible(chosen);
    accessibility::setSelected(*choice.button, chosen);
  }
}

void RulesScreen::refresh() {
  scoringLine_->setText(qt(RuleCatalogPresentation::scoringModeLine(view_->settings.scoringMode.get())));
  refreshChosenTemplate();
  std::vector<std::string> ids = idsOf(view_->history.rules.get());
  // Only a change of the ids or their order moves the selection; the first reading does not.
  if (shownRuleIDs_ && ids != *shownRuleIDs_) scheduleSelectionSync();
  shownRuleIDs_ = std::move(ids);
  refreshList();
  refreshEditor();
}

std::vector<RuleRecord> RulesScreen::listedRules() const {
  return filteredRules(view_->history.rules.get(), view_->interface.searchText.get(), lookup(), view_->locale());
}

void RulesScreen::refreshList() {
  listCard_->show(RuleListPresentation::make(view_->history.rules.get(), view_->interface.searchText.get(), lookup(),
                                             view_->locale()),
                  view_->interface.searchText.get(), state_.selectedRuleID());
}

void RulesScreen::refreshEditor() {
  editorCard_->show(RuleEditorPresentation::make(state_, lookup()));
  listCard_->show(listCard_->presentation(), view_->interface.searchText.get(), state_.selectedRuleID());
}

void RulesScreen::applyTemplate(RuleCatalogTemplate catalogTemplate) {
  // The template replaces every rule: where that loses rules of the user's own, they are told how
  // many and asked first; catalog rules alone are replaced at once.
  const std::size_t own = RuleCatalogPresentation::ownRuleCount(view_->history.rules.get(), view_->locale());
  if (own > 0) {
    pendingTemplate_ = catalogTemplate;
    pendingOwnRules_ = own;
    Q_EMIT templateConfirmationChanged(true);
    return;
  }
  requests_->applyRuleCatalogTemplate(catalogTemplate);
  scheduleSelectionSync();
}

void RulesScreen::answerTemplateConfirmation(bool replace) {
  if (!pendingTemplate_) return;
  const RuleCatalogTemplate catalogTemplate = *pendingTemplate_;
  pendingTemplate_.reset();
  pendingOwnRules_ = 0;
  Q_EMIT templateConfirmationChanged(false);
  if (!replace) return;
  requests_->applyRuleCatalogTemplate(catalogTemplate);
  scheduleSelectionSync();
}

void RulesScreen::importRuleSet() {
  requests_->importRuleSet();
  scheduleSelectionSync();
}

void RulesScreen::exportRuleSet() { requests_->exportRuleSet(); }

void RulesScreen::chooseApp() {
  const std::optional<ChoosableApplication> chosen = chooser_(applications());
  if (!chosen || chosen->identity.bundleID.empty()) return;
  state_.draft().value = chosen->identity.bundleID;
  refreshEditor();
}

void RulesScreen::saveRule() {
  const bool fromEditor = editorHasKeyboard();
  const bool stored = requests_->addRule(state_.ruleToSave(makeUuid()));
  state_.applySaveOutcome(stored);
  feedback_->show(RuleEditorSaveFeedback::afterSave(stored, view_->interface.warningBanner.get()));
  refreshEditor();
  if (stored && fromEditor) keepKeyboardInEditor();
}

void RulesScreen::deleteSelectedRule() {
  if (!state_.selectedRuleID()) return;
  const bool fromEditor = editorHasKeyboard();
  requests_->deleteRule(*state_.selectedRuleID());
  state_.startNewRule();
  refreshEditor();
  scheduleSelectionSync();
  if (fromEditor) keepKeyboardInEditor();
}

bool RulesScreen::editorHasKeyboard() const {
  const QWidget* focused = QApplication::focusWidget();
  return focused && editorCard_->isAncestorOf(focused);
}

void RulesScreen::keepKeyboardInEditor() {
  // The reset disables the button that was pressed, which would send the keyboard on to the
  // sidebar: it starts the next rule instead.
  editorCard_->kindPicker().setFocus(Qt::OtherFocusReason);
}

void RulesScreen::startNewRule() {
  state_.startNewRule();
  refreshEditor();
}

void RulesScreen::scheduleSelectionSync() {
  // One turn later, so the rules read are those the coordinator has just reloaded.
  QTimer::singleShot(0, this, [this] { syncSelection(); });
}

void RulesScreen::syncSelection() {
  state_.syncSelection(view_->history.rules.get(), listedRules());
  refreshEditor();
}

std::optional<std::string> RulesScreen::appDisplayName(const std::string& bundleID) const {
  if (!namesByBundleID_) {
    namesByBundleID_.emplace();
    for (const ChoosableApplication& application : applications())
      namesByBundleID_->try_emplace(application.identity.bundleID, application.name);
  }
  const auto it = namesByBundleID_->find(bundleID);
  if (it == namesByBundleID_->end()) return std::nullopt;
  return it->second;
}

AppDisplayNameLookup RulesScreen::lookup() const {
  return [this](const std::string& bundleID) { return appDisplayName(bundleID); };
}

const std::vector<ChoosableApplication>& RulesScreen::applications() const {
  if (!applications_) applications_ = choosableApplications(*entries_);
  return *applications_;
}

void RulesScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleSelectionSync();
}

void RulesScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The toast's dismissal ends with the screen; the feedback itself stays set. The details end
  // where they were going.
  feedback_->cancelDismissal();
  editorCard_->technicalDetailsArea().finish();
}

void RulesScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}

int RulesScreen::leastHeight(int width) const {
  if (!catalogCard_ || !listCard_ || !editorCard_) return 0;
  // The catalog card as tall as its text and grid ask at this width; list and editor at their
  // least, side by side or one above the other.
  const int catalog = catalogCard_->heightForWidth(width);
  const int list = listCard_->minimumSizeHint().height();
  const int editor = editorCard_->minimumSizeHint().height();
  const int area = wide_ ? std::max(list, editor) : list + kSectionSpacing + editor;
  return catalog + kSectionSpacing + area;
}

void RulesScreen::applyWidth(int width) {
  const bool wide = width >= kWideLayoutThreshold;
  if (wide == wide_ && area_->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom)) return;
  wide_ = wide;
  area_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  listCard_->setMaximumWidth(wide ? kRuleListWidth : QWIDGETSIZE_MAX);
  editorCard_->setMinimumWidth(wide ? kRuleEditorMinWidth : 0);
  area_->setAlignment(listCard_, wide ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment());
}

}  // namespace lanternmoss
