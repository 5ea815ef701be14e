// The words the program shows are true to this computer: no text names the Mac, macOS, its
// System Settings, its folders or its terms, or an xcconfig file. Read two ways: every widget of the main window's
// destinations and sheets, the tray panel and the mode explainers, in the states whose texts
// differ (permissions refused, restricted or missing, a session away or asleep, the banners
// of sleep and wake), each widget's texts, names and tooltips and what it paints itself; and
// every text literal of the program's sources, but for log lines and raw values (identifiers
// without a space, such as a bundle identifier or a fixed spelling of a name), which may say
// "Mac" where the data does.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/RootSplitView.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/ui/PaintedText.hpp"
#include "ui/kit/SessionModeExplainerSheet.hpp"
#include "ui/kit/TextField.hpp"

namespace lanternmoss::test {
namespace {

using P = CameraPermissionState;

// The Mac and its places, and the words of its platform where a Linux user meets others: an
// application ID, not a bundle identifier; an autostart entry, not a login-item registration;
// the data folder, not Application Support; and no build step (make install) as a place.
const QRegularExpression kMacWords(QStringLiteral(
    R"(\bMac\b|\bmacOS\b|System Settings|xcconfig|App(lication)? Support|[Bb]undle (ID|identifier)|login-item|make install)"));

void settleLinuxWords() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

QString pathOf(const QWidget& widget, const QWidget& root) {
  QString path = widget.objectName().isEmpty() ? QString(widget.metaObject()->className()) : widget.objectName();
  for (const QWidget* parent = widget.parentWidget(); parent && parent != &root; parent = parent->parentWidget())
    if (!parent->objectName().isEmpty()) path = parent->objectName() + "/" + path;
  return path;
}

// Every text `root` and its children show, name or paint, with where it stands.
std::vector<std::pair<QString, QString>> textsOf(QWidget& root) {
  std::vector<std::pair<QString, QString>> texts;
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* widget : widgets) {
    const QString where = pathOf(*widget, root);
    const auto add = [&](const QString& text) {
      if (!text.isEmpty()) texts.emplace_back(where, text);
    };
    add(widget->toolTip());
    add(widget->accessibleName());
    add(widget->accessibleDescription());
    add(widget->windowTitle());
    add(widget->statusTip());
    add(widget->whatsThis());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      add(field->text());
      add(field->placeholderText());
    }
    if (auto* field = qobject_cast<TextField*>(widget)) add(field->hint());
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) add(edit->toPlainText());
    if (auto* box = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < box->count(); ++i) add(box->itemText(i));
    for (const QAction* action : widget->actions()) {
      add(action->text());
      add(action->toolTip());
    }
    // What a widget paints itself (a card's description, a chart's labels), without its
    // children, which come on their own.
    // (A label paints its own text, and a plain container paints none.)
    const bool paintsText = !qobject_cast<QLabel*>(widget) && widget->metaObject() != &QWidget::staticMetaObject;
    if (paintsText && widget->isVisibleTo(&root) && widget->width() > 0 && widget->height() > 0) {
      TextRecordingDevice device(*widget);
      widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
      for (const PaintedTextItem& item : device.items()) add(item.text);
    }
  }
  return texts;
}

void expectNoMacWords(QWidget& root, const std::string& where) {
  for (const auto& [path, text] : textsOf(root))
    EXPECT_FALSE(kMacWords.match(text).hasMatch())
        << where << " / " << path.toStdString() << ": " << text.toStdString();
}

class LinuxWords : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    view->show();
    panel = std::make_unique<MenuBarPanel>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           MenuBarPanel::Actions{});
    panel->resize(372, 700);
    panel->show();
    settleLinuxWords();
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }

  // Every destination (or those whose words follow the permissions and the session: not the
  // rules and the challenges), every sheet the window raises by itself, the tray panel.
  void walk(const std::string& state, bool everyDestination = false) {
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    std::vector<AppDestination> destinations{AppDestination::home, AppDestination::sessions, AppDestination::analytics,
                                             AppDestination::privacy, AppDestination::settings};
    if (everyDestination) destinations.insert(destinations.end(), {AppDestination::rules, AppDestination::challenges});
    for (const AppDestination destination : destinations) {
      coordinator().interface.selectedDestination.set(destination);
      settleLinuxWords();
      expectNoMacWords(*view, state + " / " + std::string(rawValue(destination)));
    }
    const std::vector<std::pair<const char*, std::function<void(bool)>>> sheets{
        {"onboarding", [this](bool on) { coordinator().interface.showsFirstOpenOnboarding.set(on); }},
        {"session start prompt", [this](bool on) { coordinator().interface.showsSessionStartPrompt.set(on); }},
        {"browser setup",
         [this](bool on) {
           if (on)
             coordinator().presentBrowserSetupOnboarding("settings");
           else
             coordinator().interface.showsBrowserSetupOnboarding.set(false);
         }},
    };
    for (const auto& [name, show] : sheets) {
      show(true);
      settleLinuxWords();
      expectNoMacWords(*view, state + " / " + name);
      show(false);
      settleLinuxWords();
    }
    panel->refresh();
    settleLinuxWords();
    expectNoMacWords(*panel, state + " / tray panel");
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
  std::unique_ptr<MenuBarPanel> panel;
};

TEST_F(LinuxWords, NoScreenSheetOrPanelNamesTheMacInAnyStateThatChangesItsWords) {
  using N = NotificationPermissionState;
  const auto refused = [] {
    TextFixtureState state;
    state.cameraPermission = P::denied;
    state.notificationPermission = N::denied;
    state.accessibilityGranted = false;
    state.telemetryEnabled = true;
    state.telemetrySource = TelemetryPreferenceSource::userChoice;
    return state;
  };
  const auto restricted = [] {
    TextFixtureState state;
    state.cameraPermission = P::restricted;
    state.notificationPermission = N::unsupported;
    return state;
  };
  const auto noCamera = [] {
    TextFixtureState state;
    state.cameraPermission = P::unavailable;
    state.promptMode = FocusSessionMode::mixedStudy;
    return state;
  };
  const std::vector<std::pair<const char*, TextFixtureState>> states{
      {"nothing set up", {}},
      {"access refused", refused()},
      {"camera restricted", restricted()},
      {"no camera", noCamera()},
      {"away from the computer", running({segment(SessionState::away, "idle_afk")})},
      {"paused by sleep", paused("sleep", {segment(SessionState::away, "sleep")})},
      {"restricted camera in a session",
       [&] {
         TextFixtureState state = running({segment(SessionState::attentionRequired, "camera_restricted")});
         state.cameraPermission = P::restricted;
         return state;
       }()},
  };
  for (const auto& [name, state] : states) {
    test::apply(coordinator(), state);
    walk(name, &state == &states.front().second);
  }

  // The banners of the computer's sleep and wake, through the desktop's own events.
  test::apply(coordinator(), TextFixtureState{});
  harness.start("Essay", FocusSessionMode::screenFocus);
  harness.systemEvents().send(SystemEvent::willSleep);
  harness.loop().drain();
  ASSERT_TRUE(coordinator().interface.warningBanner.get().has_value());
  walk("asleep");
  harness.systemEvents().send(SystemEvent::didWake);
  harness.loop().drain();
  walk("awake");

  for (const FocusSessionMode mode : {FocusSessionMode::screenFocus, FocusSessionMode::mixedStudy,
                                      FocusSessionMode::strictAccountability, FocusSessionMode::cameraLess}) {
    SessionModeExplainerSheet explainer(
        mode, [] {}, [] {});
    explainer.resize(560, 560);
    explainer.show();
    settleLinuxWords();
    expectNoMacWords(explainer, "explainer of " + std::string(rawValue(mode)));
  }
}

// The literals of the sources of one file, adjacent ones joined as the compiler joins them,
// each with its line and the statement text before it.
struct Literal {
  QString text;
  int line;
  QString before;
};

std::vector<Literal> literalsOf(const QString& source) {
  static const QRegularExpression literal(QStringLiteral(R"re((?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)")re"));
  std::vector<Literal> literals;
  QRegularExpressionMatchIterator it = literal.globalMatch(source);
  qsizetype joinedEnd = -1;
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString text = match.captured(1);
    if (!literals.empty() && source.mid(joinedEnd, match.capturedStart() - joinedEnd).trimmed().isEmpty()) {
      literals.back().text += text;
    } else {
      const qsizetype start = match.capturedStart();
      // Back to the start of the statement: the last ';', '{' or '}' before the literal.
      qsizetype from = start;
      while (from > 0 && source[from - 1] != ';' && source[from - 1] != '{' && source[from - 1] != '}') --from;
      literals.push_back({text, static_cast<int>(source.left(start).count('\n')) + 1, source.mid(from, start - from)});
    }
    joinedEnd = match.capturedEnd();
  }
  return literals;
}

TEST(LinuxWordsInTheSources, NoTextLiteralNamesTheMacButLogLinesAndRawValues) {
  // A line for the log (a logger's call, or the message of a log call's format).
  static const QRegularExpression logged(
      QStringLiteral(R"(\b(logger\(\)|log|Logger)\b|\.(debug|info|notice|warning|error|fault)\s*\()"));
  const QString root = QStringLiteral(LM_SOURCE_DIR);
  int files = 0;
  for (const char* folder : {"model", "storage", "engine", "coordinator", "services", "Watchers", "platform", "ui",
                             "app", "safari-extension"}) {
    QDirIterator entries(root + "/" + folder, {"*.cpp", "*.hpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
      const QString path = entries.next();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      ++files;
      for (const Literal& literal : literalsOf(QString::fromUtf8(file.readAll()))) {
        if (!kMacWords.match(literal.text).hasMatch()) continue;
        // A raw value: an identifier or a fixed spelling, never a sentence.
        if (!literal.text.contains(' ')) continue;
        if (logged.match(literal.before).hasMatch()) continue;
        ADD_FAILURE() << path.mid(root.size() + 1).toStdString() << ":" << literal.line << ": "
                      << literal.text.toStdString();
      }
    }
  }
  EXPECT_GT(files, 100) << "the sources were not found under " << root.toStdString();
}

}  // namespace
}  // namespace lanternmoss::test
