#include "ui/screens/browser_setup/BrowserSetupScreen.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/InsightBanner.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

BorderedButton::Look prominentLook() {
  BorderedButton::Look look;
  look.prominent = true;
  return look;
}

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

QString objectNameOf(SetupBrowser browser) {
  return browser == SetupBrowser::safari ? "browserSetupSafari" : "browserSetupChrome";
}

}  // namespace

BrowserSetupScreen::BrowserSetupScreen(const SessionView& view, SessionRequests& requests, QWidget* parent)
    : ModalSheet({kMinimumWidth, kMinimumHeight}, parent),
      view_(view),
      requests_(requests),
      presentation_(BrowserSetupPresentation::make(view, requests)) {
  setObjectName("browserSetupSheet");
  setAccessibleName(text(BrowserSetupPresentation::bannerTitle));
  buildCloseRow();
  banner_ = new InsightBanner(
      text(BrowserSetupPresentation::bannerTitle), QString::fromStdString(presentation_.bannerDetail),
      NamedColor::accent, std::string(BrowserSetupPresentation::bannerSymbol), std::nullopt, [] {}, this);
  banner_->setObjectName("browserSetupBanner");
  contentLayout()->addWidget(banner_);
  buildBrowserCards();
  buildExplanations();
  buildFooter();

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(view_.inputs.lastBrowserExtensionMessageAt);
  observer_->observe(view_.inputs.liveBrowserName);
  observer_->observe(view_.inputs.liveBrowserDomain);
  observer_->observe(view_.interface.experimentCopyRefreshToken);
  // A connection ages out with the clock, which matters only once a message exists; the
  // status lookups read the desktop, so the clock alone does not redraw without one.
  clock_ = new CoordinatorObserver(
      [this] {
        if (view_.inputs.lastBrowserExtensionMessageAt.get()) refresh();
      },
      this);
  clock_->observe(view_.live.now);
}

BrowserSetupScreen::~BrowserSetupScreen() {
  observer_->stopObserving();
  clock_->stopObserving();
}

void BrowserSetupScreen::buildCloseRow() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* close = new QToolButton(this);
  close->setObjectName("browserSetupClose");
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFocusPolicy(Qt::TabFocus);
  close->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
  const int side = static_cast<int>(Typography::pixelSize(TextStyle::title2));
  close->setIcon(
      Symbols::icon(std::string(BrowserSetupPresentation::closeSymbol), Palette::color(NamedColor::secondary), side));
  close->setIconSize({side, side});
  close->setToolTip(text(BrowserSetupPresentation::closeTitle));
  close->setAccessibleName(text(BrowserSetupPresentation::closeTitle));
  connect(close, &QAbstractButton::clicked, this,
          [this] { dismissBrowserSetup(BrowserSetupPresentation::closeAction); });
  row->addWidget(close, 0, Qt::AlignVCenter);
  contentLayout()->addLayout(row);
}

void BrowserSetupScreen::buildBrowserCards() {
  auto* holder = new QWidget(this);
  holder->setObjectName("browserSetupGrid");
  grid_ = new FlowGrid(BrowserSetupPresentation::minimumColumnWidth, BrowserSetupPresentation::gridSpacing,
                       BrowserSetupPresentation::gridSpacing, true, holder);
  for (const BrowserSetupCardPresentation& presented : presentation_.cards) {
    BrowserCard shown;
    shown.card = new DashboardCard(
        {QString::fromStdString(presented.title), QString::fromStdString(presented.subtitle), std::nullopt, 0}, holder);
    shown.card->setObjectName(objectNameOf(presented.browser));
    QVBoxLayout* column = shown.card->contentLayout();
    column->setSpacing(16);
    shown.detail = makeLabel(QString::fromStdString(presented.detail), Typography::font(TextStyle::subheadline),
                             NamedColor::secondary, shown.card, true);
    shown.detail->setObjectName(objectNameOf(presented.browser) + "Detail");
    column->addWidget(shown.detail);
    // A browser this computer cannot have (Safari) gets neither a setup button nor instructions.
    if (!presented.buttonTitle.empty()) {
      auto* button = new BorderedButton(QString::fromStdString(presented.buttonTitle), prominentLook(), shown.card);
      button->setObjectName(objectNameOf(presented.browser) + "Setup");
      button->setAccessibleName(QString::fromStdString(presented.buttonTitle));
      button->setEnabled(presented.buttonEnabled);
      connect(button, &QAbstractButton::clicked, this, [this] { requests_.openChromeExtensionSetup(); });
      shown.button = button;
      column->addWidget(button, 0, Qt::AlignLeft);
    }
    if (!presented.instructions.empty()) {
      auto* instructions = makeLabel(QString::fromStdString(presented.instructions),
                                     Typography::font(TextStyle::footnote), NamedColor::secondary, shown.card, true);
      instructions->setObjectName(objectNameOf(presented.browser) + "Instructions");
      column->addWidget(instructions);
    }
    // Given the taller card's height, the content stays at the top.
    column->addStretch(1);
    grid_->addWidget(shown.card);
    cards_.push_back(shown);
  }
  contentLayout()->addWidget(holder);
}

void BrowserSetupScreen::buildExplanations() {
  int index = 0;
  for (const BrowserSetupExplanation& explanation : BrowserSetupPresentation::explanations()) {
    auto* card = new DashboardCard(
        {QString::fromStdString(explanation.title), QString::fromStdString(explanation.subtitle), std::nullopt, 0},
        this);
    card->setObjectName(QString("browserSetupExplanation%1").arg(index++));
    card->contentLayout()->setSpacing(10);
    for (const std::string& line : explanation.lines)
      card->contentLayout()->addWidget(makeLabel(QString::fromStdString(line), Typography::font(TextStyle::body),
                                                 NamedColor::secondary, card, true));
    contentLayout()->addWidget(card);
  }
}

void BrowserSetupScreen::buildFooter() {
  QHBoxLayout* row = footer()->contentLayout();
  auto* later = new BorderedButton(text(BrowserSetupPresentation::laterTitle), BorderedButton::Look{}, footer());
  later->setObjectName("browserSetupLater");
  later->setAccessibleName(later->text());
  auto* done = new BorderedButton(text(BrowserSetupPresentation::doneTitle), prominentLook(), footer());
  done->setObjectName("browserSetupDone");
  done->setAccessibleName(done->text());
  row->addWidget(later);
  row->addWidget(done);
  row->addStretch(1);
  footer()->setCancelButton(later);
  footer()->setConfirmButton(done);
  connect(later, &QAbstractButton::clicked, this,
          [this] { dismissBrowserSetup(BrowserSetupPresentation::laterAction); });
  connect(done, &QAbstractButton::clicked, this, [this] { requests_.completeBrowserOnboarding(); });
}

DashboardCard* BrowserSetupScreen::browserCard(SetupBrowser browser) const {
  for (std::size_t i = 0; i < cards_.size() && i < presentation_.cards.size(); ++i)
    if (presentation_.cards[i].browser == browser) return cards_[i].card;
  return nullptr;
}

void BrowserSetupScreen::dismissBrowserSetup(std::string_view action) {
  BrowserSetupPresentation::dismiss(requests_, action);
}

void BrowserSetupScreen::refresh() {
  const BrowserSetupPresentation next = BrowserSetupPresentation::make(view_, requests_);
  if (next.bannerDetail != presentation_.bannerDetail)
    banner_->detailLabel()->setText(QString::fromStdString(next.bannerDetail));
  for (std::size_t i = 0; i < cards_.size() && i < next.cards.size(); ++i) {
    const BrowserSetupCardPresentation& card = next.cards[i];
    const BrowserSetupCardPresentation& was = presentation_.cards[i];
    BrowserCard& shown = cards_[i];
    if (card.subtitle != was.subtitle && shown.card->subtitleLabel())
      shown.card->subtitleLabel()->setText(QString::fromStdString(card.subtitle));
    if (card.detail != was.detail) shown.detail->setText(QString::fromStdString(card.detail));
    if (!shown.button) continue;
    if (card.buttonTitle != was.buttonTitle) {
      shown.button->setText(QString::fromStdString(card.buttonTitle));
      shown.button->setAccessibleName(shown.button->text());
    }
    if (card.buttonEnabled != was.buttonEnabled) shown.button->setEnabled(card.buttonEnabled);
  }
  presentation_ = next;
}

}  // namespace lanternmoss
