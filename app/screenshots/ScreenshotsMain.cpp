// lanternmoss-screenshots <folder>: draws the shell's windows and states, light and dark, into
// PNG files: the launch view starting and failed, the launch panel in both states, the main
// window on every destination (and with the warning strip) and under the first-open
// onboarding, the live panel (and its warning banner) and the toolbar in each session state,
// the home screen in each moment of a session at the default and the minimum window size, the
// session-start prompt in each mode and each mode's explainer, the browser setup sheet by its
// connection, the sessions list and the detail of a session of each verdict, the challenges
// screen with a room and failing, the menu-bar label and tray icon in every tint, and the
// session history views of a generated session, and the keyboard's focus ring on the kit's
// controls. The main window runs a real coordinator on a profile of its own in a temporary
// folder. Each picture is taken once its screen has settled.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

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
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <tuple>

#include "Watchers/camera/CameraWatcher.hpp"
#include "app/LanternmossApp.hpp"
#include "app/LaunchStatusView.hpp"
#include "app/MainWindow.hpp"
#include "app/MakeSessionCoordinator.hpp"
#include "app/MenuBarLaunchPanel.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/RootSplitView.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "engine/EngineConstants.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "ui/kit/AnalyticsCharts.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/EventLogList.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/GoalSuggestionChip.hpp"
#include "ui/kit/MenuBarStatusLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/StateTimelineView.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/analytics/DashboardScreen.hpp"
#include "ui/screens/browser_setup/BrowserSetupScreen.hpp"
#include "ui/screens/challenges/ChallengesScreen.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/home/HomeSignalsGrid.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"
#include "ui/screens/home/StartSessionCard.hpp"
#include "ui/screens/onboarding/FirstOpenOnboardingSheet.hpp"
#include "ui/screens/privacy/PrivacyScreen.hpp"
#include "ui/screens/rules/RuleEditorCard.hpp"
#include "ui/screens/rules/RuleListCard.hpp"
#include "ui/screens/rules/RuleTemplateConfirmationSheet.hpp"
#include "ui/screens/rules/RulesScreen.hpp"
#include "ui/screens/sessions/SessionDetailSheet.hpp"
#include "ui/screens/sessionstart/SessionStartPromptSheet.hpp"
#include "ui/screens/settings/LocalDataResetSheet.hpp"
#include "ui/screens/settings/SettingsScreen.hpp"

namespace lanternmoss {
namespace {

QString folder;

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The camera as its watcher reports it with nothing captured, so a picture never shows one
// permission's title above another permission's sentence.
void showCameraPermission(SessionCoordinator& c, CameraPermissionState permission) {
  c.applyCameraStatus(CameraWatcher::idleStatus(permission, c.inputs.lastCameraSampleAt.get()));
}

// How long a picture may take to settle before it is drawn as it is.
constexpr qint64 kSettleLimitMilliseconds = 20000;

// The widget as it looks once it has settled: what a change sets off comes a turn or more
// later (a refresh the screen posts, a banner shown after the page is rebuilt, labels measured
// again at their width, a slow rebuild of a month), so events are handled until two pictures
// taken a moment apart are the same.
QImage settledPicture(QWidget& widget) {
  QImage previous;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    settle();
    widget.ensurePolished();
    if (widget.layout()) widget.layout()->activate();
    QImage current = widget.grab().toImage();
    if (current == previous) return current;
    if (waited.elapsed() > kSettleLimitMilliseconds) {
      std::cerr << "a picture did not settle: " << widget.objectName().toStdString() << "\n";
      return current;
    }
    previous = std::move(current);
    QThread::msleep(15);
  }
}

void save(QWidget& widget, const std::string& name) {
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  if (!settledPicture(widget).save(path, "PNG")) std::cerr << "could not write " << path.toStdString() << "\n";
}

const char* schemeName(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

// Handles events until `done` holds, or for the settling limit at the most.
void settleUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  settle();
  while (!done() && waited.elapsed() < kSettleLimitMilliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

// Lets the home hero's tint flash run out: its task waits on the clock whatever the motion
// setting, so a picture that merely stops changing for a moment could still show it.
void settleHome(LanternmossApp& app) {
  settleUntil([&app] {
    RootSplitView* root = app.mainWindow().rootView();
    auto* home = root ? qobject_cast<HomeScreen*>(root->currentScreen()) : nullptr;
    return !home || (!home->animator().hasFlashTask() && !home->hero()->isAnimating());
  });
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
    layout->addWidget(new MenuBarPanel(c.shared_from_this(), c.shared_from_this(), {}, &frame));
    frame.show();
    settle();
    save(frame, std::string("panel-") + picture.name + "-" + scheme);
    if (std::string(picture.name) == "running-distracted") {
      // The source marked from the panel: its button shows as chosen, and the line that says so
      // confirms rather than warns. The rules are put back as they were after the picture.
      if (const std::optional<RuleTarget> target = c.currentClassificationTarget()) {
        const std::vector<RuleRecord> before = c.history.rules.get();
        c.classifyTarget(*target, RuleClassification::productive);
        // A rule change reloads the coordinator from the store, which does not hold this session.
        showPicture(c, picture);
        settle();
        save(frame, std::string("panel-") + picture.name + "-classified-" + scheme);
        const auto existing = std::find_if(before.begin(), before.end(), [&](const RuleRecord& rule) {
          return rule.kind == target->kind && rule.matchType == RuleMatchType::exact &&
                 rule.matchValue == target->matchValue;
        });
        if (existing != before.end()) {
          c.classifyTarget(*target, existing->classification);
        } else {
          const std::vector<RuleRecord> after = c.history.rules.get();
          for (const RuleRecord& rule : after)
            if (rule.kind == target->kind && rule.matchType == RuleMatchType::exact &&
                rule.matchValue == target->matchValue)
              c.deleteRule(rule.id);
        }
        c.interface.warningBanner.set(std::nullopt);
        showPicture(c, picture);
        settle();
      }
    }
    if (std::string(picture.name) == "paused-person-missing") {
      // Resume refused from the panel: its banner says why, above the buttons, as the
      // coordinator's refusal puts it.
      c.interface.warningBanner.set(
          resumeBlockedReason(c).value_or("Return to the camera before resuming this session."));
      save(frame, std::string("panel-") + picture.name + "-warning-" + scheme);
      c.interface.warningBanner.set(std::nullopt);
    }
    if (RootSplitView* root = app.mainWindow().rootView()) {
      ToolbarStatusSummary* toolbar = root->toolbarStatus();
      settle();
      save(*toolbar, std::string("toolbar-") + picture.name + "-" + scheme);
      if (std::string(picture.name) == "running-distracted") {
        // The sessions list as the coordinator keeps it while this session runs: it is the first.
        const std::vector<SessionSnapshot> stored = c.history.recentSessions.get();
        SessionSnapshot running;
        running.session = *c.live.currentSession.get();
        const StateSegmentRecord& segment = c.live.currentSegments.get().back();
        running.breakdown.digital = segment.endedAt - segment.startedAt;
        running.primarySource = picture.domain;
        std::vector<SessionSnapshot> listed{running};
        listed.insert(listed.end(), stored.begin(), stored.end());
        c.history.recentSessions.set(listed);
        save(app.mainWindow(), "main-sessions-running-" + scheme);
        c.history.recentSessions.set(stored);
      }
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
  // `moment` brings the moment about before each of the two pictures (one that lasts a few
  // seconds only is brought about again for the second).
  const auto saveBoth = [&](const std::string& name, const std::function<void()>& moment) {
    moment();
    settleHome(app);
    save(app.mainWindow(), "home-" + name + "-" + scheme);
    app.mainWindow().resize(MainWindow::kMinimumSize);
    moment();
    settleHome(app);
    save(app.mainWindow(), "home-" + name + "-minimum-" + scheme);
    app.mainWindow().resize(defaultSize);
    settle();
  };
  for (const SessionPicture& picture : pictures) saveBoth(picture.name, [&] { showPicture(c, picture); });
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
        saveBoth("start-mode-picked", [] {});
      }
    }
  }
  // Back to focus from a distraction: the recovery form, for its three seconds.
  saveBoth("recovered", [&] {
    showPicture(c, pictures[2]);
    settle();
    showPicture(c, pictures[1]);
  });
  // The breakdown bar's pulse during a distraction, at its peak and at its rest: the two ends it
  // breathes between (with motion reduced, the pictures above stand at the peak).
  showPicture(c, pictures[2]);
  settleHome(app);
  if (RootSplitView* root = app.mainWindow().rootView()) {
    auto* home = qobject_cast<HomeScreen*>(root->currentScreen());
    if (SessionBreakdownSection* breakdown = home ? home->hero()->breakdown() : nullptr) {
      const QRect around(breakdown->mapTo(&app.mainWindow(), QPoint(0, 0)) - QPoint(40, 40),
                         breakdown->size() + QSize(80, 80));
      for (const auto& [phase, active] : {std::pair{"peak", true}, std::pair{"rest", false}}) {
        breakdown->setPulseActive(active);
        // Taken at once: a refresh would set the phase back to the moment's.
        const QString path = folder + "/home-pulse-" + phase + "-" + QString::fromStdString(scheme) + ".png";
        if (!app.mainWindow().grab(around).save(path, "PNG"))
          std::cerr << "could not write " << path.toStdString() << "\n";
      }
    }
  }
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
    prompt->closeExplainer(false);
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

// Past sessions, one for each verdict of the session detail, stored as a recording would have
// left them: the applications in front and the states they led to.
struct VerdictStretch {
  SessionState state;
  const char* reason;
  double seconds;
  const char* bundleID;
  const char* appName;
  const char* domain;
};

struct VerdictSession {
  const char* name;
  const char* goal;
  std::vector<VerdictStretch> stretches;
};

const std::vector<VerdictSession>& verdictSessions() {
  constexpr const char* code = "com.microsoft.VSCode";
  constexpr const char* chrome = "com.google.Chrome";
  static const std::vector<VerdictSession> sessions{
      {"setup-only",
       "Lab report",
       {{SessionState::focused, "camera_warmup", 300, code, "Visual Studio Code", nullptr}}},
      {"interrupted",
       nullptr,
       {{SessionState::focused, "productive_match", 600, code, "Visual Studio Code", nullptr},
        {SessionState::digitalDistraction, "distracting_domain", 900, chrome, "Google Chrome", "youtube.com"}}},
      {"unclassified",
       "Reading notes",
       {{SessionState::focused, "productive_match", 900, code, "Visual Studio Code", nullptr},
        {SessionState::unknown, "unclassified_app", 120, "org.gnome.Nautilus", "Files", nullptr},
        {SessionState::away, "idle_afk", 60, code, "Visual Studio Code", nullptr}}},
      {"neutral",
       "Problem set 3",
       {{SessionState::focused, "productive_match", 1000, code, "Visual Studio Code", nullptr},
        {SessionState::neutral, "neutral_match", 300, "org.gnome.Calculator", "Calculator", nullptr}}},
      {"led",
       "Flashcards",
       {{SessionState::focused, "productive_match", 600, code, "Visual Studio Code", nullptr},
        {SessionState::digitalDistraction, "distracting_domain", 500, chrome, "Google Chrome", "reddit.com"}}},
      {"clean",
       "Chapter 4 essay draft",
       {{SessionState::focused, "camera_warmup", 40, code, "Visual Studio Code", nullptr},
        {SessionState::focused, "productive_match", 1500, code, "Visual Studio Code", nullptr},
        {SessionState::neutral, "neutral_match", 240, chrome, "Google Chrome", "docs.example.org"},
        {SessionState::attentionRequired, "attention_required", 60, code, "Visual Studio Code", nullptr},
        {SessionState::digitalDistraction, "distracting_domain", 180, chrome, "Google Chrome", "youtube.com"},
        {SessionState::focused, "productive_match", 900, code, "Visual Studio Code", nullptr}}},
  };
  return sessions;
}

// Stores the sessions a day apart, the last one yesterday; their ids by name.
std::map<std::string, std::string> storeVerdictSessions(SessionCoordinator& c) {
  std::map<std::string, std::string> ids;
  BucketStore& store = c.store();
  Date start = c.live.now.get() - static_cast<double>(verdictSessions().size()) * 86400 - 5 * 3600;
  for (const VerdictSession& picture : verdictSessions()) {
    const std::optional<std::string> goal = picture.goal ? std::optional<std::string>(picture.goal) : std::nullopt;
    const std::string id =
        store
            .createSession(SamplingMode::standard, goal, false, FocusScoringMode::strict, FocusSessionMode::screenFocus,
                           false, false, SessionOrigin::manual, "manual", start)
            .session.id;
    Date at = start;
    for (const VerdictStretch& stretch : picture.stretches) {
      store.appendEvent(BucketID::rawFrontmostApp, id, at,
                        FrontmostAppEventPayload{stretch.bundleID, stretch.appName, 4242, std::nullopt});
      if (stretch.domain)
        store.appendEvent(BucketID::rawBrowserDomain, id, at,
                          BrowserDomainEventPayload{"Chrome", stretch.domain, "https", std::nullopt});
      // What the evaluation would have noted: the application, or the page, behind the state.
      DerivedStatePayload payload;
      const char* verdict = stretch.state == SessionState::digitalDistraction ? "distracting"
                            : stretch.state == SessionState::focused          ? "productive"
                                                                              : "neutral";
      if (stretch.domain)
        payload.domain = ActivityClassificationSnapshot{stretch.domain, verdict, std::string(stretch.domain)};
      else
        payload.app = ActivityClassificationSnapshot{stretch.appName, verdict, std::string(stretch.bundleID)};
      store.recordDerivedState(id, stretch.state, stretch.reason, payload, at);
      at += stretch.seconds;
    }
    store.recordDerivedState(id, picture.stretches.back().state, picture.stretches.back().reason, {}, at);
    store.stopSession(id, "manual", at);
    ids[picture.name] = id;
    start += 86400;
  }
  c.reloadFromStore();
  return ids;
}

// The sessions list and the detail sheet of each verdict; the clean session's sheet scrolled
// down to its sources, summary and log, with one source classified.
void sessionsScreen(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  const std::map<std::string, std::string> ids = storeVerdictSessions(c);
  c.interface.selectedDestination.set(AppDestination::sessions);
  c.interface.selectedSessionID.set(ids.at("clean"));
  settle();
  save(app.mainWindow(), "sessions-list-" + scheme);
  RootSplitView* root = app.mainWindow().rootView();
  for (const VerdictSession& picture : verdictSessions()) {
    c.openSessionDetail(ids.at(picture.name));
    settle();
    save(app.mainWindow(), "sessions-detail-" + std::string(picture.name) + "-" + scheme);
  }
  c.openSessionDetail(ids.at("clean"));
  settle();
  if (auto* sheet = root ? qobject_cast<SessionDetailSheet*>(root->sheetHost().current()) : nullptr) {
    sheet->saveSourceRule(RuleTarget{RuleKind::bundleID, "com.microsoft.VSCode", "Visual Studio Code"},
                          RuleClassification::productive);
    settle();
    for (const auto& [name, fraction] : {std::pair{"sources", 0.55}, std::pair{"summary", 1.0}}) {
      QScrollBar* scroll = sheet->scrollArea()->verticalScrollBar();
      scroll->setValue(static_cast<int>(scroll->maximum() * fraction));
      settle();
      save(app.mainWindow(), "sessions-detail-clean-" + std::string(name) + "-" + scheme);
    }
  }
  c.interface.selectedSessionID.set(std::string("NO-SUCH-SESSION"));
  settle();
  save(app.mainWindow(), "sessions-detail-missing-" + scheme);
  c.interface.showsSelectedSessionDetail.set(false);
  c.interface.selectedSessionID.set(std::nullopt);
  c.interface.warningBanner.set(std::nullopt);
  settle();
}

// The challenges screen with a room and its participants in every state, then failing against
// the service that is not configured here (nothing leaves the machine: its name is reserved).
void challengesScreen(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  c.interface.selectedDestination.set(AppDestination::challenges);
  LocalChallengeRoom room;
  room.room.title = "<b>Organic chemistry</b> sprint";
  room.room.mode = ChallengeRoomMode::group;
  room.room.durationMinutes = 90;
  room.room.url = "https://challenges.lanternmoss.invalid/c/k3Qx9Lm2";
  room.participant.participantID = "p1";
  room.participant.displayName = "Ada";
  room.participant.role = "host";
  const auto participant = [](const char* id, const char* name, const char* role,
                              std::optional<ChallengeParticipantState> state, std::int64_t focused = -1) {
    ChallengeParticipant p;
    p.participantID = id;
    p.displayName = name;
    p.role = role;
    p.state = state;
    if (focused >= 0) {
      ChallengeVerifiedResult result;
      result.focusSeconds = focused;
      result.focusPercent = static_cast<double>(focused) / 3600;
      p.result = result;
    }
    return p;
  };
  c.challenges.activeChallengeRoom.set(room);
  c.challenges.activeChallengeParticipants.set(
      {participant("p1", "Ada", "host", std::nullopt),
       participant("p2", "Grace", "guest", ChallengeParticipantState::ready),
       participant("p3", "Linus", "guest", ChallengeParticipantState::inSession),
       participant("p4", "<i>Margaret</i>", "guest", ChallengeParticipantState::completed, 2530),
       participant("p5", "Alan", "guest", ChallengeParticipantState::leftEarly)});
  c.challenges.challengeDisplayName.set("Ada");
  c.challenges.challengeStatusMessage.set(
      "Joined <b>Organic chemistry</b> sprint. Start a verified Lanternmoss session when ready.");
  SharedSessionProof proof;
  proof.url = "https://challenges.lanternmoss.invalid/s/Pq7Rt2";
  c.challenges.latestSharedSessionProof.set(proof);
  settle();
  save(app.mainWindow(), "challenges-room-" + scheme);
  RootSplitView* root = app.mainWindow().rootView();
  if (auto* screen = root ? qobject_cast<ChallengesScreen*>(root->currentScreen()) : nullptr) {
    QScrollBar* scroll = screen->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle();
    save(app.mainWindow(), "challenges-room-participants-" + scheme);
    scroll->setValue(0);
  }
  c.challenges.activeChallengeRoomIsStale.set(true);
  settle();
  if (auto* screen = root ? qobject_cast<ChallengesScreen*>(root->currentScreen()) : nullptr)
    if (screen->roomCard()) screen->scrollArea()->verticalScrollBar()->setValue(screen->roomCard()->y());
  settle();
  save(app.mainWindow(), "challenges-room-stale-" + scheme);

  c.challenges.activeChallengeRoom.set(std::nullopt);
  c.challenges.activeChallengeParticipants.set({});
  c.challenges.activeChallengeRoomIsStale.set(false);
  c.challenges.latestSharedSessionProof.set(std::nullopt);
  c.createChallengeRoom();
  settleUntil([&c] { return !c.challenges.isChallengeBusy.get(); });
  save(app.mainWindow(), "challenges-failing-" + scheme);
  // An opened link whose token no room has: the status says what is wrong with it.
  c.handleOpenedURL("lanternmoss://challenge?token=room-7Qx2%0D%0AHost:%20elsewhere");
  settle();
  save(app.mainWindow(), "challenges-link-refused-" + scheme);
  c.challenges.challengeStatusMessage.set(std::nullopt);
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

// The analytics screen's whole page (taller than the window), its window and a card.
void saveAnalytics(LanternmossApp& app, const std::string& name) {
  save(app.mainWindow(), "main-analytics-" + name);
  RootSplitView* root = app.mainWindow().rootView();
  if (auto* screen = root ? qobject_cast<DashboardScreen*>(root->currentScreen()) : nullptr)
    save(*screen->scrollArea()->widget(), "analytics-page-" + name);
}

// The analytics screen on an empty profile, then on a generated month up to now: each range,
// the session breakdown sheet and the all-time best card.
void analyticsStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme,
                     const std::filesystem::path& database) {
  c.interface.selectedDestination.set(AppDestination::analytics);
  saveAnalytics(app, "empty-" + scheme);
  {
    SystemClock clock;
    BucketStore store(database.string(), clock);
    generated::storeRecentMonth(store, c.live.now.get(), c.calendar().locale());
  }
  c.forgetPeriodFigures();
  c.reloadFromStore();
  // Shown anew, so that the screen refreshes as a visit would.
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
  c.interface.selectedDestination.set(AppDestination::analytics);
  saveAnalytics(app, "day-" + scheme);
  for (AnalyticsPeriod period : {AnalyticsPeriod::week, AnalyticsPeriod::month}) {
    c.setAnalyticsPeriod(period);
    saveAnalytics(app, std::string(period == AnalyticsPeriod::week ? "week-" : "month-") + scheme);
  }
  RootSplitView* root = app.mainWindow().rootView();
  // The month's charts in the window, at its default and its minimum size.
  if (auto* screen = root ? qobject_cast<DashboardScreen*>(root->currentScreen()) : nullptr) {
    const QSize defaultSize = app.mainWindow().size();
    for (const auto& [size, name] : {std::pair{defaultSize, ""}, std::pair{MainWindow::kMinimumSize, "-minimum"}}) {
      app.mainWindow().resize(size);
      settle();
      screen->scrollArea()->ensureWidgetVisible(screen->trendChart(), 0, 40);
      save(app.mainWindow(), "main-analytics-month-charts" + std::string(name) + "-" + scheme);
    }
    app.mainWindow().resize(defaultSize);
    screen->scrollArea()->verticalScrollBar()->setValue(0);
    settle();
  }
  if (auto* screen = root ? qobject_cast<DashboardScreen*>(root->currentScreen()) : nullptr) {
    if (DashboardCard* best = screen->recordCard(DashboardRecordKind::best))
      save(*best, "analytics-record-best-" + scheme);
    screen->openSessionBreakdown();
    settle();
    save(app.mainWindow(), "analytics-session-breakdown-" + scheme);
    screen->sheetHost().dismiss();
  }
  c.setAnalyticsPeriod(AnalyticsPeriod::today);
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

void homeSignalStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme);
// The settings page, window by window as it scrolls and whole; then with the camera refused,
// attention checks off, notifications never asked and the login switch on; and the data-reset
// confirmation. What the camera card offers depends on the machine's camera.
void settingsStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  RootSplitView* root = app.mainWindow().rootView();
  if (!root) return;
  c.interface.selectedDestination.set(AppDestination::settings);
  settle();
  auto* screen = qobject_cast<SettingsScreen*>(root->currentScreen());
  if (!screen) {
    std::cerr << "the settings screen did not open\n";
    return;
  }
  const auto pages = [&](const std::string& name) {
    QScrollBar* scroll = screen->scrollArea()->verticalScrollBar();
    int page = 0;
    for (int offset = 0;; offset += scroll->pageStep()) {
      scroll->setValue(offset);
      settle();
      save(app.mainWindow(), name + "-" + std::to_string(++page) + "-" + scheme);
      if (offset >= scroll->maximum()) break;
    }
    scroll->setValue(0);
    if (QWidget* whole = screen->findChild<QWidget*>("settingsPage")) save(*whole, name + "-whole-" + scheme);
  };
  pages("settings");

  const CameraPermissionState permission = c.inputs.cameraPermissionState.get();
  const NotificationPermissionState notifications = c.notifications.notificationPermissionState.get();
  c.setLiveNotificationsEnabled(true);
  c.setAttentionSignalsEnabled(false);
  c.setAutomaticSessionOnLoginEnabled(true);
  c.setScoringMode(FocusScoringMode::permissive);
  settle();
  // After the setters, whose follow-ups have the camera and the desktop report again.
  showCameraPermission(c, CameraPermissionState::denied);
  c.notifications.notificationPermissionState.set(NotificationPermissionState::notDetermined);
  c.refreshNotificationStatusFacts();
  c.interface.warningBanner.set(std::nullopt);
  settle();
  pages("settings-changed");
  c.setAutomaticSessionOnLoginEnabled(false);
  c.setAttentionSignalsEnabled(true);
  c.setScoringMode(FocusScoringMode::strict);
  showCameraPermission(c, permission);
  c.notifications.notificationPermissionState.set(notifications);
  c.interface.warningBanner.set(std::nullopt);

  if (auto* remove = screen->findChild<QAbstractButton*>("deleteLocalDataButton")) {
    remove->click();
    settle();
    save(app.mainWindow(), "settings-delete-sheet-" + scheme);
    if (auto* sheet = qobject_cast<LocalDataResetSheet*>(root->sheetHost().current())) sheet->cancelButton()->click();
    settle();
  }
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

// The rules screen wide and narrow, an app rule in the editor with its details open, a search
// with and without matches, the save toast and the question a catalog asks before it replaces
// rules of the user's own; the privacy screen for each state of the active window's trust and
// the camera's permission.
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
  // A catalog asked for over that rule of the user's own: the question before it replaces it,
  // at the window's own size, answered "Cancel".
  window.resize(size);
  settle();
  rules->applyTemplate(RuleCatalogTemplate::minimal);
  settle();
  save(window, "rules-catalog-question-" + scheme);
  if (auto* question = qobject_cast<RuleTemplateConfirmationSheet*>(
          window.rootView() ? window.rootView()->sheetHost().current() : nullptr))
    question->cancelButton()->click();
  else
    std::cerr << "the catalog's question did not show\n";
  settle();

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
      showCameraPermission(c, camera);
      settle();
      if (c.inputs.accessibilityPermissionGranted.get() == trusted) break;
    }
    save(window, "privacy-" + std::string(name) + "-" + scheme);
  }
  window.resize(size);
  c.interface.selectedDestination.set(AppDestination::home);
  settle();
}

// The telemetry card of a build with both providers and their keys, on and off. A coordinator
// of its own, whose clients could reach nothing but a closed port on this machine.
void settingsTelemetryStates(const QString& profile, const std::string& scheme) {
  SessionCoordinatorDependencies dependencies = applicationDependencies(false, {});
  dependencies.databasePath = (profile + "/telemetry-" + QString::fromStdString(scheme) + ".sqlite").toStdString();
  dependencies.telemetryPolicy.distributionChannel = DistributionChannel::website;
  dependencies.telemetryPolicy.telemetryMode = TelemetryMode::optInAnonymous;
  dependencies.telemetryPolicy.postHogEnabled = true;
  dependencies.telemetryPolicy.sentryEnabled = true;
  dependencies.telemetryConfiguration.postHogAPIKey = "phc_screenshots";
  dependencies.telemetryConfiguration.postHogHost = "http://127.0.0.1:9";
  dependencies.telemetryConfiguration.sentryDSN = "http://public@127.0.0.1:9/1";
  std::shared_ptr<SessionCoordinator> coordinator = SessionCoordinator::create(std::move(dependencies));
  SettingsScreen screen(*coordinator, *coordinator);
  screen.resize(900, 700);
  screen.show();
  settle();
  DashboardCard* card = screen.card(SettingsCard::telemetry);
  for (const bool enabled : {true, false}) {
    coordinator->setTelemetryEnabled(enabled);
    settle();
    save(*card, std::string("settings-telemetry-") + (enabled ? "enabled" : "disabled") + "-" + scheme);
  }
}

// GNOME Shell's source without the extension: the Privacy screen's setup card then points at
// the extension. A coordinator of its own whose active window comes from such a Shell.
class ShellWithoutExtension final : public ActiveWindowSource {
 public:
  Subscription observe(EventHandler) override { return {}; }
  std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
  bool accessibilityTrusted() override { return false; }
  TrustRemedy trustRemedy() const override { return {TrustStep::enableShellExtension, "43.9"}; }
};

void privacyOnGnomeShell(const QString& profile, const std::string& scheme) {
  SessionCoordinatorDependencies dependencies = applicationDependencies(false, {});
  dependencies.databasePath = (profile + "/gnome-" + QString::fromStdString(scheme) + ".sqlite").toStdString();
  dependencies.activeWindowSource = std::make_shared<ShellWithoutExtension>();
  std::shared_ptr<SessionCoordinator> coordinator = SessionCoordinator::create(std::move(dependencies));
  PrivacyScreen screen(coordinator, coordinator);
  screen.resize(900, 2100);
  screen.show();
  settle();
  save(screen, "privacy-gnome-extension-missing-" + scheme);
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
  const QSize defaultSize = app.mainWindow().size();
  for (const auto& [size, suffix] : {std::pair{defaultSize, ""}, std::pair{MainWindow::kMinimumSize, "-minimum"}}) {
    app.mainWindow().resize(size);
    for (const DestinationRow& row : DestinationRow::all()) {
      coordinator->interface.selectedDestination.set(row.destination);
      settle();
      save(app.mainWindow(), "main-" + std::string(rawValue(row.destination)) + suffix + "-" + scheme);
    }
  }
  app.mainWindow().resize(defaultSize);
  coordinator->interface.selectedDestination.set(AppDestination::home);
  coordinator->interface.warningBanner.set("No supported app or site is available to classify right now.");
  settle();
  save(app.mainWindow(), "main-home-warning-" + scheme);
  coordinator->interface.warningBanner.set(std::nullopt);
  sessionStates(*coordinator, app, scheme);
  homeStates(*coordinator, app, scheme);
  homeSignalStates(*coordinator, app, scheme);
  sessionStartSheets(*coordinator, app, scheme);
  browserSetupSheets(*coordinator, app, scheme);
  settingsStates(*coordinator, app, scheme);
  sessionsScreen(*coordinator, app, scheme);
  challengesScreen(*coordinator, app, scheme);
  analyticsStates(*coordinator, app, scheme,
                  std::filesystem::path(profile.path().toStdString()) / "data" / "Lanternmoss" / "Lanternmoss.sqlite");
  rulesAndPrivacyScreens(*coordinator, app, scheme);
  app.mainWindow().hide();
  settingsTelemetryStates(profile.path(), scheme);
  privacyOnGnomeShell(profile.path(), scheme);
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

// The home signals grid without a session in each set-up state, then during a session of the
// generated stretches with the camera, a connected browser and the frontmost app it judges,
// scrolled down to the grid; and the breakdown's detail sheet of its focused time.
void homeSignalStates(SessionCoordinator& c, LanternmossApp& app, const std::string& scheme) {
  RootSplitView* root = app.mainWindow().rootView();
  if (!root) return;
  c.interface.selectedDestination.set(AppDestination::home);
  const CameraPermissionState permission = c.inputs.cameraPermissionState.get();
  const Date now = c.live.now.get();
  showPicture(c, sessionPictures()[0]);
  struct Setup {
    const char* name;
    CameraPermissionState camera;
    std::optional<Date> browserMessageAt;
  };
  for (const Setup& setup : {Setup{"nothing-set-up", CameraPermissionState::notDetermined, std::nullopt},
                             Setup{"camera-denied", CameraPermissionState::denied, now - 30},
                             Setup{"camera-restricted", CameraPermissionState::restricted, now - 30},
                             Setup{"browser-only", CameraPermissionState::authorized, std::nullopt}}) {
    showCameraPermission(c, setup.camera);
    c.inputs.lastBrowserExtensionMessageAt.set(setup.browserMessageAt);
    settleHome(app);
    save(app.mainWindow(), std::string("home-setup-") + setup.name + "-" + scheme);
  }

  GeneratedSession generated = generatedSession(now - 3120);
  const auto source = [](StateSegmentRecord& segment, const char* label, const char* bundleID) {
    segment.payload.app = ActivityClassificationSnapshot{label, "productive", std::string(bundleID)};
    segment.payload.sourceLabel = std::string(label);
  };
  source(generated.segments[1], "Visual Studio Code", "com.microsoft.VSCode");
  source(generated.segments[4], "Obsidian", "md.obsidian");
  source(generated.segments[7], "Visual Studio Code", "com.microsoft.VSCode");
  source(generated.segments[9], "Zotero", "org.zotero.Zotero");
  generated.segments.back().endedAt = now - 5;
  showPicture(c, sessionPictures()[2]);
  FocusSessionRecord session = *c.live.currentSession.get();
  session.startedAt = now - 3120;
  // A camera that samples and saw its last frame a moment ago.
  c.applyCameraStatus({CameraPermissionState::authorized, CameraHealth::ok, true, now - 2, std::string("720p"),
                       CameraWatcher::captureStatusText(CameraHealth::ok, samplingInterval(session.samplingMode))});
  c.inputs.lastCameraSampleAt.set(now - 2);
  c.inputs.liveDisplayAttention.set(DisplayAttention::onDisplay);
  c.inputs.lastBrowserExtensionMessageAt.set(now - 4);
  c.inputs.liveBrowserName.set(std::string("Chrome"));
  c.live.currentSession.set(session);
  c.live.currentSegments.set(generated.segments);
  settleHome(app);
  auto* home = qobject_cast<HomeScreen*>(root->currentScreen());
  if (home) {
    home->scrollArea()->ensureWidgetVisible(home->hero()->breakdown(), 0, 20);
    settle();
    save(app.mainWindow(), "home-live-breakdown-" + scheme);
    home->scrollArea()->ensureWidgetVisible(home->signalsGrid(), 0, 20);
    settle();
    save(app.mainWindow(), "home-live-signals-" + scheme);
    const std::vector<SessionBreakdownMetric> visible = visibleSessionBreakdownMetrics(sessionBreakdownMetrics(c));
    if (!visible.empty()) {
      home->selectSessionBreakdownMetric(visible.front());
      settle();
      save(app.mainWindow(), "home-breakdown-sheet-" + scheme);
      home->explainerHost().dismiss();
    }
    home->scrollArea()->verticalScrollBar()->setValue(0);
  }
  c.inputs.lastCameraSampleAt.set(std::nullopt);
  showCameraPermission(c, permission);
  c.inputs.liveCameraHealth.set(std::nullopt);
  c.inputs.liveDisplayAttention.set(std::nullopt);
  c.inputs.lastBrowserExtensionMessageAt.set(std::nullopt);
  c.inputs.liveBrowserName.set(std::nullopt);
  c.live.currentSession.set(std::nullopt);
  c.live.currentSegments.set({});
  settle();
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

BorderedButton::Look prominentLook() {
  BorderedButton::Look look;
  look.prominent = true;
  return look;
}

// The keyboard's focus ring on a button (plain and filled with the accent), a chip, a segment
// and a switch, each on the window's background.
void focusRings(Appearance appearance) {
  const std::string scheme = schemeName(appearance);
  struct Row {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
  };
  const std::vector<Row> rows{
      {"button",
       [](QWidget* parent) {
         auto* row = new QWidget(parent);
         auto* layout = new QHBoxLayout(row);
         layout->setContentsMargins(0, 0, 0, 0);
         layout->setSpacing(12);
         auto* plain = new BorderedButton("Cancel", BorderedButton::Look{}, row);
         auto* prominent = new BorderedButton("Start Session", prominentLook(), row);
         layout->addWidget(plain);
         layout->addWidget(prominent);
         plain->setObjectName("focused");
         return row;
       }},
      {"prominent-button",
       [](QWidget* parent) {
         auto* button = new BorderedButton("Start Session", prominentLook(), parent);
         button->setObjectName("focused");
         return button;
       }},
      {"chip",
       [](QWidget* parent) {
         auto* row = new QWidget(parent);
         auto* layout = new QHBoxLayout(row);
         layout->setContentsMargins(0, 0, 0, 0);
         layout->setSpacing(8);
         for (const char* title : {"Reading", "Writing", "Coding"}) {
           auto* chip = new GoalSuggestionChip(title, row);
           if (std::string(title) == "Writing") chip->setObjectName("focused");
           layout->addWidget(chip);
         }
         layout->addStretch(1);
         return row;
       }},
      {"segment",
       [](QWidget* parent) {
         SegmentedPicker::Look look;
         look.fillsWidth = false;
         auto* picker = new SegmentedPicker("Scoring", "scoring", {{"permissive", "Permissive"}, {"strict", "Strict"}},
                                            nullptr, parent, look);
         picker->setSelected(1);
         picker->segment(0)->setObjectName("focused");
         return picker;
       }},
      {"switch",
       [](QWidget* parent) {
         auto* toggle = new ToggleSwitch(parent);
         toggle->setChecked(true);
         toggle->setObjectName("focused");
         return toggle;
       }},
  };
  for (const Row& row : rows) {
    QWidget strip;
    strip.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(row.make(&strip), 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    strip.resize(360, strip.sizeHint().height());
    strip.show();
    strip.activateWindow();
    settle();
    FocusRing::setKeyboardNavigating(true);
    if (auto* focused = strip.findChild<QWidget*>("focused")) focused->setFocus(Qt::TabFocusReason);
    settle();
    save(strip, std::string("focus-") + row.name + "-" + scheme);
  }
  FocusRing::setKeyboardNavigating(false);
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
    focusRings(appearance);
    mainWindow(appearance);
  }
  std::cout << "screenshots written to " << folder.toStdString() << "\n";
  return 0;
}
