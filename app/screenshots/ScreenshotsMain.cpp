// lanternmoss-screenshots <folder>: draws the shell's windows and states, light and dark, into
// PNG files: the launch view starting and failed, the launch panel in both states, the main
// window on every destination (and with the warning strip) and under the first-open
// onboarding, the live panel and the toolbar in each session state, the home screen in each
// moment of a session at the default and the minimum window size, the session-start prompt in
// each mode and each mode's explainer, the browser setup sheet by its connection, the menu-bar
// label and tray icon in every tint, and the session history views of a generated session. The
// main window runs a real coordinator on a profile of its own in a temporary folder. Runs on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>

#include "app/LanternmossApp.hpp"
#include "app/LaunchStatusView.hpp"
#include "app/MainWindow.hpp"
#include "app/MenuBarLaunchPanel.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/RootSplitView.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/EventLogList.hpp"
#include "ui/kit/MenuBarStatusLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/StateTimelineView.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/browser_setup/BrowserSetupScreen.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/StartSessionCard.hpp"
#include "ui/screens/onboarding/FirstOpenOnboardingSheet.hpp"
#include "ui/screens/privacy/PrivacyScreen.hpp"
#include "ui/screens/rules/RuleEditorCard.hpp"
#include "ui/screens/rules/RuleListCard.hpp"
#include "ui/screens/rules/RulesScreen.hpp"
#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"

namespace lanternmoss {
namespace {

QString folder;

void save(QWidget& widget, const std::string& name) {
  widget.ensurePolished();
  if (widget.layout()) widget.layout()->activate();
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  if (!widget.grab().save(path, "PNG")) std::cerr << "could not write " << path.toStdString() << "\n";
}

const char* schemeName(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Lets a moment's short animations (the home hero's tint flash) run out.
void settleFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

void launchStates(Appearance appearance) {
  const std::string scheme = schemeName(appearance);
  const ShellFacts starting{};
  ShellFacts failed;
  failed.launchError = "unable to open database file: " + std::string(getenv("HOME") ? getenv("HOME") : "~") +
                       "/.local/share/Lanternmoss/Lanternmoss.sqlite";
  for (const auto& [name, facts] : {std::pair{"starting", starting}, std::pair{"failed", failed}}) {
    LaunchStatusView view([] {});
    view.setPresentation(LaunchStatusPresentation::make(facts));
    view.resize(1180, 760);
    view.show();
    settle();
    save(view, std::string("launch-") + name + "-" + scheme);

    QWidget frame;
    frame.setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new MenuBarLaunchPanel([] {}, &frame);
    panel->setPresentation(MenuBarLaunchPanelPresentation::make(facts));
    layout->addWidget(panel);
    frame.show();
    frame.adjustSize();
    settle();
    save(frame, std::string("panel-launch-") + name + "-" + scheme);
  }
}

// The live session states the panel and the toolbar show, written into the coordinator's
// observed values as a session of 25 minutes would leave them.
struct SessionPicture {
  const char* name;
  std::optional<SessionStatus> status;
  std::optional<std::string> pauseReason;
  std::optional<SessionState> state;
  std::string reason;
  std::string bundleID;
  std::string appName;
  std::optional<std::string> domain;
  std::optional<std::string> pageTitle;
};

// Writes the picture's session, segment and frontmost window into the coordinator.
void showPicture(SessionCoordinator& c, const SessionPicture& picture) {
  const Date now = c.live.now.get();
  std::optional<FocusSessionRecord> session;
  std::vector<StateSegmentRecord> segments;
  if (picture.status) {
    FocusSessionRecord record;
    record.id = "3D1B7C52-0A8E-4F1C-9B77-5E2F4A6C8D90";
    record.goalText = "Chapter 4 essay draft";
    record.startedAt = now - (25 * 60 + 14);
    record.createdAt = record.startedAt;
    record.updatedAt = now - 5;
    record.status = *picture.status;
    record.lastPauseReason = picture.pauseReason;
    record.sessionMode = FocusSessionMode::mixedStudy;
    record.cameraTrackingEnabled = true;
    session = record;
    StateSegmentRecord segment;
    segment.id = 1;
    segment.sessionID = record.id;
    segment.state = *picture.state;
    segment.startedAt = record.startedAt;
    segment.endedAt = now - 5;
    segment.reason = picture.reason;
    segments.push_back(segment);
  }
  c.inputs.liveFrontmostAppBundleID.set(picture.bundleID);
  c.inputs.liveFrontmostAppName.set(picture.appName);
  c.inputs.liveFrontmostWindowTitle.set(std::string("essay.md"));
  c.inputs.liveBrowserDomain.set(picture.domain);
  c.inputs.liveBrowserPageTitle.set(picture.pageTitle);
  c.live.currentSession.set(session);
  c.live.currentSegments.set(segments);
}

const std::vector<SessionPicture>& sessionPictures() {
  static const std::vector<SessionPicture> pictures{
      {"idle", std::nullopt, std::nullopt, std::nullopt, "", "com.microsoft.VSCode", "Visual Studio Code", {}, {}},
      {"running-focused",
       SessionStatus::running,
       std::nullopt,
       SessionState::focused,
       "productive_match",
       "com.microsoft.VSCode",
       "Visual Studio Code",
       {},
       {}},
      {"running-distracted", SessionStatus::running, std::nullopt, SessionState::digitalDistraction,
       "distracting_domain", "com.google.Chrome", "Google Chrome", std::string("youtube.com"),
       std::string("Ten hours of rain sounds for studying and sleeping - YouTube")},
      {"paused-manual",
       SessionStatus::paused,
       std::string("manual"),
       SessionState::focused,
       "productive_match",
       "com.microsoft.VSCode",
       "Visual Studio Code",
       {},
       {}},
      {"paused-person-missing",
       SessionStatus::paused,
       std::string("auto_pause_person_missing"),
       SessionState::away,
       "auto_pause_person_missing",
       "com.microsoft.VSCode",
       "Visual Studio Code",
       {},
       {}},
  };
  return pictures;
}

void sessionStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  const std::vector<SessionPicture>& pictures = sessionPictures();
  c.interface.selectedDestination.set(AppDestination::sessions);
  for (const SessionPicture& picture : pictures) {
    showPicture(c, picture);
    settle();

    QWidget frame;
    frame.setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new MenuBarPanel(c.shared_from_this(), {}, &frame));
    frame.show();
    settle();
    save(frame, std::string("panel-") + picture.name + "-" + scheme);
    if (RootSplitView* root = app.mainWindow().rootView()) {
      ToolbarStatusSummary* toolbar = root->toolbarStatus();
      settle();
      save(*toolbar, std::string("toolbar-") + picture.name + "-" + scheme);
      if (std::string(picture.name) == "running-distracted") save(app.mainWindow(), "main-sessions-running-" + scheme);
    }
  }
  c.live.currentSession.set(std::nullopt);
  c.live.currentSegments.set({});
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

// The home screen in each moment of a session, at the window's default and its minimum size.
void homeStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  std::vector<SessionPicture> pictures = sessionPictures();
  pictures.push_back({"paused-sleep",
                      SessionStatus::paused,
                      std::string("sleep"),
                      SessionState::focused,
                      "productive_match",
                      "com.microsoft.VSCode",
                      "Visual Studio Code",
                      {},
                      {}});
  c.interface.selectedDestination.set(AppDestination::home);
  const QSize defaultSize = app.mainWindow().size();
  const auto saveBoth = [&](const std::string& name) {
    settleFor(800);
    save(app.mainWindow(), "home-" + name + "-" + scheme);
    app.mainWindow().resize(MainWindow::kMinimumSize);
    settle();
    save(app.mainWindow(), "home-" + name + "-minimum-" + scheme);
    app.mainWindow().resize(defaultSize);
    settle();
  };
  for (const SessionPicture& picture : pictures) {
    showPicture(c, picture);
    saveBoth(picture.name);
  }
  // The start card with a mode picked and a goal chosen, then that mode's explainer over it.
  showPicture(c, pictures[0]);
  settle();
  if (RootSplitView* root = app.mainWindow().rootView()) {
    if (auto* home = qobject_cast<HomeScreen*>(root->currentScreen())) {
      if (StartSessionCard* card = home->hero()->startCard()) {
        card->showStartModeExplainer(FocusSessionMode::mixedStudy, true);
        settle();
        save(app.mainWindow(), "home-start-explainer-" + scheme);
        c.interface.sessionStartGoalText.set("Writing");
        home->explainerHost().dismiss();
        card->selectStartMode(FocusSessionMode::mixedStudy);
        saveBoth("start-mode-picked");
      }
    }
  }
  // Back to focus from a distraction: the recovery form, for its three seconds.
  showPicture(c, pictures[2]);
  settle();
  showPicture(c, pictures[1]);
  saveBoth("recovered");
  c.live.currentSession.set(std::nullopt);
  c.live.currentSegments.set({});
  settle();
}

// The session-start prompt with each mode chosen, then each mode's explainer over it.
void sessionStartSheets(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  RootSplitView* root = app.mainWindow().rootView();
  if (!root) return;
  c.requestSessionStart(true, true);
  c.interface.sessionStartGoalText.set("Writing");
  settle();
  auto* prompt = qobject_cast<SessionStartPromptSheet*>(root->sheetHost().current());
  if (!prompt) {
    std::cerr << "the session-start prompt did not open\n";
    return;
  }
  for (FocusSessionMode mode : sessionModesInOrder()) {
    c.selectSessionStartMode(mode, std::nullopt);
    settle();
    save(app.mainWindow(), "prompt-" + std::string(rawValue(mode)) + "-" + scheme);
    // Scrolled down to the signals card, whose switches follow the mode.
    QScrollBar* scroll = prompt->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle();
    save(app.mainWindow(), "prompt-" + std::string(rawValue(mode)) + "-signals-" + scheme);
    scroll->setValue(0);
  }
  for (FocusSessionMode mode : sessionModesInOrder()) {
    prompt->showModeExplainer(mode, true);
    settle();
    save(app.mainWindow(), "explainer-" + std::string(rawValue(mode)) + "-" + scheme);
    prompt->closeExplainer();
  }
  c.dismissSessionStartPrompt();
  settle();
}

// The browser setup sheet with no extension message yet, with Chrome's extension connected,
// and with its last message too old to count; then its explanations, scrolled down. What each
// card says about installing and running depends on the browsers of the machine it runs on.
void browserSetupSheets(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  RootSplitView* root = app.mainWindow().rootView();
  if (!root) return;
  c.presentBrowserSetupOnboarding("privacy");
  settle();
  auto* sheet = qobject_cast<BrowserSetupScreen*>(root->sheetHost().current());
  if (!sheet) {
    std::cerr << "the browser setup did not open\n";
    return;
  }
  save(app.mainWindow(), "browser-setup-never-connected-" + scheme);
  QScrollBar* scroll = sheet->scrollArea()->verticalScrollBar();
  scroll->setValue(scroll->maximum());
  settle();
  save(app.mainWindow(), "browser-setup-explanations-" + scheme);
  scroll->setValue(0);
  c.inputs.liveBrowserName.set("Chrome");
  c.inputs.liveBrowserDomain.set("docs.example.org");
  for (const auto& [name, secondsAgo] : {std::pair{"connected", 20.0}, std::pair{"stale", 200.0}}) {
    c.inputs.lastBrowserExtensionMessageAt.set(c.live.now.get() - secondsAgo);
    settle();
    save(app.mainWindow(), "browser-setup-" + std::string(name) + "-" + scheme);
  }
  c.inputs.lastBrowserExtensionMessageAt.set(std::nullopt);
  c.inputs.liveBrowserName.set(std::nullopt);
  c.inputs.liveBrowserDomain.set(std::nullopt);
  c.interface.showsBrowserSetupOnboarding.set(false);
  settle();
}

// The first-open onboarding a fresh profile opens with, and its failure to complete.
void onboarding(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  c.interface.showsFirstOpenOnboarding.set(true);
  settle();
  save(app.mainWindow(), "onboarding-" + scheme);
  if (RootSplitView* root = app.mainWindow().rootView()) {
    if (auto* sheet = qobject_cast<FirstOpenOnboardingSheet*>(root->sheetHost().current())) {
      sheet->setFailure("unable to open database file");
      settle();
      save(app.mainWindow(), "onboarding-failed-" + scheme);
    }
  }
  c.interface.showsFirstOpenOnboarding.set(false);
  settle();
}

// The rules screen wide and narrow, an app rule in the editor with its details open, a search
// with and without matches and the save toast; the privacy screen for each state of the
// active window's trust and the camera's permission.
void rulesAndPrivacyScreens(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  MainWindow& window = app.mainWindow();
  const QSize size = window.size();
  c.interface.selectedDestination.set(AppDestination::rules);
  window.resize(size.width(), 1100);
  settle();
  auto* rules = qobject_cast<RulesScreen*>(window.rootView() ? window.rootView()->currentScreen() : nullptr);
  if (!rules) {
    std::cerr << "the rules screen did not open\n";
    return;
  }
  save(window, "rules-wide-" + scheme);
  window.resize(900, 1180);
  settle();
  save(window, "rules-narrow-" + scheme);
  window.resize(size.width(), 1100);
  settle();
  for (const RuleRecord& rule : c.history.rules.get()) {
    if (rule.kind != RuleKind::bundleID) continue;
    c.interface.searchText.set(rule.matchValue);
    settle();
    rules->listCard().list().setCurrentRow(0);
    rules->editorCard().technicalDetailsButton().click();
    settle();
    save(window, "rules-editor-app-" + scheme);
    rules->editorCard().technicalDetailsButton().click();
    break;
  }
  c.interface.searchText.set("no-such-site-anywhere");
  settle();
  save(window, "rules-search-none-" + scheme);
  c.interface.searchText.set("GITHUB");
  settle();
  save(window, "rules-search-some-" + scheme);
  c.interface.searchText.set("");
  settle();
  rules->startNewRule();
  rules->editorCard().valueField().setText("  focus.example  ");
  rules->editorCard().valueField().textEdited("  focus.example  ");
  rules->saveRule();
  settle();
  save(window, "rules-toast-saved-" + scheme);

  c.interface.selectedDestination.set(AppDestination::privacy);
  window.resize(size.width(), 2100);
  for (const auto& [name, trusted, camera] :
       {std::tuple{"untrusted-camera-undetermined", false, CameraPermissionState::notDetermined},
        std::tuple{"trusted-camera-authorized", true, CameraPermissionState::authorized},
        std::tuple{"trusted-camera-denied", true, CameraPermissionState::denied},
        std::tuple{"untrusted-camera-restricted", false, CameraPermissionState::restricted},
        std::tuple{"trusted-camera-unavailable", true, CameraPermissionState::unavailable}}) {
    // The one-second tick reads the trust again from the desktop (none here): set it until a
    // redraw has used the wanted value.
    for (int attempt = 0; attempt < 5; ++attempt) {
      c.inputs.accessibilityPermissionGranted.set(trusted);
      c.inputs.cameraPermissionState.set(camera);
      settle();
      if (c.inputs.accessibilityPermissionGranted.get() == trusted) break;
    }
    save(window, "privacy-" + std::string(name) + "-" + scheme);
  }
  window.resize(size);
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

void mainWindow(Appearance appearance) {
  const std::string scheme = schemeName(appearance);
  QTemporaryDir profile;
  for (const char* sub : {"data", "config", "runtime"}) QDir(profile.path()).mkpath(sub);
  QFile::setPermissions(profile.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ::setenv("XDG_DATA_HOME", (profile.path() + "/data").toUtf8().constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (profile.path() + "/config").toUtf8().constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", (profile.path() + "/runtime").toUtf8().constData(), 1);
  LanternmossApp app({false, {}, false, {}});
  app.start();
  for (int i = 0; i < 500 && app.launchState() == LaunchState::starting; ++i) settle();
  SessionCoordinator* coordinator = app.coordinator();
  if (!coordinator) {
    std::cerr << "the coordinator did not start: " << app.launchError().value_or("") << "\n";
    return;
  }
  onboarding(*coordinator, app, scheme);
  for (const DestinationRow& row : DestinationRow::all()) {
    coordinator->interface.selectedDestination.set(row.destination);
    settle();
    save(app.mainWindow(), "main-" + std::string(rawValue(row.destination)) + "-" + scheme);
  }
  coordinator->interface.selectedDestination.set(AppDestination::home);
  coordinator->interface.warningBanner.set("No supported app or site is available to classify right now.");
  settle();
  save(app.mainWindow(), "main-home-warning-" + scheme);
  coordinator->interface.warningBanner.set(std::nullopt);
  sessionStates(*coordinator, app, scheme);
  homeStates(*coordinator, app, scheme);
  sessionStartSheets(*coordinator, app, scheme);
  browserSetupSheets(*coordinator, app, scheme);
  rulesAndPrivacyScreens(*coordinator, app, scheme);
  app.mainWindow().hide();
}

// A session of 52 minutes as the coordinator records one: set-up, focus, a distraction, a
// pause and the rest, with its lifecycle log.
struct GeneratedSession {
  std::vector<StateSegmentRecord> segments;
  std::vector<SessionEventLogEntry> log;
};

GeneratedSession generatedSession(Date start) {
  struct Stretch {
    SessionState state;
    const char* reason;
    double seconds;
  };
  const std::vector<Stretch> stretches{
      {SessionState::focused, "camera_warmup", 40},
      {SessionState::focused, "productive_match", 900},
      {SessionState::neutral, "neutral_match", 240},
      {SessionState::digitalDistraction, "distracting_domain", 180},
      {SessionState::focused, "productive_match", 600},
      {SessionState::phoneDistraction, "phone_visible", 45},
      {SessionState::attentionRequired, "attention_required", 60},
      {SessionState::focused, "productive_match", 420},
      {SessionState::away, "idle_afk", 300},
      {SessionState::focused, "productive_match", 335},
  };
  GeneratedSession session;
  Date at = start;
  std::int64_t id = 100;
  for (const Stretch& stretch : stretches) {
    StateSegmentRecord segment;
    segment.id = ++id;
    segment.sessionID = "3D1B7C52-0A8E-4F1C-9B77-5E2F4A6C8D90";
    segment.state = stretch.state;
    segment.startedAt = at;
    segment.endedAt = at + stretch.seconds;
    segment.reason = stretch.reason;
    session.segments.push_back(segment);
    at += stretch.seconds;
  }
  // Newest first, as the coordinator keeps its log.
  session.log = {{"5", start + 2820, "Resume: manual"},
                 {"4", start + 2520, "Pause: idle afk"},
                 {"3", start + 1960, "Resume: manual"},
                 {"2", start + 1900, "Pause: manual"},
                 {"1", start, "Start: manual"}};
  return session;
}

// A column of cards on the window's background, as a screen lays them out.
struct CardColumn {
  CardColumn() {
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Palette::color(NamedColor::windowBackground));
    frame.setPalette(palette);
    layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);
  }
  QVBoxLayout* card(const QString& title, std::optional<QString> subtitle) {
    auto* card = new DashboardCard({title, std::move(subtitle), std::nullopt, 0}, &frame);
    card->contentLayout()->setSpacing(16);
    layout->addWidget(card);
    return card->contentLayout();
  }
  void save(const std::string& name) {
    frame.resize(760, frame.heightForWidth(760) > 0 ? frame.heightForWidth(760) : frame.sizeHint().height());
    frame.show();
    settle();
    lanternmoss::save(frame, name);
  }

  QWidget frame;
  QVBoxLayout* layout = nullptr;
};

void sessionHistoryViews(Appearance appearance) {
  const std::string scheme = schemeName(appearance);
  const LocaleContext locale{"en_US", "UTC"};
  const Date start = 1773133200;  // 2026-03-10 09:00 UTC
  const GeneratedSession session = generatedSession(start);
  {
    CardColumn column;
    auto* timeline = new StateTimelineView(true, &column.frame);
    column.card("Session Timeline", QString("See how focus and interruptions changed during this session."))
        ->addWidget(timeline);
    timeline->setSegments(session.segments);
    // A long session of short stretches: wider than the card, opened at its newest end.
    std::vector<StateSegmentRecord> many;
    for (int index = 0; index < 80; ++index) {
      StateSegmentRecord segment = session.segments[static_cast<std::size_t>(index % 10)];
      segment.id = index + 1;
      segment.startedAt = start + index * 30;
      segment.endedAt = segment.startedAt + 20 + (index % 7) * 5;
      many.push_back(segment);
    }
    auto* longTimeline = new StateTimelineView(true, &column.frame);
    column.card("Long Session", std::nullopt)->addWidget(longTimeline);
    longTimeline->setSegments(many);
    auto* log = new EventLogList(locale, &column.frame);
    log->setEvents(session.log);
    column.card("Event Log", std::nullopt)->addWidget(log);
    column.save("session-timeline-log-" + scheme);
  }
  {
    CardColumn column;
    QVBoxLayout* rows = column.card("Recent Sessions", QString("Recent sessions and what shaped them."));
    rows->setSpacing(12);
    SessionSnapshot snapshot;
    snapshot.session.id = "A";
    snapshot.session.goalText = "Chapter 4 essay draft";
    snapshot.session.startedAt = start;
    snapshot.breakdown = {
        .focused = 2295, .neutral = 240, .attention = 60, .phone = 45, .digital = 180, .away = 300, .setup = 40};
    snapshot.primarySource = "youtube.com · Ten hours of rain sounds for studying and sleeping - YouTube";
    rows->addWidget(new SessionSnapshotRow(snapshot, true, locale, &column.frame));
    SessionSnapshot distracted = snapshot;
    distracted.session.id = "B";
    distracted.session.goalText = std::nullopt;
    distracted.session.startedAt = start - 86400 + 5400;
    distracted.breakdown = {.focused = 600, .neutral = 300, .digital = 1500, .interruptions = 4};
    distracted.primarySource = "reddit.com";
    rows->addWidget(new SessionSnapshotRow(distracted, false, locale, &column.frame));
    SessionSnapshot setup = snapshot;
    setup.session.id = "C";
    setup.session.goalText = "Organic chemistry, reactions of alkenes and alkynes, with the practice problems";
    setup.session.startedAt = start - 2 * 86400;
    setup.breakdown = {.setup = 75};
    setup.primarySource = std::nullopt;
    rows->addWidget(new SessionSnapshotRow(setup, false, locale, &column.frame));

    auto* sources = new SourceBreakdownList(
        false, [](const RuleTarget&, RuleClassification) {}, &column.frame);
    column.card("Sources", std::nullopt)->addWidget(sources);
    sources->setRows(
        {{.name = "Visual Studio Code · essay.md",
          .seconds = 1980,
          .dominantState = SessionState::focused,
          .ruleTarget = RuleTarget{RuleKind::bundleID, "com.microsoft.VSCode", "Visual Studio Code"},
          .savedClassification = RuleClassification::productive,
          .showsRuleEditor = true},
         {.name = "youtube.com",
          .seconds = 180,
          .dominantState = SessionState::digitalDistraction,
          .ruleTarget = RuleTarget{RuleKind::domain, "youtube.com", "youtube.com"},
          .showsRuleEditor = true},
         {.name = "loginwindow", .seconds = 300, .dominantState = SessionState::away},
         {.name = "Other apps", .seconds = 660, .dominantState = SessionState::neutral, .isAggregate = true}},
        3120);
    column.save("session-rows-breakdown-" + scheme);
  }
}

void trayTints(Appearance appearance) {
  const std::string scheme = schemeName(appearance);
  struct Row {
    const char* name;
    MenuBarLabelPresentation label;
  };
  const std::vector<Row> rows{
      {"starting", {"Starting", std::nullopt, "hourglass"_symbol, NamedColor::primary, "Starting Lanternmoss"}},
      {"error",
       {"Error", std::nullopt, "exclamationmark.triangle.fill"_symbol, NamedColor::red, "Lanternmoss launch error"}},
      {"ready", {"Ready", std::nullopt, "checkmark.circle.fill"_symbol, NamedColor::primary, "Lanternmoss ready"}},
      {"focused",
       {"Focused", "00:25:14", "checkmark.circle.fill"_symbol, NamedColor::green, "Lanternmoss Focused, 00:25:14"}},
      {"neutral",
       {"Neutral", "00:25:14", "minus.circle.fill"_symbol, NamedColor::blue, "Lanternmoss Neutral, 00:25:14"}},
      {"attention",
       {"Attention Required", "00:25:14", "eyes.inverse"_symbol, NamedColor::orange,
        "Lanternmoss Attention Required, 00:25:14"}},
      {"distracted",
       {"Distracted", "00:25:14", "exclamationmark.triangle.fill"_symbol, NamedColor::red,
        "Lanternmoss Distracted, 00:25:14"}},
      {"away",
       {"Away", "00:25:14", "person.crop.circle.badge.exclamationmark"_symbol, NamedColor::yellow,
        "Lanternmoss Away, 00:25:14"}},
      {"paused",
       {"Paused", "00:25:14", "pause.circle.fill"_symbol, NamedColor::yellow, "Lanternmoss Paused, 00:25:14"}},
      {"unknown",
       {"Unknown", "00:25:14", "questionmark.circle.fill"_symbol, NamedColor::gray, "Lanternmoss Unknown, 00:25:14"}},
  };
  for (const Row& row : rows) {
    // The label as a menu bar would show it, then the tray's icon at two sizes.
    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, appearance == Appearance::dark ? QColor(36, 36, 38) : QColor(246, 246, 246));
    strip.setPalette(palette);
    auto* layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(16);
    layout->addWidget(new MenuBarStatusLabel(row.label, &strip));
    const QIcon icon = MenuBarStatusLabel::trayIcon(row.label, appearance);
    for (int side : {22, 32}) {
      auto* image = new QLabel(&strip);
      image->setPixmap(icon.pixmap(side, side));
      layout->addWidget(image);
    }
    layout->addStretch(1);
    strip.resize(360, 40);
    strip.show();
    settle();
    save(strip, std::string("tray-") + row.name + "-" + scheme);
  }
}

}  // namespace
}  // namespace lanternmoss

int main(int argc, char** argv) {
  using namespace lanternmoss;
  if (argc != 2) {
    std::cerr << "usage: lanternmoss-screenshots <folder>\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No telemetry from a picture run.
  ::setenv("LANTERNMOSS_DISABLE_TELEMETRY", "1", 1);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  SpringAnimation::setMotionReduced(true);
  folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  for (Appearance appearance : {Appearance::light, Appearance::dark}) {
    Palette::setAppearanceOverride(appearance);
    Palette::applyToApplication(appearance);
    launchStates(appearance);
    trayTints(appearance);
    sessionHistoryViews(appearance);
    mainWindow(appearance);
  }
  std::cout << "screenshots written to " << folder.toStdString() << "\n";
  return 0;
}
