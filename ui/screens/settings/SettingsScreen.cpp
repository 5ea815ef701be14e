#include "ui/screens/settings/SettingsScreen.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "model/RawValue.hpp"
#include "platform/CameraDeviceProbe.hpp"
#include "platform/qt/VideoDeviceWatch.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/screens/settings/SettingsForm.hpp"

namespace lanternmoss {

namespace {

QString viewText(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

const char* cardObjectName(SettingsCard card) {
  switch (card) {
    case SettingsCard::scoring:
      return "settingsScoringCard";
    case SettingsCard::sampling:
      return "settingsSamplingCard";
    case SettingsCard::cameraCapture:
      return "settingsCameraCard";
    case SettingsCard::automaticSessions:
      return "settingsLoginCard";
    case SettingsCard::notifications:
      return "settingsNotificationsCard";
    case SettingsCard::browserSetup:
      return "settingsBrowserCard";
    case SettingsCard::attentionChecks:
      return "settingsAttentionCard";
    case SettingsCard::telemetry:
      return "settingsTelemetryCard";
    case SettingsCard::technicalDetails:
      return "settingsTechnicalCard";
  }
  return "";
}

QString exportObjectName(ExportFileKind kind) {
  switch (kind) {
    case ExportFileKind::archiveJSON:
      return "exportArchive";
    case ExportFileKind::sessionsCSV:
      return "exportSessions";
    case ExportFileKind::timelineCSV:
      return "exportTimeline";
  }
  return {};
}

BorderedButton* makeButton(std::string_view title, bool prominent, const QString& objectName, QWidget* parent) {
  BorderedButton::Look look;
  look.prominent = prominent;
  auto* button = new BorderedButton(viewText(title), look, parent);
  button->setObjectName(objectName);
  button->setAccessibleName(button->text());
  return button;
}

ToggleSwitch* makeSwitch(std::string_view label, const QString& objectName) {
  auto* toggle = new ToggleSwitch;
  toggle->setObjectName(objectName);
  toggle->setAccessibleName(viewText(label));
  return toggle;
}

FitBox* buttonRow(const std::vector<QWidget*>& buttons, QWidget* parent) {
  auto* row = new FitBox(FitBox::rowElseColumn(SettingsCardTable::buttonSpacing, Qt::AlignVCenter,
                                               SettingsCardTable::buttonSpacing, Qt::AlignLeft),
                         parent);
  for (QWidget* button : buttons) row->addWidget(button);
  return row;
}

void setText(QLabel* label, const std::string& value) {
  const QString shown = qt(value);
  if (label->text() != shown) label->setText(shown);
}

void setButtonTitle(QAbstractButton* button, const std::string& title) {
  const QString shown = qt(title);
  if (button->text() == shown) return;
  button->setText(shown);
  button->setAccessibleName(shown);
  button->updateGeometry();
}

// A rounded panel of white at the given opacity: the browser status and export cards.
class TintedPanel : public QWidget {
 public:
  TintedPanel(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedSurface(painter, QRectF(rect()), radius_, QColor(255, 255, 255, 10));
  }

 private:
  double radius_;
};

// An export card as one plain button: a click anywhere on it exports.
class ExportCardButton : public QAbstractButton {
 public:
  ExportCardButton(const SettingsExportCard& card, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(exportObjectName(card.kind));
    setText(viewText(card.title));
    setAccessibleName(viewText(card.title));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* title = makeLabel(viewText(card.title), Typography::font(TextStyle::headline), NamedColor::primary, this);
    auto* description =
        makeLabel(viewText(card.description), Typography::font(TextStyle::footnote), NamedColor::secondary, this, true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QFont rowFont = Typography::font(TextStyle::subheadline, FontWeight::semibold);
    row->addWidget(makeLabel(viewText(SettingsCardTable::exportAction), rowFont, NamedColor::primary, this));
    row->addStretch(1);
    auto* symbol = new QLabel(this);
    const int side = QFontMetrics(rowFont).height();
    symbol->setPixmap(Symbols::pixmap(std::string(SettingsCardTable::exportSymbol), Palette::color(NamedColor::primary),
                                      side, devicePixelRatioF()));
    row->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(description);
    column->addStretch(1);
    column->addLayout(row);
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
  bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Its edge stands 3:1 from the card around it, so that it shows as something to press.
    paintRoundedSurface(painter, QRectF(rect()), 18, QColor(255, 255, 255, 10),
                        Palette::control(ControlPart::buttonBorder, Palette::appearance()));
  }
};

// A thin line across the card.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(NamedColor::primary, 0.12));
  }
};

// The scrolling column. Its height is the one its width needs: the adaptive grids' minimum (one
// column at the narrowest width) would otherwise leave a blank stretch below the last card.
class SettingsPage : public QWidget {
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// Holds one widget at its own width at the leading edge.
QWidget* leading(QWidget* content) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  content->setParent(holder);
  row->addWidget(content);
  row->addStretch(1);
  return holder;
}

template <class T>
int indexOf(const std::vector<SettingsChoice<T>>& choices, T value) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].value == value) return static_cast<int>(i);
  return -1;
}

// Each segment keyed by its value's raw value.
template <class T>
std::vector<SegmentedPicker::Segment> segmentsOf(const std::vector<SettingsChoice<T>>& choices) {
  std::vector<SegmentedPicker::Segment> segments;
  for (const SettingsChoice<T>& choice : choices)
    segments.push_back({viewText(rawValue(choice.value)), qt(choice.label)});
  return segments;
}

// A picker in a settings form that asks `choose` for the choice at the index clicked.
template <class T>
SegmentedPicker* settingsPicker(std::string_view label, const char* objectPrefix,
                                const std::vector<SettingsChoice<T>>& choices, std::function<void(int)> choose) {
  return new SegmentedPicker(viewText(label), objectPrefix, segmentsOf(choices), std::move(choose), nullptr,
                             SegmentedPicker::kFormControl);
}

const std::vector<SettingsChoice<CameraCaptureQuality>>& qualityChoices() {
  static const std::vector<SettingsChoice<CameraCaptureQuality>> choices{{CameraCaptureQuality::hd720p, "720p"},
                                                                         {CameraCaptureQuality::hd1080p, "1080p"}};
  return choices;
}

}  // namespace

SettingsScreen::SettingsScreen(const SessionView& view, SessionRequests& requests, QWidget* parent,
                               const std::filesystem::path& deviceFolder)
    : QWidget(parent), view_(view), requests_(requests) {
  setObjectName("screen.settings");
  scroll_ = makeScreenScrollArea(this, "settingsScroll");
  page_ = new SettingsPage(scroll_);
  page_->setObjectName("settingsPage");
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(SettingsCardTable::cardSpacing);

  buildScoringAndSampling();
  buildCamera();
  buildLogin();
  buildNotifications();
  buildBrowsers();
  buildAttention();
  buildTelemetry();
  buildTechnicalDetails();
  column->addStretch(1);
  setScreenPage(*scroll_, page_);

  const SessionView& c = view_;
  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(c.settings.scoringMode);
  observer_->observe(c.settings.samplingMode);
  observer_->observe(c.settings.cameraCaptureQuality);
  observer_->observe(c.settings.automaticSessionOnLoginEnabled);
  observer_->observe(c.settings.liveNotificationsEnabled);
  observer_->observe(c.settings.attentionSignalsEnabled);
  observer_->observe(c.settings.requiresAttentionForFocusByDefault);
  observer_->observe(c.settings.attentionCalibration);
  observer_->observe(c.settings.telemetryEnabled);
  observer_->observe(c.settings.telemetryConsentResolved);
  observer_->observe(c.settings.telemetryPreferenceSource);
  observer_->observe(c.notifications.notificationPermissionState);
  observer_->observe(c.notifications.notificationStatusFacts);
  observer_->observe(c.inputs.cameraPermissionState);
  observer_->observe(c.inputs.cameraStatusDetail);
  observer_->observe(c.inputs.liveCameraHealth);
  observer_->observe(c.inputs.liveCameraPersonPresent);
  observer_->observe(c.inputs.liveCameraPhoneVisible);
  observer_->observe(c.inputs.liveHeadPose);
  observer_->observe(c.inputs.liveDisplayAttention);
  observer_->observe(c.inputs.liveDisplayAttentionConfidence);
  observer_->observe(c.inputs.liveAttentionEvidence);
  observer_->observe(c.inputs.lastCameraSampleAt);
  observer_->observe(c.inputs.lastBrowserExtensionMessageAt);
  observer_->observe(c.inputs.liveBrowserName);
  observer_->observe(c.inputs.liveBrowserDomain);
  observer_->observe(c.live.currentSession);
  // A browser's connection ages out with the clock, which matters only once a message exists.
  clock_ = new CoordinatorObserver(
      [this] {
        if (view_.inputs.lastBrowserExtensionMessageAt.get()) refresh();
      },
      this);
  clock_->observe(c.live.now);
  devices_ = new VideoDeviceWatch([this] { probeCameraQualities(); }, deviceFolder, this);

  probeCameraQualities();
}

SettingsScreen::~SettingsScreen() {
  observer_->stopObserving();
  clock_->stopObserving();
}

DashboardCard* SettingsScreen::addCard(SettingsCard card) {
  const SettingsCardHeading& heading = SettingsCardTable::heading(card);
  auto* shown = new DashboardCard({viewText(heading.title), viewText(heading.subtitle), std::nullopt, 0}, page_);
  shown->setObjectName(cardObjectName(card));
  page_->layout()->addWidget(shown);
  cards_.push_back(shown);
  return shown;
}

DashboardCard* SettingsScreen::card(SettingsCard card) const {
  const auto index = static_cast<std::size_t>(card);
  return index < cards_.size() ? cards_[index] : nullptr;
}

void SettingsScreen::buildScoringAndSampling() {
  using Presentation = ScoringAndSamplingPresentation;
  auto* scoringForm = new SettingsForm(addCard(SettingsCard::scoring));
  scoringPicker_ =
      settingsPicker(Presentation::scoringLabel, "scoringMode", Presentation::scoringChoices(), [this](int index) {
        const auto& choices = Presentation::scoringChoices();
        requests_.setScoringMode(choices.at(static_cast<std::size_t>(index)).value);
        scoringPicker_->setSelected(indexOf(choices, view_.settings.scoringMode.get()));
      });
  scoringPicker_->setObjectName("scoringPicker");
  scoringForm->addControlRow(viewText(Presentation::scoringLabel), scoringPicker_,
                             SettingsForm::NarrowPlacement::below);
  scoringExplanation_ = scoringForm->addNote({});
  scoringExplanation_->setObjectName("scoringExplanation");
  card(SettingsCard::scoring)->contentLayout()->addWidget(scoringForm);

  auto* samplingForm = new SettingsForm(addCard(SettingsCard::sampling));
  samplingPicker_ =
      settingsPicker(Presentation::samplingLabel, "samplingMode", Presentation::samplingChoices(), [this](int index) {
        const auto& choices = Presentation::samplingChoices();
        requests_.setSamplingMode(choices.at(static_cast<std::size_t>(index)).value);
        samplingPicker_->setSelected(indexOf(choices, view_.settings.samplingMode.get()));
      });
  samplingPicker_->setObjectName("samplingPicker");
  samplingForm->addControlRow(viewText(Presentation::samplingLabel), samplingPicker_,
                              SettingsForm::NarrowPlacement::below);
  samplingForm->addNote(viewText(Presentation::samplingExplanation))->setObjectName("samplingExplanation");
  card(SettingsCard::sampling)->contentLayout()->addWidget(samplingForm);
}

void SettingsScreen::buildCamera() {
  using Presentation = CameraCapturePresentation;
  DashboardCard* shown = addCard(SettingsCard::cameraCapture);
  auto* form = new SettingsForm(shown);
  cameraAccess_ = form->addValueRow(viewText(Presentation::accessLabel));
  cameraAccess_->setObjectName("cameraAccessValue");
  cameraPrimary_ = makeButton("", true, "cameraPrimaryButton", nullptr);
  cameraRecheck_ = makeButton(Presentation::recheckTitle, false, "cameraRecheckButton", nullptr);
  cameraButtonsRow_ = form->addRow(buttonRow({cameraPrimary_, cameraRecheck_}, nullptr));
  cameraAccessExplanation_ = form->addNote({});
  cameraAccessExplanation_->setObjectName("cameraAccessExplanation");
  cameraPicker_ = settingsPicker(Presentation::qualityLabel, "cameraQuality", qualityChoices(), [this](int index) {
    requests_.setCameraCaptureQuality(qualityChoices().at(static_cast<std::size_t>(index)).value);
    cameraPicker_->setSelected(indexOf(qualityChoices(), view_.settings.cameraCaptureQuality.get()));
  });
  cameraPicker_->setObjectName("cameraQualityPicker");
  cameraPickerRow_ =
      form->addControlRow(viewText(Presentation::qualityLabel), cameraPicker_, SettingsForm::NarrowPlacement::below);
  cameraQualityValue_ = form->addValueRow(viewText(Presentation::qualityLabel));
  cameraQualityValue_->setObjectName("cameraQualityValue");
  cameraQualityText_ = form->addNote({});
  cameraQualityText_->setObjectName("cameraQualityText");
  cameraChangesApply_ = form->addNote(viewText(Presentation::changesApply));
  cameraChangesApply_->setObjectName("cameraChangesApply");
  shown->contentLayout()->addWidget(form);

  connect(cameraPrimary_, &QAbstractButton::clicked, this, [this] { requests_.requestCameraAccess(); });
  connect(cameraRecheck_, &QAbstractButton::clicked, this, [this] { requests_.refreshCameraCapture(); });
}

void SettingsScreen::buildLogin() {
  DashboardCard* shown = addCard(SettingsCard::automaticSessions);
  auto* form = new SettingsForm(shown);
  loginSwitch_ = makeSwitch(AutomaticSessionsPresentation::switchLabel, "loginSwitch");
  form->addControlRow(viewText(AutomaticSessionsPresentation::switchLabel), loginSwitch_);
  loginExplanation_ = form->addNote({});
  loginExplanation_->setObjectName("loginExplanation");
  shown->contentLayout()->addWidget(form);
  connect(loginSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
    requests_.setAutomaticSessionOnLoginEnabled(on);
    loginSwitch_->setChecked(view_.settings.automaticSessionOnLoginEnabled.get());
    // The entry's state is the desktop's: read again after every change.
    display(AutomaticSessionsPresentation::make(view_));
  });
}

void SettingsScreen::buildNotifications() {
  using Presentation = NotificationSettingsPresentation;
  DashboardCard* shown = addCard(SettingsCard::notifications);
  auto* form = new SettingsForm(shown);
  notificationSwitch_ = makeSwitch(Presentation::toggleLabel, "notificationSwitch");
  form->addControlRow(viewText(Presentation::toggleLabel), notificationSwitch_);
  notificationAccess_ = form->addValueRow(viewText(Presentation::accessLabel));
  notificationAccess_->setObjectName("notificationAccessValue");
  notificationDetail_ = form->addNote({});
  notificationDetail_->setObjectName("notificationDetail");
  auto* allow = makeButton(Presentation::allowTitle, true, "notificationAllowButton", nullptr);
  notificationAllow_ = allow;
  form->addRow(leading(allow));
  shown->contentLayout()->addWidget(form);
  connect(notificationSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
    requests_.setLiveNotificationsEnabled(on);
    notificationSwitch_->setChecked(view_.settings.liveNotificationsEnabled.get());
  });
  connect(allow, &QAbstractButton::clicked, this, [this] { requests_.requestNotificationAuthorizationLater(); });
}

void SettingsScreen::buildBrowsers() {
  using Presentation = NotificationSettingsPresentation;
  DashboardCard* shown = addCard(SettingsCard::browserSetup);
  QVBoxLayout* column = shown->contentLayout();
  column->setSpacing(SettingsCardTable::browserColumnSpacing);
  auto* holder = new QWidget(shown);
  holder->setObjectName("settingsBrowserGrid");
  auto* grid = new FlowGrid(SettingsCardTable::gridMinimumColumnWidth, SettingsCardTable::gridSpacing,
                            SettingsCardTable::gridSpacing, true, holder);
  for (const SetupBrowser browser : {SetupBrowser::safari, SetupBrowser::chrome}) {
    auto* panel = new TintedPanel(16, holder);
    panel->setObjectName(browser == SetupBrowser::safari ? "settingsBrowserSafari" : "settingsBrowserChrome");
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(6);
    lines->addWidget(makeLabel(qt(std::string(counterpart(browser).applicationName)),
                               Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary,
                               panel));
    BrowserPanel labels;
    labels.status =
        makeLabel({}, Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, panel, true);
    labels.status->setObjectName(panel->objectName() + "Status");
    labels.detail = makeLineLimitedLabel({}, Typography::font(TextStyle::caption), NamedColor::secondary, 3, panel);
    labels.detail->setObjectName(panel->objectName() + "Detail");
    lines->addWidget(labels.status);
    lines->addWidget(labels.detail);
    lines->addStretch(1);
    grid->addWidget(panel);
    browserPanels_.push_back(labels);
  }
  column->addWidget(holder);

  auto* open = makeButton(Presentation::openSetupTitle, true, "openBrowserSetupButton", nullptr);
  auto* chrome = makeButton("", false, "openChromeSetupButton", nullptr);
  chromeSetup_ = chrome;
  browserActions_ = buttonRow({open, chrome}, shown);
  browserActions_->setObjectName("settingsBrowserActions");
  column->addWidget(browserActions_);
  auto* footnote = makeLabel(viewText(Presentation::browserFootnote), Typography::font(TextStyle::footnote),
                             NamedColor::secondary, shown, true);
  footnote->setObjectName("browserFootnote");
  column->addWidget(footnote);
  connect(open, &QAbstractButton::clicked, this, [this] { openBrowserSetup(); });
  connect(chrome, &QAbstractButton::clicked, this, [this] { requests_.openChromeExtensionSetup(); });
}

void SettingsScreen::buildAttention() {
  using Presentation = AttentionChecksPresentation;
  DashboardCard* shown = addCard(SettingsCard::attentionChecks);
  auto* form = new SettingsForm(shown);
  attentionSwitch_ = makeSwitch(Presentation::enableLabel, "attentionSwitch");
  form->addControlRow(viewText(Presentation::enableLabel), attentionSwitch_);
  requireSwitch_ = makeSwitch(Presentation::requireLabel, "attentionRequireSwitch");
  form->addControlRow(viewText(Presentation::requireLabel), requireSwitch_);
  attentionHint_ = form->addNote(viewText(Presentation::hint));
  attentionHint_->setObjectName("attentionHint");
  attentionStatus_ = form->addValueRow(viewText(Presentation::statusLabel));
  attentionStatus_->setObjectName("attentionStatusValue");
  attentionBaseline_ = form->addValueRow(viewText(Presentation::baselineLabel));
  attentionBaseline_->setObjectName("attentionBaselineValue");
  setBaseline_ = makeButton(Presentation::setBaselineTitle, true, "setBaselineButton", nullptr);
  clearBaseline_ = makeButton(Presentation::clearBaselineTitle, false, "clearBaselineButton", nullptr);
  form->addRow(buttonRow({setBaseline_, clearBaseline_}, nullptr));

  auto* explanations = new QWidget;
  auto* lines = new QVBoxLayout(explanations);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(10);
  attentionDetail_ = makeLabel({}, Typography::font(TextStyle::footnote), NamedColor::secondary, explanations, true);
  attentionDetail_->setObjectName("attentionDetail");
  lines->addWidget(attentionDetail_);
  // The disclosure group: its header, and 6 points below it the line it discloses.
  auto* group = new QVBoxLayout;
  group->setSpacing(6);
  auto* disclosure = new QToolButton(explanations);
  disclosure->setObjectName("attentionTechnicalToggle");
  disclosure->setText(viewText(Presentation::technicalTitle));
  disclosure->setAccessibleName(disclosure->text());
  disclosure->setCheckable(true);
  disclosure->setAutoRaise(true);
  disclosure->setArrowType(Qt::RightArrow);
  disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  disclosure->setFont(Typography::font(TextStyle::subheadline));
  disclosure->setCursor(Qt::PointingHandCursor);
  group->addWidget(disclosure, 0, Qt::AlignLeft);
  attentionSignalDetail_ =
      makeLabel({}, Typography::font(TextStyle::footnote), NamedColor::secondary, explanations, true);
  attentionSignalDetail_->setObjectName("attentionSignalDetail");
  // Collapsed each time the card is built.
  attentionSignalDetail_->setVisible(false);
  group->addWidget(attentionSignalDetail_);
  lines->addLayout(group);
  form->addRow(explanations);
  shown->contentLayout()->addWidget(form);

  connect(disclosure, &QToolButton::toggled, this, [this, disclosure](bool expanded) {
    disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    attentionSignalDetail_->setVisible(expanded);
  });
  connect(attentionSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
    requests_.setAttentionSignalsEnabled(on);
    attentionSwitch_->setChecked(view_.settings.attentionSignalsEnabled.get());
  });
  connect(requireSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
    requests_.setRequiresAttentionForFocusByDefault(on);
    requireSwitch_->setChecked(view_.settings.requiresAttentionForFocusByDefault.get());
  });
  connect(setBaseline_, &QAbstractButton::clicked, this, [this] { requests_.saveAttentionReference(); });
  connect(clearBaseline_, &QAbstractButton::clicked, this, [this] { requests_.clearAttentionReference(); });
}

void SettingsScreen::buildTelemetry() {
  using Presentation = TelemetrySettingsPresentation;
  DashboardCard* shown = addCard(SettingsCard::telemetry);
  auto* form = new SettingsForm(shown);
  telemetrySwitch_ = makeSwitch(Presentation::toggleLabel, "telemetrySwitch");
  form->addControlRow(viewText(Presentation::toggleLabel), telemetrySwitch_);
  telemetryProviders_ = form->addValueRow(viewText(Presentation::providersLabel));
  telemetryProviders_->setObjectName("telemetryProvidersValue");
  telemetryDetail_ = form->addNote({});
  telemetryDetail_->setObjectName("telemetryDetail");
  auto* reset = makeButton(Presentation::resetTitle, false, "telemetryResetButton", nullptr);
  telemetryReset_ = reset;
  form->addRow(leading(reset));
  shown->contentLayout()->addWidget(form);
  connect(telemetrySwitch_, &QAbstractButton::clicked, this, [this](bool on) {
    requests_.setTelemetryEnabled(on);
    telemetrySwitch_->setChecked(view_.settings.telemetryEnabled.get());
  });
  connect(reset, &QAbstractButton::clicked, this, [this] { requests_.resetTelemetryIdentity(); });
}

void SettingsScreen::buildTechnicalDetails() {
  DashboardCard* shown = addCard(SettingsCard::technicalDetails);
  QVBoxLayout* column = shown->contentLayout();
  column->setSpacing(SettingsCardTable::technicalColumnSpacing);
  auto* intro = makeLabel(viewText(SettingsCardTable::exportIntro), Typography::font(TextStyle::footnote),
                          NamedColor::secondary, shown, true);
  intro->setObjectName("exportIntro");
  column->addWidget(intro);
  auto* holder = new QWidget(shown);
  holder->setObjectName("settingsExportGrid");
  auto* grid = new FlowGrid(SettingsCardTable::gridMinimumColumnWidth, SettingsCardTable::gridSpacing,
                            SettingsCardTable::gridSpacing, true, holder);
  for (const SettingsExportCard& exportCard : SettingsCardTable::exportCards()) {
    auto* button = new ExportCardButton(exportCard, holder);
    const ExportFileKind kind = exportCard.kind;
    connect(button, &QAbstractButton::clicked, this, [this, kind] { requests_.saveExportFile(kind); });
    grid->addWidget(button);
  }
  column->addWidget(holder);
  column->addWidget(new Divider(shown));

  auto* controls = new QWidget(shown);
  auto* lines = new QVBoxLayout(controls);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(10);
  auto* title =
      makeLabel(viewText(SettingsCardTable::localDataTitle),
                Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, controls);
  title->setObjectName("localDataTitle");
  auto* detail = makeLabel(viewText(SettingsCardTable::localDataDetail), Typography::font(TextStyle::footnote),
                           NamedColor::secondary, controls, true);
  detail->setObjectName("localDataDetail");
  BorderedButton::Look destructive;
  destructive.destructive = true;
  destructive.symbolName = std::string(SettingsCardTable::deleteSymbol);
  auto* remove = new BorderedButton(viewText(SettingsCardTable::deleteTitle), destructive, controls);
  remove->setObjectName("deleteLocalDataButton");
  remove->setAccessibleName(remove->text());
  lines->addWidget(title);
  lines->addWidget(detail);
  lines->addWidget(remove, 0, Qt::AlignLeft);
  column->addWidget(controls);
  connect(remove, &QAbstractButton::clicked, this, [this] { setConfirmingLocalDataReset(true); });
}

void SettingsScreen::setConfirmingLocalDataReset(bool confirming) {
  if (confirming == confirmingLocalDataReset_) return;
  confirmingLocalDataReset_ = confirming;
  Q_EMIT localDataResetConfirmationChanged(confirming);
}

void SettingsScreen::openBrowserSetup() {
  const std::string surface(NotificationSettingsPresentation::surfaceID);
  if (view_.interface.showsSessionStartPrompt.get()) {
    // The shell opens browser setup once the prompt has gone, never on top of it.
    requests_.deferBrowserSetupUntilSessionStartDismissed(surface);
    requests_.dismissSessionStartPrompt();
    return;
  }
  requests_.presentBrowserSetupOnboarding(surface);
}

void SettingsScreen::probeCameraQualities() {
  const CameraDeviceProbe* probe = view_.cameraProbe();
  supportedQualities_ = probe ? probe->supportedQualities() : std::vector<CameraCaptureQuality>{};
  probedPermission_ = view_.inputs.cameraPermissionState.get();
  hiddenSinceProbe_ = false;
  ++cameraProbes_;
  refresh();
}

void SettingsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shown again (the window came back): the camera may have changed meanwhile.
  if (hiddenSinceProbe_) probeCameraQualities();
}

void SettingsScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  hiddenSinceProbe_ = true;
}

void SettingsScreen::refresh() {
  // A new permission often means a camera came or went.
  if (probedPermission_ != view_.inputs.cameraPermissionState.get()) {
    probeCameraQualities();
    return;
  }
  display(ScoringAndSamplingPresentation::make(view_));
  display(CameraCapturePresentation::make(view_, supportedQualities_));
  display(AutomaticSessionsPresentation::make(view_));
  display(NotificationSettingsPresentation::make(view_));
  display(AttentionChecksPresentation::make(view_));
  display(TelemetrySettingsPresentation::make(view_));
}

void SettingsScreen::display(const ScoringAndSamplingPresentation& next) {
  if (scoring_ == next) return;
  scoringPicker_->setSelected(indexOf(ScoringAndSamplingPresentation::scoringChoices(), next.scoringMode));
  setText(scoringExplanation_, next.scoringExplanation);
  samplingPicker_->setSelected(indexOf(ScoringAndSamplingPresentation::samplingChoices(), next.samplingMode));
  scoring_ = next;
}

void SettingsScreen::display(const CameraCapturePresentation& next) {
  if (camera_ == next) return;
  setText(cameraAccess_, next.accessValue);
  cameraButtonsRow_->setVisible(next.showsAccessBlock);
  cameraAccessExplanation_->parentWidget()->setVisible(next.showsAccessBlock);
  setButtonTitle(cameraPrimary_, next.primaryButtonTitle);
  cameraRecheck_->setVisible(next.showsRecheckButton);
  setText(cameraAccessExplanation_, next.accessExplanation);
  cameraPickerRow_->setVisible(next.showsQualityPicker());
  cameraQualityValue_->parentWidget()->setVisible(!next.showsQualityPicker());
  cameraPicker_->setSelected(indexOf(qualityChoices(), next.quality));
  setText(cameraQualityValue_, next.qualityValue);
  setText(cameraQualityText_, next.qualityText);
  cameraChangesApply_->parentWidget()->setVisible(next.showsChangesApply);
  camera_ = next;
}

void SettingsScreen::display(const AutomaticSessionsPresentation& next) {
  if (login_ == next) return;
  loginSwitch_->setChecked(next.switchOn);
  setText(loginExplanation_, next.explanation);
  login_ = next;
}

void SettingsScreen::display(const NotificationSettingsPresentation& next) {
  if (notifications_ == next) return;
  notificationSwitch_->setChecked(next.toggleOn);
  setText(notificationAccess_, next.systemAccess);
  setText(notificationDetail_, next.detail);
  notificationAllow_->parentWidget()->parentWidget()->setVisible(next.showsAllowButton);
  for (std::size_t i = 0; i < browserPanels_.size() && i < next.browsers.size(); ++i) {
    setText(browserPanels_[i].status, next.browsers[i].subtitle);
    setText(browserPanels_[i].detail, next.browsers[i].detail);
  }
  setButtonTitle(chromeSetup_, next.chromeSetupTitle);
  notifications_ = next;
}

void SettingsScreen::display(const AttentionChecksPresentation& next) {
  if (attention_ == next) return;
  attentionSwitch_->setChecked(next.checksOn);
  requireSwitch_->setChecked(next.requiresAttention);
  requireSwitch_->setEnabled(next.requireEnabled);
  attentionHint_->parentWidget()->setVisible(next.showsHint);
  setText(attentionStatus_, next.status);
  setText(attentionBaseline_, next.baseline);
  setBaseline_->setEnabled(next.setBaselineEnabled);
  clearBaseline_->setEnabled(next.clearBaselineEnabled);
  setText(attentionDetail_, next.detail);
  setText(attentionSignalDetail_, next.signalDetail);
  attention_ = next;
}

void SettingsScreen::display(const TelemetrySettingsPresentation& next) {
  if (telemetry_ == next) return;
  telemetrySwitch_->setChecked(next.toggleOn);
  telemetrySwitch_->setEnabled(next.available);
  telemetryReset_->setEnabled(next.available);
  setText(telemetryProviders_, next.providers);
  setText(telemetryDetail_, next.detail);
  telemetry_ = next;
}

}  // namespace lanternmoss
