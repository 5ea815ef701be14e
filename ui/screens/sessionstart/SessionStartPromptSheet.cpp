#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "model/TextLimits.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/GoalSuggestionChip.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SessionModeExplainerSheet.hpp"
#include "ui/kit/SessionModeSelectionOption.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

QString objectNameOf(SessionStartSignal signal) {
  switch (signal) {
    case SessionStartSignal::cameraTracking:
      return "sessionStartCameraTracking";
    case SessionStartSignal::phoneDetection:
      return "sessionStartPhoneDetection";
    case SessionStartSignal::attentionRequired:
      return "sessionStartRequiresAttention";
  }
  return {};
}

}  // namespace

SessionStartPromptSheet::SessionStartPromptSheet(const SessionView& view, SessionRequests& requests, QWidget* parent)
    : ModalSheet({kWidth, kHeight}, parent),
      view_(view),
      requests_(requests),
      firstTap_(view.userDefaults()),
      presentation_(SessionStartPromptPresentation::make(view)) {
  setObjectName("sessionStartSheet");
  buildHeader();
  buildGoalSection();
  buildModeSection();
  buildSignalsCard();
  buildFooter();
  // Presenting the sheet gives the goal field the keyboard.
  SheetHost::setFirstFocus(*this, *goalField_);
  explainerHost_ = new SheetHost(this);
  explainerHost_->setObjectName("sessionModeExplainerHost");
  explainerHost_->setBackdropCornerRadius(kCornerRadius);

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  const InterfaceState& prompt = view_.interface;
  observer_->observe(prompt.sessionStartGoalText);
  observer_->observe(prompt.sessionStartMode);
  observer_->observe(prompt.sessionStartShowsModePicker);
  observer_->observe(prompt.sessionStartCameraTrackingEnabled);
  observer_->observe(prompt.sessionStartPhoneDetectionEnabled);
  observer_->observe(prompt.sessionStartRequiresAttentionForFocus);
  observer_->observe(view_.settings.attentionSignalsEnabled);
  observer_->observe(view_.inputs.cameraPermissionState);
  observer_->observe(view_.live.currentSession);
  refresh();
}

SessionStartPromptSheet::~SessionStartPromptSheet() { observer_->stopObserving(); }

void SessionStartPromptSheet::buildHeader() {
  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  // The experiment's copy is read once, when the sheet is built.
  auto* title = makeLabel(QString::fromStdString(requests_.sessionStartPromptTitleCopy()),
                          Typography::font(TextStyle::title2, FontWeight::semibold), NamedColor::primary, this, true);
  title->setObjectName("sessionStartTitle");
  setAccessibleName(title->text());
  auto* headline = makeLabel(QString::fromStdString(requests_.sessionStartPromptHeadlineCopy()),
                             Typography::font(TextStyle::headline), NamedColor::primary, this, true);
  headline->setObjectName("sessionStartHeadline");
  auto* detail = makeLabel(QString::fromStdString(requests_.sessionStartPromptDetailCopy()),
                           Typography::font(TextStyle::subheadline), NamedColor::secondary, this, true);
  detail->setObjectName("sessionStartDetail");
  texts->addWidget(title);
  texts->addWidget(headline);
  texts->addWidget(detail);
  header->addLayout(texts, 1);
  auto* close = new SheetCloseButton("Close Start Session", this);
  close->setObjectName("sessionStartCloseGlyph");
  header->addWidget(close, 0, Qt::AlignTop);
  connect(close, &QAbstractButton::clicked, this, [this] { requests_.dismissSessionStartPrompt(); });
  contentLayout()->addLayout(header);
}

void SessionStartPromptSheet::buildGoalSection() {
  auto* section = new QVBoxLayout;
  section->setSpacing(10);
  section->addWidget(makeLabel("Session Goal", Typography::font(TextStyle::subheadline, FontWeight::semibold),
                               NamedColor::primary, this));
  auto* goalField = new TextField(this);
  goalField_ = goalField;
  goalField_->setObjectName("sessionStartGoalField");
  goalField->setHint("Study");
  goalField_->setAccessibleName("Session Goal");
  goalField_->setFont(Typography::font(TextStyle::body));
  goalField_->setMinimumHeight(26);
  goalField_->setMaxLength(static_cast<int>(TextLimit::goal));
  // Return in the field travels up to the sheet, which starts the session as its button does.
  connect(goalField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { requests_.setSessionStartGoalText(text.toStdString()); });
  section->addWidget(goalField_);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(10);
  for (const std::string& suggestion : SessionStartPromptPresentation::suggestionTitles()) {
    auto* chip = new GoalSuggestionChip(QString::fromStdString(suggestion), this);
    chip->setObjectName(QString::fromStdString("sessionStartSuggestion." + suggestion));
    connect(chip, &QAbstractButton::clicked, this,
            [this, suggestion] { requests_.setSessionStartGoalText(suggestion); });
    chips->addWidget(chip, 0, Qt::AlignVCenter);
    chips_.push_back(chip);
  }
  chips->addStretch(1);
  section->addLayout(chips);
  contentLayout()->addLayout(section);
}

void SessionStartPromptSheet::buildModeSection() {
  modeSection_ = new QWidget(this);
  modeSection_->setObjectName("sessionStartModeSection");
  auto* section = new QVBoxLayout(modeSection_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(12);
  section->addWidget(makeLabel("Session Mode", Typography::font(TextStyle::subheadline, FontWeight::semibold),
                               NamedColor::primary, modeSection_));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  int index = 0;
  for (const SessionModeCardPresentation& card : presentation_.modes) {
    const FocusSessionMode mode = card.mode;
    auto* option = new SessionModeSelectionOption(
        card, [this, mode] { selectMode(mode); }, [this, mode] { showModeExplainer(mode, true); }, modeSection_);
    grid->addWidget(option, index / 2, index % 2);
    modeOptions_.push_back(option);
    ++index;
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  section->addLayout(grid);
  contentLayout()->addWidget(modeSection_);
}

void SessionStartPromptSheet::buildSignalsCard() {
  signalsCard_ = new DashboardCard(
      {"Session Signals", QString::fromStdString(presentation_.signalsSubtitle), std::nullopt, 0}, this);
  signalsCard_->setObjectName("sessionStartSignalsCard");
  signalsCard_->contentLayout()->setSpacing(16);
  for (const SessionStartToggleRowPresentation& presented : presentation_.signalRows) {
    ToggleRow row;
    row.row = new QWidget(signalsCard_);
    row.row->setObjectName(objectNameOf(presented.signal) + "Row");
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeLabel(QString::fromStdString(presented.title), Typography::font(TextStyle::headline),
                               NamedColor::primary, row.row));
    row.detail = makeLabel(QString::fromStdString(presented.detail), Typography::font(TextStyle::subheadline),
                           NamedColor::secondary, row.row, true);
    row.detail->setObjectName(objectNameOf(presented.signal) + "Detail");
    // The switch carries the line as its description; a reader reading the prompt's texts would
    // say it again (in a camera-less session, the camera-off sentence a second time).
    accessibility::hideFromTree(*row.detail);
    texts->addWidget(row.detail);
    line->addLayout(texts, 1);
    row.toggle = new ToggleSwitch(row.row);
    row.toggle->setObjectName(objectNameOf(presented.signal));
    row.toggle->setAccessibleName(QString::fromStdString(presented.title));
    line->addWidget(row.toggle, 0, Qt::AlignTop);
    const SessionStartSignal signal = presented.signal;
    connect(row.toggle, &QAbstractButton::clicked, this, [this, signal](bool checked) {
      SessionStartPromptPresentation::setSignal(requests_, signal, checked);
      // The coordinator may keep the switch as it was; show what it decided.
      observer_->schedule();
    });
    signalsCard_->contentLayout()->addWidget(row.row);
    toggleRows_.push_back(row);
  }
  contentLayout()->addWidget(signalsCard_);
}

void SessionStartPromptSheet::buildFooter() {
  footer()->addCancelAndConfirm("Cancel", "Start Session");
  QAbstractButton* cancel = footer()->cancelButton();
  cancel->setObjectName("sessionStartCancel");
  QAbstractButton* start = footer()->confirmButton();
  start->setObjectName("sessionStartConfirm");
  connect(cancel, &QAbstractButton::clicked, this, [this] { requests_.dismissSessionStartPrompt(); });
  connect(start, &QAbstractButton::clicked, this,
          [this] { requests_.confirmSessionStart(SessionStartPromptPresentation::surfaceID); });
}

void SessionStartPromptSheet::refresh() {
  const SessionStartPromptPresentation next = SessionStartPromptPresentation::make(view_);
  const QString goal = QString::fromStdString(next.goalText);
  if (goalField_->text() != goal) goalField_->setText(goal);
  for (std::size_t i = 0; i < chips_.size() && i < next.suggestions.size(); ++i)
    static_cast<GoalSuggestionChip*>(chips_[i])->setHighlighted(next.suggestions[i].isHighlighted);
  modeSection_->setVisible(next.showsSessionModeSection);
  for (std::size_t i = 0; i < modeOptions_.size() && i < next.modes.size(); ++i)
    if (presentation_.modes[i] != next.modes[i]) modeOptions_[i]->setCard(next.modes[i]);
  if (QLabel* subtitle = signalsCard_->subtitleLabel();
      subtitle && presentation_.signalsSubtitle != next.signalsSubtitle)
    subtitle->setText(QString::fromStdString(next.signalsSubtitle));
  for (std::size_t i = 0; i < toggleRows_.size() && i < next.signalRows.size(); ++i) {
    const SessionStartToggleRowPresentation& row = next.signalRows[i];
    ToggleRow& shown = toggleRows_[i];
    const QString detail = QString::fromStdString(row.detail);
    if (shown.detail->text() != detail) shown.detail->setText(detail);
    shown.toggle->setAccessibleDescription(detail);
    shown.toggle->setToolTip(detail);
    if (shown.toggle->isChecked() != row.isOn) shown.toggle->setChecked(row.isOn);
    if (shown.row->isEnabled() != row.isEnabled) shown.row->setEnabled(row.isEnabled);
  }
  presentation_ = next;
}

void SessionStartPromptSheet::selectMode(FocusSessionMode mode) {
  SessionStartPromptPresentation::selectMode(requests_, mode);
  if (firstTap_.explainsOnTap(mode)) showModeExplainer(mode, false);
}

void SessionStartPromptSheet::showModeExplainer(FocusSessionMode mode, bool select) {
  if (select) SessionStartPromptPresentation::selectMode(requests_, mode);
  firstTap_.markExplained(mode);
  goalField_->clearFocus();
  selectedExplainer_ = mode;
  auto* explainer = new SessionModeExplainerSheet(
      mode, [this] { closeExplainer(true); }, [this] { closeExplainer(false); });
  SheetHost::Behaviour behaviour;
  // A click beside the explainer, or Escape reaching the host, closes it as its Close does.
  behaviour.onEscape = [this] { closeExplainer(false); };
  explainerHost_->present(explainer, std::move(behaviour));
}

void SessionStartPromptSheet::closeExplainer(bool continued) {
  const std::optional<FocusSessionMode> explained = selectedExplainer_;
  // The host gives the opener its focus back.
  explainerHost_->dismiss();
  selectedExplainer_.reset();
  // Gone on with the mode ("Use …"), the keyboard is on its card, now the chosen one.
  if (continued && explained) {
    for (SessionModeSelectionOption* option : modeOptions_) {
      QWidget* card = option->cardButton();
      if (option->mode() != *explained || !card->isVisible()) continue;
      card->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  if (continued || !keepsFocusInWindow(*this)) goalField_->setFocus(Qt::OtherFocusReason);
}

}  // namespace lanternmoss
