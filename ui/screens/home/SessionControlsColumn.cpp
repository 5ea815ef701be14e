#include "ui/screens/home/SessionControlsColumn.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/ElidedLabel.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SessionActions.hpp"
#include "ui/screens/home/HomePanel.hpp"

namespace lanternmoss {

namespace {

const char* objectNameOf(SessionAction action) {
  switch (action) {
    case SessionAction::start:
      return "homeStart";
    case SessionAction::pause:
      return "homePause";
    case SessionAction::resume:
      return "homeResume";
    case SessionAction::stop:
      return "homeStop";
  }
  return "homeControl";
}

// A one-line label, cut with an ellipsis, that keeps the height of a line of its font when it
// has no text.
QLabel* lineLabel(const QFont& font, NamedColor color, QWidget* parent) {
  auto* label = new ElidedLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  setLabelColor(*label, Palette::color(color));
  label->setFixedHeight(QFontMetrics(font).height());
  return label;
}

}  // namespace

SessionControlsColumn::SessionControlsColumn(Variant variant, std::shared_ptr<SessionRequests> requests,
                                             QWidget* parent)
    : QWidget(parent), variant_(variant), requests_(std::move(requests)) {
  setObjectName(variant == Variant::settings ? "sessionControlsColumn" : "compactSessionControlsColumn");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* outer = homeColumn(this, 12);
  auto* lines = new QWidget(this);
  column_ = new QVBoxLayout(lines);
  column_->setContentsMargins(0, 0, 0, 0);
  if (variant == Variant::settings) {
    column_->setSpacing(6);
    settings_ = lineLabel(Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, lines);
    settings_->setObjectName("sessionSettingsLine");
    column_->addWidget(settings_);
  } else {
    column_->setSpacing(8);
    pill_ = new StatePill(lines);
    pill_->setObjectName("homeStatePill");
    column_->addWidget(pill_);
  }
  if (variant == Variant::settings) {
    source_ = lineLabel(Typography::font(TextStyle::subheadline), NamedColor::secondary, lines);
  } else {
    source_ = makeLineLimitedLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::medium),
                                   NamedColor::primary, 2, lines);
  }
  source_->setObjectName("sessionSourceLine");
  column_->addWidget(source_);
  outer->addWidget(lines);

  buttonBox_ = new FitBox(FitBox::rowElseColumn(10, Qt::AlignVCenter, 10, Qt::AlignLeft), this);
  buttonBox_->setObjectName("sessionControlButtons");
  for (int i = 0; i < 2; ++i) {
    auto* button = new SessionControlButton(kButtonCornerRadius, buttonBox_);
    connect(button, &QAbstractButton::clicked, this,
            [this, button] { performSessionAction(*requests_, button->presentation().action); });
    buttonBox_->addWidget(button);
    buttons_.push_back(button);
  }
  outer->addWidget(buttonBox_);
  setPlacement(Qt::AlignLeft, false);
}

void SessionControlsColumn::setPlacement(Qt::Alignment alignment, bool bounded) {
  alignment_ = alignment;
  setMaximumWidth(bounded ? (variant_ == Variant::settings ? kSettingsMaximumWidth : kStateMaximumWidth)
                          : QWIDGETSIZE_MAX);
  for (QLabel* label : {settings_, source_})
    if (label) label->setAlignment(alignment | Qt::AlignVCenter);
  if (pill_) column_->setAlignment(pill_, alignment);
  if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) outer->setAlignment(buttonBox_, alignment);
  // Stacked, the buttons follow the column's alignment.
  buttonBox_->setArrangementAlignment(1, alignment);
}

void SessionControlsColumn::setContent(const LiveSessionDetails& details, const HomeStatePresentation& presentation) {
  if (settings_) {
    settings_->setText(QString::fromStdString(details.settingsLine.value_or("")));
    if (settings_->accessibleName() != settings_->text()) settings_->setAccessibleName(settings_->text());
  }
  if (pill_) pill_->setPresentation(presentation.pill());
  const std::string source = details.sourceLine.value_or("");
  source_->setText(QString::fromStdString(source));
  if (source_->accessibleName() != source_->text()) source_->setAccessibleName(source_->text());
  // The state variant drops an empty source line; the settings variant keeps its place.
  if (variant_ == Variant::state) source_->setVisible(!source.empty());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const bool shown = i < details.buttons.size();
    buttons_[i]->setVisible(shown);
    if (!shown) continue;
    buttons_[i]->setPresentation(details.buttons[i]);
    buttons_[i]->setObjectName(objectNameOf(details.buttons[i].action));
  }
}

}  // namespace lanternmoss
