#include "ui/screens/rules/RuleEditorCard.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "model/RawValue.hpp"
#include "model/TextLimits.hpp"
#include "ui/kit/BlockButton.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/FormPicker.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/OutlinedPanel.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/rules/RuleEditorSaveToast.hpp"

namespace lanternmoss {

namespace {

QLabel* passive(QLabel* label) {
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

template <class Enum, std::size_t N>
void fill(QComboBox* picker, const std::array<Enum, N>& values, std::string_view (*label)(Enum)) {
  for (const Enum value : values) picker->addItem(qt(label(value)), static_cast<int>(value));
}

void choose(QComboBox& picker, int value) {
  const int index = picker.findData(value);
  if (index != picker.currentIndex()) {
    const QSignalBlocker blocker(picker);
    picker.setCurrentIndex(index);
  }
}

}  // namespace

RuleEditorCard::RuleEditorCard(RuleEditorState& state, Actions actions, MainLoop& loop, const Clock& clock,
                               QWidget* parent)
    : DashboardCard({qt(RuleEditorPresentation::title), qt(RuleEditorPresentation::subtitle), std::nullopt, 0}, parent),
      state_(state),
      actions_(std::move(actions)) {
  setObjectName("ruleEditorCard");
  contentLayout()->setSpacing(16);
  buildForm(loop, clock);
  auto* divider = new QFrame(this);
  divider->setObjectName("ruleEditorDivider");
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(
      QString("background: %1; border: none;").arg(Palette::color(NamedColor::primary, 0.12).name(QColor::HexArgb)));
  contentLayout()->addWidget(divider);
  buildActions();
  toast_ = new RuleEditorSaveToast(this);
}

void RuleEditorCard::buildForm(MainLoop& loop, const Clock& clock) {
  auto* group = new OutlinedPanel(10, this);
  group->setObjectName("ruleEditorForm");
  form_ = new QFormLayout(group);
  form_->setContentsMargins(14, 12, 14, 12);
  form_->setHorizontalSpacing(16);
  form_->setVerticalSpacing(10);
  form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QFont body = Typography::font(TextStyle::body);
  const auto label = [&](std::string_view text) { return makeLabel(qt(text), body, NamedColor::primary, group); };
  // A field's label is its buddy, which a screen reader reads as what labels the field.
  const auto labelling = [&](std::string_view text, QWidget* field) {
    QLabel* shown = label(text);
    shown->setBuddy(field);
    return shown;
  };

  kind_ = new FormPicker(group);
  kind_->setObjectName("ruleKindPicker");
  kind_->setAccessibleName(qt(RuleEditorPresentation::kindPickerLabel));
  fill(kind_, std::array{RuleKind::domain, RuleKind::bundleID, RuleKind::appFamily}, &ruleKindLabel);
  form_->addRow(labelling(RuleEditorPresentation::kindPickerLabel, kind_), kind_);
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
    state_.draft().kind = static_cast<RuleKind>(kind_->currentData().toInt());
    actions_.draftEdited();
  });

  match_ = new FormPicker(group);
  match_->setObjectName("ruleMatchPicker");
  match_->setAccessibleName(qt(RuleEditorPresentation::matchPickerLabel));
  fill(match_, std::array{RuleMatchType::exact, RuleMatchType::suffix}, &ruleMatchTypeLabel);
  form_->addRow(labelling(RuleEditorPresentation::matchPickerLabel, match_), match_);
  connect(match_, &QComboBox::currentIndexChanged, this, [this] {
    state_.draft().matchType = static_cast<RuleMatchType>(match_->currentData().toInt());
    actions_.draftEdited();
  });

  valueLabel_ = label("Website");
  value_ = new TextField(group);
  value_->setObjectName("ruleValueField");
  value_->setFont(body);
  value_->setMaxLength(static_cast<int>(TextLimit::ruleValue));
  valueLabel_->setBuddy(value_);
  form_->addRow(valueLabel_, value_);
  connect(value_, &QLineEdit::textEdited, this, [this](const QString& text) {
    state_.draft().value = text.toStdString();
    actions_.draftEdited();
  });

  chosenApp_ = makeLabel(QString(), body, NamedColor::secondary, group);
  chosenApp_->setObjectName("ruleChosenApp");
  chosenApp_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form_->addRow(label(RuleEditorPresentation::chosenAppLabelTitle), chosenApp_);

  chooseApp_ = new BorderedButton(qt(RuleEditorPresentation::chooseAppTitle), BorderedButton::Look{}, group);
  chooseApp_->setObjectName("ruleChooseApp");
  chooseApp_->setAccessibleName(chooseApp_->text());
  form_->addRow(QString(), chooseApp_);
  form_->setAlignment(chooseApp_, Qt::AlignLeft);
  connect(chooseApp_, &QAbstractButton::clicked, this, [this] { actions_.chooseApp(); });

  classification_ = new FormPicker(group);
  classification_->setObjectName("ruleClassificationPicker");
  classification_->setAccessibleName(qt(RuleEditorPresentation::classificationPickerLabel));
  fill(classification_,
       std::array{RuleClassification::productive, RuleClassification::neutral, RuleClassification::distracting},
       &ruleClassificationLabel);
  form_->addRow(labelling(RuleEditorPresentation::classificationPickerLabel, classification_), classification_);
  connect(classification_, &QComboBox::currentIndexChanged, this, [this] {
    state_.draft().classification = static_cast<RuleClassification>(classification_->currentData().toInt());
    actions_.draftEdited();
  });

  enabled_ = new ToggleSwitch(group);
  enabled_->setObjectName("ruleEnabledToggle");
  enabled_->setAccessibleName(qt(RuleEditorPresentation::enabledLabel));
  form_->addRow(label(RuleEditorPresentation::enabledLabel), enabled_);
  form_->setAlignment(enabled_, Qt::AlignRight | Qt::AlignVCenter);
  connect(enabled_, &QAbstractButton::toggled, this, [this](bool on) {
    state_.draft().enabled = on;
    actions_.draftEdited();
  });

  explanation_ = makeLabel(QString(), Typography::font(TextStyle::footnote), NamedColor::secondary, group, true);
  explanation_->setObjectName("ruleMatchExplanation");
  form_->addRow(explanation_);

  details_ = new BlockButton(std::nullopt, group);
  details_->setObjectName("ruleTechnicalDetails");
  details_->setAccessibleName(qt(RuleEditorPresentation::technicalDetailsTitle));
  auto* block = new QVBoxLayout(details_);
  block->setContentsMargins(0, 0, 0, 0);
  // The 8 points between header and body belong to the body, so that they come and go with it.
  block->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(
      passive(makeLabel(qt(RuleEditorPresentation::technicalDetailsTitle), body, NamedColor::primary, details_)));
  header->addStretch(1);
  const int side = QFontMetrics(body).ascent();
  chevron_ = new SymbolBadge("chevron.down"_symbol, Palette::color(NamedColor::secondary), Qt::transparent, side, side,
                             details_);
  chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
  header->addWidget(chevron_, 0, Qt::AlignVCenter);
  block->addLayout(header);
  detailsArea_ = new TransitionBox(loop, clock, details_);
  // The block lets no press reach its children; the details' area takes them again, for the
  // stored value (a press elsewhere in it still falls through to the block).
  detailsArea_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  detailsArea_->setObjectName("ruleTechnicalDetailsArea");
  detailsClosed_ = new QWidget(detailsArea_);
  detailsClosed_->setFixedHeight(0);
  detailsBody_ = new QWidget(detailsArea_);
  detailsBody_->setObjectName("ruleTechnicalDetailsBody");
  // Its texts let presses through to the block, which opens and closes; only the stored value
  // keeps them, so that it can be selected and copied.
  auto* body2 = new QVBoxLayout(detailsBody_);
  body2->setContentsMargins(0, 8 + 6, 0, 0);
  body2->setSpacing(8);
  const QFont footnote = Typography::font(TextStyle::footnote);
  technicalSummary_ = passive(makeLabel(QString(), footnote, NamedColor::secondary, detailsBody_, true));
  technicalSummary_->setObjectName("ruleTechnicalSummary");
  body2->addWidget(technicalSummary_);
  kindSentence_ = passive(makeLabel(QString(), footnote, NamedColor::secondary, detailsBody_, true));
  kindSentence_->setObjectName("ruleKindSentence");
  body2->addWidget(kindSentence_);
  storedRow_ = new QWidget(detailsBody_);
  auto* stored = new QHBoxLayout(storedRow_);
  stored->setContentsMargins(0, 0, 0, 0);
  stored->setSpacing(12);
  stored->addWidget(
      passive(makeLabel(qt(RuleEditorPresentation::storedValueLabel), footnote, NamedColor::secondary, storedRow_)));
  stored->addStretch(1);
  storedValue_ = makeLabel(QString(), footnote, NamedColor::secondary, storedRow_);
  storedValue_->setObjectName("ruleStoredValue");
  storedValue_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  storedValue_->setCursor(Qt::IBeamCursor);
  stored->addWidget(storedValue_);
  body2->addWidget(storedRow_);
  detailsBody_->hide();
  detailsArea_->show(detailsClosed_, ContentTransition::fade(), ContentTransition::fade(), Motion{});
  block->addWidget(detailsArea_);
  form_->addRow(details_);
  connect(details_, &QAbstractButton::clicked, this, [this] { actions_.toggleTechnicalDetails(); });

  contentLayout()->addWidget(group);
  contentLayout()->addStretch(1);
}

void RuleEditorCard::buildActions() {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  newRule_ = new BorderedButton(qt(RuleEditorPresentation::newRuleTitle), BorderedButton::Look{}, this);
  newRule_->setObjectName("ruleNew");
  BorderedButton::Look destructive;
  destructive.destructive = true;
  delete_ = new BorderedButton(qt(RuleEditorPresentation::deleteRuleTitle), destructive, this);
  delete_->setObjectName("ruleDelete");
  BorderedButton::Look prominent;
  prominent.prominent = true;
  save_ = new BorderedButton(qt(RuleEditorPresentation::saveRuleTitle), prominent, this);
  save_->setObjectName("ruleSave");
  for (BorderedButton* button : {newRule_, delete_, save_}) button->setAccessibleName(button->text());
  row->addWidget(newRule_);
  row->addWidget(delete_);
  row->addStretch(1);
  row->addWidget(save_);
  contentLayout()->addLayout(row);
  connect(newRule_, &QAbstractButton::clicked, this, [this] { actions_.newRule(); });
  connect(delete_, &QAbstractButton::clicked, this, [this] { actions_.deleteRule(); });
  connect(save_, &QAbstractButton::clicked, this, [this] { actions_.saveRule(); });
}

void RuleEditorCard::show(const RuleEditorPresentation& presentation) {
  const RuleEditorDraft& draft = state_.draft();
  choose(*kind_, static_cast<int>(draft.kind));
  choose(*match_, static_cast<int>(draft.matchType));
  choose(*classification_, static_cast<int>(draft.classification));
  if (enabled_->isChecked() != draft.enabled) {
    const QSignalBlocker blocker(enabled_);
    enabled_->setChecked(draft.enabled);
    enabled_->update();
  }
  if (value_->text().toStdString() != draft.value) value_->setText(QString::fromStdString(draft.value));
  if (!shown_ || presentation != presentation_) {
    form_->setRowVisible(value_, !presentation.showsChosenApp);
    form_->setRowVisible(chosenApp_, presentation.showsChosenApp);
    form_->setRowVisible(chooseApp_, presentation.showsChooseApp);
    valueLabel_->setText(QString::fromStdString(presentation.valueLabel));
    static_cast<TextField*>(value_)->setHint(QString::fromStdString(presentation.valuePrompt));
    value_->setAccessibleName(QString::fromStdString(presentation.valueLabel));
    chosenApp_->setText(QString::fromStdString(presentation.chosenAppLabel));
    setLabelColor(*chosenApp_,
                  Palette::color(presentation.chosenAppIsPlaceholder ? NamedColor::secondary : NamedColor::primary));
    explanation_->setText(QString::fromStdString(presentation.matchExplanation));
    chevron_->setSymbol(presentation.detailsChevronSymbol, Palette::color(NamedColor::secondary), Qt::transparent);
    // The body fades in as the block grows to its height, and out as it shrinks back.
    detailsArea_->show(state_.showsTechnicalDetails() ? detailsBody_ : detailsClosed_, ContentTransition::fade(),
                       ContentTransition::fade(), kTechnicalDetailsMotion);
    technicalSummary_->setText(QString::fromStdString(presentation.technicalSummary));
    kindSentence_->setText(QString::fromStdString(presentation.kindSentence));
    storedRow_->setVisible(presentation.storedValue.has_value());
    storedValue_->setText(QString::fromStdString(presentation.storedValue.value_or("")));
    delete_->setEnabled(presentation.deleteEnabled);
    save_->setEnabled(presentation.saveEnabled);
    details_->updateGeometry();
  }
  presentation_ = presentation;
  shown_ = true;
}

QAbstractButton& RuleEditorCard::chooseAppButton() const { return *chooseApp_; }
QAbstractButton& RuleEditorCard::newRuleButton() const { return *newRule_; }
QAbstractButton& RuleEditorCard::deleteRuleButton() const { return *delete_; }
QAbstractButton& RuleEditorCard::saveRuleButton() const { return *save_; }

void RuleEditorCard::resizeEvent(QResizeEvent* event) {
  DashboardCard::resizeEvent(event);
  toast_->place();
}

}  // namespace lanternmoss
