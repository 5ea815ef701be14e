#include "ui/screens/privacy/PrivacyScreen.hpp"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

BorderedButton* button(std::string_view title, bool prominent, const QString& objectName, QWidget* parent) {
  BorderedButton::Look look;
  look.prominent = prominent;
  auto* made = new BorderedButton(qt(title), look, parent);
  made->setObjectName(objectName);
  made->setAccessibleName(made->text());
  return made;
}

FitBox* actionRow(QWidget* parent) {
  return new FitBox(FitBox::rowElseColumn(10, Qt::AlignVCenter, 10, Qt::AlignLeft), parent);
}

void openAddress(const std::optional<std::string>& address) {
  if (address) QDesktopServices::openUrl(QUrl(QString::fromStdString(*address)));
}

}  // namespace

PrivacyScreen::PrivacyScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                             QWidget* parent)
    : QWidget(parent),
      view_(std::move(view)),
      requests_(std::move(requests)),
      presentation_(PrivacyPresentation::make(*view_)) {
  setObjectName("screen.privacy");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = makeScreenScrollArea("privacyScroll", Qt::ScrollBarAsNeeded, this);
  outer->addWidget(scroll_);

  auto* page = new QWidget(scroll_);
  page->setObjectName("privacyPage");
  page->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionSpacing);
  column->addWidget(buildTrustModel(page));
  column->addWidget(buildStatusGrid(page));
  column->addWidget(buildBrowserSetup(page));
  accessibilityCard_ = buildAccessibilitySetup(page);
  column->addWidget(accessibilityCard_);
  cameraCard_ = buildCameraSetup(page);
  column->addWidget(cameraCard_);
  column->addWidget(textCard(PrivacyPresentation::guarantees(), "privacyGuarantees", 10, page));
  policyCard_ = buildPolicy(page);
  column->addWidget(policyCard_);
  column->addStretch(1);
  setScreenPage(*scroll_, page);

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  const SessionView& c = *view_;
  observer_->observe(c.inputs.accessibilityPermissionGranted);
  observer_->observe(c.inputs.cameraPermissionState);
  observer_->observe(c.inputs.cameraStatusDetail);
  observer_->observe(c.inputs.isCameraCapturing);
  observer_->observe(c.inputs.liveCameraHealth);
  observer_->observe(c.inputs.lastCameraSampleAt);
  observer_->observe(c.inputs.lastBrowserExtensionMessageAt);
  observer_->observe(c.inputs.liveBrowserName);
  observer_->observe(c.inputs.liveBrowserDomain);
  observer_->observe(c.inputs.liveFrontmostAppName);
  observer_->observe(c.notifications.notificationPermissionState);
  observer_->observe(c.notifications.notificationStatusFacts);
  observer_->observe(c.settings.liveNotificationsEnabled);
  observer_->observe(c.settings.telemetryEnabled);
  observer_->observe(c.settings.attentionSignalsEnabled);
  observer_->observe(c.settings.attentionCalibration);
  observer_->observe(c.live.currentSession);
  // Whether a browser counts as connected ages with the clock, which matters only once a
  // message exists; the status lookups read the desktop, so the clock alone does not redraw
  // without one.
  clock_ = new CoordinatorObserver(
      [this] {
        if (view_->inputs.lastBrowserExtensionMessageAt.get()) refresh();
      },
      this);
  clock_->observe(c.live.now);
  refresh();
}

PrivacyScreen::~PrivacyScreen() {
  observer_->stopObserving();
  clock_->stopObserving();
}

DashboardCard* PrivacyScreen::textCard(const PrivacyTextCard& texts, const QString& objectName, int spacing,
                                       QWidget* parent) {
  auto* card = new DashboardCard(
      {QString::fromStdString(texts.title), QString::fromStdString(texts.subtitle), std::nullopt, 0}, parent);
  card->setObjectName(objectName);
  card->contentLayout()->setSpacing(spacing);
  for (const std::string& line : texts.lines)
    card->contentLayout()->addWidget(
        makeLabel(QString::fromStdString(line), Typography::font(TextStyle::body), NamedColor::secondary, card, true));
  return card;
}

DashboardCard* PrivacyScreen::buildTrustModel(QWidget* parent) {
  DashboardCard* card = textCard(PrivacyPresentation::trustModel(), "privacyTrustModel", 12, parent);
  FitBox* row = actionRow(card);
  auto* exportButton = button(PrivacyPresentation::exportTitle, true, "privacyExportArchive", row);
  connect(exportButton, &QAbstractButton::clicked, this,
          [this] { requests_->saveExportFile(ExportFileKind::archiveJSON); });
  row->addWidget(exportButton);
  trustPolicyLink_ = button(PrivacyPresentation::openPolicyTitle, false, "privacyTrustPolicyLink", row);
  connect(trustPolicyLink_, &QAbstractButton::clicked, this, [this] { openAddress(presentation_.privacyPolicyURL); });
  row->addWidget(trustPolicyLink_);
  card->contentLayout()->addWidget(row);
  return card;
}

QWidget* PrivacyScreen::buildStatusGrid(QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName("privacyStatusGrid");
  grid_ = new FlowGrid(PrivacyPresentation::statusColumnMinimumWidth, PrivacyPresentation::statusGridSpacing,
                       PrivacyPresentation::statusGridSpacing, true, holder);
  for (const PrivacyStatusCardPresentation& presented : presentation_.cards) {
    auto* card =
        new PermissionStatusCard(QString::fromStdString(presented.title), QString::fromStdString(presented.status),
                                 QString::fromStdString(presented.detail), presented.symbol, holder);
    card->setObjectName("privacyStatus." + QString::fromStdString(presented.title));
    card->setAccessibleName(QString::fromStdString(presented.title));
    grid_->addWidget(card);
    cards_.push_back(card);
  }
  return holder;
}

DashboardCard* PrivacyScreen::buildBrowserSetup(QWidget* parent) {
  DashboardCard* card = textCard(PrivacyPresentation::browserSetup(), "privacyBrowserSetup", 12, parent);
  FitBox* row = actionRow(card);
  auto* open = button(PrivacyPresentation::openBrowserSetupTitle, true, "privacyOpenBrowserSetup", row);
  connect(open, &QAbstractButton::clicked, this, [this] { openBrowserSetup(); });
  row->addWidget(open);
  chromeButton_ = button(presentation_.chromeButtonTitle, false, "privacyOpenChrome", row);
  connect(chromeButton_, &QAbstractButton::clicked, this, [this] { requests_->openChromeExtensionSetup(); });
  row->addWidget(chromeButton_);
  card->contentLayout()->addWidget(row);
  return card;
}

DashboardCard* PrivacyScreen::buildAccessibilitySetup(QWidget* parent) {
  // What it says follows the desktop (refresh()): on GNOME Shell, the extension's next step.
  auto* card = new DashboardCard({QString(), QString(), std::nullopt, 0}, parent);
  card->setObjectName("privacyAccessibilitySetup");
  card->contentLayout()->setSpacing(12);
  accessibilitySentence_ = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, card, true);
  card->contentLayout()->addWidget(accessibilitySentence_);
  accessibilityButton_ = button("", true, "privacyOpenAccessibility", card);
  connect(accessibilityButton_, &QAbstractButton::clicked, this, [this] { requestAccessibilityTrust(); });
  card->contentLayout()->addWidget(accessibilityButton_, 0, Qt::AlignLeft);
  return card;
}

DashboardCard* PrivacyScreen::buildCameraSetup(QWidget* parent) {
  DashboardCard* card = textCard(PrivacyPresentation::cameraSetupCard(), "privacyCameraSetup", 12, parent);
  cameraSentence_ = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, card, true);
  cameraSentence_->setObjectName("privacyCameraSentence");
  card->contentLayout()->addWidget(cameraSentence_);
  FitBox* row = actionRow(card);
  cameraPrimary_ = button("", true, "privacyCameraPrimary", row);
  connect(cameraPrimary_, &QAbstractButton::clicked, this, [this] { requests_->requestCameraAccess(); });
  row->addWidget(cameraPrimary_);
  cameraCheckAgain_ = button(PrivacyPresentation::checkCameraAgainTitle, false, "privacyCameraCheckAgain", row);
  connect(cameraCheckAgain_, &QAbstractButton::clicked, this, [this] { requests_->refreshCameraCapture(); });
  row->addWidget(cameraCheckAgain_);
  card->contentLayout()->addWidget(row);
  return card;
}

DashboardCard* PrivacyScreen::buildPolicy(QWidget* parent) {
  DashboardCard* card = textCard(PrivacyPresentation::policy(), "privacyPolicy", 12, parent);
  auto* open = button(PrivacyPresentation::openPolicyTitle, true, "privacyPolicyLink", card);
  connect(open, &QAbstractButton::clicked, this, [this] { openAddress(presentation_.privacyPolicyURL); });
  card->contentLayout()->addWidget(open, 0, Qt::AlignLeft);
  return card;
}

void PrivacyScreen::refresh() {
  PrivacyPresentation next = PrivacyPresentation::make(*view_);
  if (shown_ && next == presentation_) return;
  for (std::size_t i = 0; i < cards_.size() && i < next.cards.size(); ++i) {
    const PrivacyStatusCardPresentation& card = next.cards[i];
    if (shown_ && card == presentation_.cards[i]) continue;
    cards_[i]->status().setContent(QString::fromStdString(card.status), card.symbol,
                                   Palette::color(NamedColor::primary));
    cards_[i]->detail().setText(QString::fromStdString(card.detail));
  }
  accessibilityCard_->setVisible(next.showsAccessibilitySetup);
  if (next.showsAccessibilitySetup && (!shown_ || next.accessibilitySetupCard != presentation_.accessibilitySetupCard ||
                                       next.accessibilitySetupButton != presentation_.accessibilitySetupButton)) {
    const PrivacyTextCard& texts = next.accessibilitySetupCard;
    accessibilityCard_->setOptions(
        {QString::fromStdString(texts.title), QString::fromStdString(texts.subtitle), std::nullopt, 0});
    accessibilitySentence_->setText(QString::fromStdString(texts.lines.empty() ? std::string() : texts.lines.front()));
    accessibilityButton_->setText(QString::fromStdString(next.accessibilitySetupButton));
    accessibilityButton_->setAccessibleName(accessibilityButton_->text());
    accessibilityButton_->updateGeometry();
  }
  cameraCard_->setVisible(next.cameraSetup.has_value());
  if (next.cameraSetup) {
    cameraSentence_->setText(QString::fromStdString(next.cameraSetup->sentence));
    cameraPrimary_->setText(QString::fromStdString(next.cameraSetup->primaryTitle));
    cameraPrimary_->setAccessibleName(cameraPrimary_->text());
    cameraPrimary_->updateGeometry();
    cameraCheckAgain_->setVisible(next.cameraSetup->showsCheckAgain);
  }
  if (next.chromeButtonTitle != presentation_.chromeButtonTitle || !shown_) {
    chromeButton_->setText(QString::fromStdString(next.chromeButtonTitle));
    chromeButton_->setAccessibleName(chromeButton_->text());
    chromeButton_->updateGeometry();
  }
  trustPolicyLink_->setVisible(next.privacyPolicyURL.has_value());
  policyCard_->setVisible(next.privacyPolicyURL.has_value());
  presentation_ = std::move(next);
  shown_ = true;
}

void PrivacyScreen::openBrowserSetup() {
  const std::string surface(PrivacyPresentation::browserSetupSurfaceID);
  if (view_->interface.showsSessionStartPrompt.get()) {
    // The shell opens the setup once the prompt has gone.
    requests_->deferBrowserSetupUntilSessionStartDismissed(surface);
    requests_->dismissSessionStartPrompt();
    return;
  }
  requests_->presentBrowserSetupOnboarding(surface);
}

void PrivacyScreen::requestAccessibilityTrust() {
  // X11 has no trust to grant and no prompt to raise: the trust shown is whether the desktop
  // reports the active window, which is read again here, with what the desktop asks of the user.
  requests_->refreshAccessibilityPermission();
  refresh();
}

}  // namespace lanternmoss
