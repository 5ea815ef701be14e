#include "ui/screens/home/StartSessionCard.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "model/TextLimits.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/GoalSuggestionChip.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/SessionModeExplainerSheet.hpp"
#include "ui/kit/SessionModeSelectionOption.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WrapRow.hpp"
#include "ui/screens/home/HomePanel.hpp"

namespace lanternmoss {

namespace {

// The picked mode's symbol on a 40-point tile of the accent colour.
class ModeTile : public QWidget {
 public:
  explicit ModeTile(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  void setSymbol(const std::string& symbol) {
    symbol_ = symbol;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Palette::appearance();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape,
                     Palette::color(NamedColor::accent, appearance, appearance == Appearance::dark ? 0.18 : 0.12));
    if (!symbol_.empty())
      Symbols::paint(painter, QRectF(11, 11, 18, 18), symbol_, Palette::color(NamedColor::accent, appearance));
  }

 private:
  std::string symbol_;
};

}  // namespace

StartSessionCard::StartSessionCard(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                                   SheetHost* explainers, MainLoop& loop, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      view_(std::move(view)),
      requests_(std::move(requests)),
      explainers_(explainers),
      firstTap_(view_->userDefaults()),
      border_(loop, clock, channelsOf(HomePanel::outlineColor()), [this] {
        if (panel_) panel_->setTint(Qt::transparent, colorOfChannels(border_.value()));
      }) {
  setObjectName("startSessionCard");
  column_ = homeColumn(this, 14);

  auto* grid = new QWidget(this);
  grid->setObjectName("startModeGrid");
  // Two columns while they show every mode's title whole, else one: a narrow window stacks the
  // cards rather than cut their names.
  int widest = 0;
  for (const FocusSessionMode mode : sessionModesInOrder())
    widest = std::max(
        widest, SessionModeSelectionOption::widthShowingTitle(SessionModeCardPresentation::make(mode, false).title));
  modeGrid_ = new FlowGrid(widest, kModeColumnSpacing, 12, false, grid);
  modeGrid_->setMaximumColumns(2);
  for (const FocusSessionMode mode : sessionModesInOrder()) {
    auto* option = new SessionModeSelectionOption(
        SessionModeCardPresentation::make(mode, false), [this, mode] { selectStartMode(mode); },
        [this, mode] { showStartModeExplainer(mode, true); }, grid);
    option->setObjectName(QStringLiteral("homeMode.") + QString::fromUtf8(rawValue(mode).data()));
    modeGrid_->addWidget(option);
    options_.push_back(option);
  }
  column_->addWidget(grid);

  choice_ = new TransitionBox(loop, clock, this);
  choice_->setObjectName("startChoiceArea");
  auto* promptRow = new FitBox(FitBox::rowElseColumn(12, Qt::AlignVCenter, 12, Qt::AlignLeft, 0), choice_);
  promptRow->setObjectName("startPromptRow");
  auto* text = makeLabel(QString::fromUtf8(HomeStartCardPresentation::kPromptText),
                         Typography::font(TextStyle::subheadline), NamedColor::secondary, promptRow, true);
  text->setObjectName("startPromptText");
  promptRow->addWidget(text);
  auto* customize = new BorderedButton(QStringLiteral("Customize\u2026"), {}, promptRow);
  customize->setObjectName("startCustomizeButton");
  customize->setAccessibleName(customize->text());
  connect(customize, &QAbstractButton::clicked, this, [this] { customizeSessionStart(); });
  promptRow->addWidget(customize);
  promptRow_ = promptRow;
  buildPanel()->hide();
  choice_->show(promptRow_, ContentTransition::fade(), ContentTransition::fade(), Motion{});
  column_->addWidget(choice_);
  updateBorder(Motion{});
  refresh();
}

StartSessionCard::~StartSessionCard() {
  if (explained_ && explainers_) explainers_->dismiss();
}

QWidget* StartSessionCard::buildPanel() {
  panel_ = new HomePanel(20, choice_);
  panel_->setObjectName("selectedStartModePanel");
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* tile = new ModeTile(panel_);
  tile->setObjectName("selectedStartModeSymbol");
  header->addWidget(tile);
  panelTitle_ =
      makeLabel(QString(), Typography::font(TextStyle::title3, FontWeight::semibold), NamedColor::primary, panel_);
  panelTitle_->setObjectName("selectedStartModeTitle");
  header->addWidget(panelTitle_, 1);
  column->addLayout(header);

  auto* goal = homeColumn(new QWidget(panel_), 10);
  goal->addWidget(makeLabel(QStringLiteral("Session Goal"),
                            Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary,
                            goal->parentWidget()));
  auto* goalField = new TextField(goal->parentWidget());
  goalField_ = goalField;
  goalField_->setObjectName("homeSessionGoalField");
  goalField->setHint(QString::fromUtf8(HomeStartCardPresentation::kGoalPlaceholder));
  goalField_->setAccessibleName(QStringLiteral("Session Goal"));
  goalField_->setMaxLength(static_cast<int>(TextLimit::goal));
  goalField_->installEventFilter(this);
  connect(goalField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { requests_->setSessionStartGoalText(text.toStdString()); });
  connect(goalField_, &QLineEdit::returnPressed, this, [this] { startSessionFromHome(); });
  goal->addWidget(goalField_);
  // The suggestions in a row, continued on a second line in a narrow window.
  auto* chipsArea = new QWidget(goal->parentWidget());
  auto* chips = new WrapRow(10, 10, chipsArea);
  for (const std::string& suggestion : SessionStartPromptPresentation::suggestionTitles()) {
    auto* chip = new GoalSuggestionChip(qt(suggestion), chipsArea);
    chip->setObjectName(qt("homeSuggestion." + suggestion));
    connect(chip, &QAbstractButton::clicked, this,
            [this, suggestion] { requests_->setSessionStartGoalText(suggestion); });
    chips->addWidget(chip);
    chips_.push_back(chip);
  }
  goal->addWidget(chipsArea);
  column->addWidget(goal->parentWidget());

  auto* actions = new FitBox(FitBox::rowElseColumn(12, Qt::AlignVCenter, 12, Qt::AlignLeft), panel_);
  actions->setObjectName("selectedStartModeActions");
  BorderedButton::Look prominent;
  prominent.prominent = true;
  start_ = new BorderedButton(QString(), prominent, actions);
  start_->setObjectName("homeStartSessionButton");
  connect(start_, &QAbstractButton::clicked, this, [this] { startSessionFromHome(); });
  actions->addWidget(start_);
  auto* customize = new BorderedButton(QStringLiteral("Customize\u2026"), {}, actions);
  customize->setObjectName("selectedStartModeCustomize");
  customize->setAccessibleName(customize->text());
  connect(customize, &QAbstractButton::clicked, this, [this] { customizeSessionStart(); });
  actions->addWidget(customize);
  column->addWidget(actions, 0, Qt::AlignLeft);
  return panel_;
}

void StartSessionCard::refresh() {
  HomeStartCardPresentation next = HomeStartCardPresentation::make(*view_, selected_);
  QWidget* const wanted = next.panel ? static_cast<QWidget*>(panel_) : promptRow_;
  if (next == presentation_ && choice_->content() == wanted) return;
  for (std::size_t i = 0; i < options_.size() && i < next.cards.size(); ++i) options_[i]->setCard(next.cards[i]);
  if (next.panel) {
    const HomeStartModePanel& panel = *next.panel;
    static_cast<ModeTile*>(panel_->findChild<QWidget*>("selectedStartModeSymbol"))->setSymbol(panel.symbolName);
    panelTitle_->setText(qt(panel.title));
    start_->setText(qt(panel.startTitle));
    start_->setAccessibleName(start_->text());
    if (goalField_->text() != qt(panel.goalText)) goalField_->setText(qt(panel.goalText));
    for (std::size_t i = 0; i < chips_.size() && i < panel.suggestions.size(); ++i)
      chips_[i]->setHighlighted(panel.suggestions[i].isHighlighted);
  }
  // Between no pick and a pick the panel comes in from the top as the prompt row fades; another
  // mode only changes the panel's texts.
  if (choice_->content() != wanted)
    choice_->show(wanted, next.panel ? ContentTransition::fadeFromTop() : ContentTransition::fade(),
                  ContentTransition::fade(), kSelectionSpring);
  presentation_ = std::move(next);
}

void StartSessionCard::updateBorder(Motion motion) {
  // The panel's frame takes the accent while the goal field has the keyboard.
  const Appearance appearance = Palette::appearance();
  const QColor border = goalField_->hasFocus()
                            ? Palette::color(NamedColor::accent, appearance, appearance == Appearance::dark ? 0.2 : 0.1)
                            : HomePanel::outlineColor();
  border_.animateTo(channelsOf(border), SpringAnimation::unlessReduced(motion));
  panel_->setTint(Qt::transparent, colorOfChannels(border_.value()));
}

bool StartSessionCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == goalField_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    updateBorder(isVisible() ? kGoalBorderEase : Motion{});
  return QWidget::eventFilter(watched, event);
}

void StartSessionCard::finishAnimations() {
  border_.finish();
  choice_->finish();
}

bool StartSessionCard::isAnimating() const { return border_.isMoving() || choice_->isChanging(); }

void StartSessionCard::pick(FocusSessionMode mode) {
  selected_ = mode;
  requests_->selectSessionStartMode(mode, std::string(HomeStartCardPresentation::kSurfaceID));
  refresh();
}

void StartSessionCard::selectStartMode(FocusSessionMode mode) {
  pick(mode);
  if (firstTap_.explainsOnTap(mode))
    showStartModeExplainer(mode, false);
  else
    focusGoal();
}

void StartSessionCard::showStartModeExplainer(FocusSessionMode mode, bool alsoSelect) {
  if (alsoSelect) pick(mode);
  firstTap_.markExplained(mode);
  goalField_->clearFocus();
  explained_ = mode;
  if (!explainers_) return;
  auto* explainer = new SessionModeExplainerSheet(
      mode, [this] { closeExplainer(true); }, [this] { closeExplainer(false); });
  SheetHost::Behaviour behaviour;
  behaviour.onEscape = [this] { closeExplainer(false); };
  explainers_->present(explainer, std::move(behaviour));
}

void StartSessionCard::closeExplainer(bool continued) {
  const std::optional<FocusSessionMode> explained = explained_;
  // The host gives the opener its focus back.
  if (explainers_) explainers_->dismiss();
  explained_.reset();
  // Gone on with the mode ("Use …"), the keyboard is on its card, now the chosen one, as after
  // a choice of it from the keyboard.
  if (continued && explained) {
    for (SessionModeSelectionOption* option : options_) {
      QWidget* card = option->cardButton();
      if (option->mode() != *explained || !card->isVisible()) continue;
      card->setFocus(Qt::OtherFocusReason);
      refresh();
      return;
    }
  }
  if (continued || !keepsFocusInWindow(*this)) {
    focusGoal();
  } else {
    refresh();
  }
}

void StartSessionCard::focusGoal() {
  goalField_->setFocus(Qt::OtherFocusReason);
  refresh();
}

void StartSessionCard::startSessionFromHome() {
  if (!selected_) return;
  requests_->selectSessionStartMode(*selected_, std::nullopt);
  goalField_->clearFocus();
  requests_->confirmSessionStart(HomeStartCardPresentation::kSurfaceID);
  // A start that failed leaves the pick and the goal as they were.
  if (view_->live.currentSession.get()) selected_.reset();
}

void StartSessionCard::customizeSessionStart() {
  if (selected_) {
    requests_->selectSessionStartMode(*selected_, std::nullopt);
    requests_->requestSessionStart(false, false);
  } else {
    requests_->requestSessionStart(true, true);
  }
}

}  // namespace lanternmoss
