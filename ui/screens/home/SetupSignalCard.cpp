#include "ui/screens/home/SetupSignalCard.hpp"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

// The card's button: it lies over the whole card and draws nothing of its own, so the card is
// its label.
class CardTapTarget : public QAbstractButton {
 public:
  explicit CardTapTarget(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    FocusRing::setShape(*this, DashboardCard::kCornerRadius);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

DashboardCard::Options optionsOf(const HomeSetupCardPresentation& card) {
  DashboardCard::Options options{qt(card.title), std::nullopt, std::nullopt, 0};
  if (card.subtitle) options.subtitle = qt(*card.subtitle);
  if (card.needsSetup()) {
    options.accentTint = NamedColor::orange;
    options.accentStrength = 0.12;
  }
  return options;
}

}  // namespace

SetupSignalCard::SetupSignalCard(const HomeSetupCardPresentation& presentation, const QString& name,
                                 std::function<void()> onTap, QWidget* parent)
    : DashboardCard(optionsOf(presentation), parent) {
  setObjectName(name);
  contentLayout()->setSpacing(10);
  status_ = new SymbolLabel(QString(), presentation.statusSymbol, Typography::font(TextStyle::headline),
                            Palette::color(presentation.statusTint), this, true);
  status_->setObjectName(name + "Status");
  contentLayout()->addWidget(status_);
  const QFont detailFont = Typography::font(TextStyle::subheadline);
  detail_ = makeLineLimitedLabel(QString(), detailFont, NamedColor::secondary, kDetailLineLimit, this);
  detail_->setObjectName(name + "Detail");
  contentLayout()->addWidget(detail_);
  cue_ = new SymbolLabel(QString(), "arrow.up.forward.app"_symbol,
                         Typography::font(TextStyle::caption, FontWeight::semibold), Palette::color(NamedColor::orange),
                         this);
  cue_->setObjectName(name + "Cue");
  // The card's button carries this text as its name: read once, as the button.
  accessibility::hideFromTree(*cue_);
  contentLayout()->addWidget(cue_, 0, Qt::AlignLeft);
  contentLayout()->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  button_ = new CardTapTarget(this);
  button_->setObjectName(name + "Button");
  connect(button_, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  setPresentation(presentation);
}

void SetupSignalCard::setPresentation(const HomeSetupCardPresentation& presentation) {
  if (applied_ && presentation == presentation_) return;
  applied_ = true;
  presentation_ = presentation;
  setOptions(optionsOf(presentation));
  status_->setContent(qt(presentation.statusTitle), presentation.statusSymbol, Palette::color(presentation.statusTint));
  detail_->setText(qt(presentation.detail));
  cue_->setContent(qt(presentation.actionCue.value_or("")), "arrow.up.forward.app"_symbol,
                   Palette::color(NamedColor::orange));
  cue_->setVisible(presentation.needsSetup());
  button_->setAccessibleName(qt(presentation.actionCue.value_or(presentation.title)));
  button_->setVisible(presentation.needsSetup());
  button_->raise();
}

void SetupSignalCard::resizeEvent(QResizeEvent* event) {
  DashboardCard::resizeEvent(event);
  button_->setGeometry(rect());
}

}  // namespace lanternmoss
