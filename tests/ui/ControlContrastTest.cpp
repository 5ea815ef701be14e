// What a low-vision user needs to find a control and see its state: every kind of control the
// screens use stands 3:1 or more from what is around it (WCAG AA for non-text contrast), read
// from the real widgets where they are drawn, in both schemes. On every destination of the main
// window over a month of sessions, in the start prompt, a session's details and the tray panel,
// each control the keyboard stops on (and each field and picker) is measured in place: its edge,
// or the edge of the control it is part of, or, for a kind that shows only its chosen state
// apart (a picked mode, a selected row), that state's edge. A kind the table does not know fails,
// so a new kind of control cannot arrive unmeasured.
//
// And what a reader needs of every text: each text a widget paints (a label's and a text drawn by
// the widget itself alike) stands 4.5:1 or more from what it is drawn on (WCAG AA for text),
// read from the pixels of the window's own picture where the text is drawn, in both schemes, on
// every screen and sheet and in every state of a live session's card.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/MainWindow.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/RootSplitView.hpp"
#include "model/VocabularyTexts.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/ui/PaintedText.hpp"
#include "ui/kit/BlockButton.hpp"
#include "ui/kit/BrandWordmarkView.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"

namespace lanternmoss::test {
namespace {

void settleContrast() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// The widget's class as C++ names it (also a class of a source file's own).
std::string kindOf(const QWidget& widget) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && name ? name : typeid(widget).name();
  std::free(name);
  return kind;
}

// The greatest contrast of the first three pixels inside the control, from the middle of its
// leading side or of its top, with the pixel of its surroundings three pixels outside: the edge
// as drawn, where a rounded end's curve would thin it at one of the two.
double edgeContrast(QWidget& control) {
  for (QWidget* around = control.parentWidget(); around; around = around->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(around);
        area && area->widget() && area->widget()->isAncestorOf(&control))
      area->ensureWidgetVisible(&control, 8, 8);
  settleContrast();
  QWidget* window = control.window();
  const QPoint at = control.mapTo(window, QPoint(0, 0));
  const QImage side = window->grab(QRect(at.x() - 3, at.y() + control.height() / 2, 6, 1)).toImage();
  const QImage top = window->grab(QRect(at.x() + control.width() / 2, at.y() - 3, 1, 6)).toImage();
  double best = 0;
  for (int inside = 3; inside < 6; ++inside) {
    if (inside < side.width())
      best = std::max(best, Palette::contrast(side.pixelColor(inside, 0), side.pixelColor(0, 0)));
    if (inside < top.height())
      best = std::max(best, Palette::contrast(top.pixelColor(0, inside), top.pixelColor(0, 0)));
  }
  return best;
}

// The pieces of one run of text, read together: a painter may hand a label's zero-width break
// points over as items of their own, and the text between them comes in pieces.
std::vector<PaintedTextItem> joinedRuns(const std::vector<PaintedTextItem>& items) {
  std::vector<PaintedTextItem> runs;
  for (const PaintedTextItem& item : items) {
    if (!runs.empty()) {
      PaintedTextItem& last = runs.back();
      if (std::abs(last.baseline.y() - item.baseline.y()) < 0.5 && last.pen == item.pen &&
          std::abs(last.baseline.x() + last.width - item.baseline.x()) < 1.0) {
        last.text += item.text;
        last.width = item.baseline.x() + item.width - last.baseline.x();
        last.ascent = std::max(last.ascent, item.ascent);
        last.descent = std::max(last.descent, item.descent);
        continue;
      }
    }
    runs.push_back(item);
  }
  return runs;
}

// A text as it stands on the screen: the colour of its darkest or lightest stroke against the
// colour most of its box shows, which is what it is drawn on.
struct TextReading {
  double ratio = 0;
  QColor ink;
  QColor ground;
};

TextReading readText(const QImage& picture, const QRect& box) {
  std::unordered_map<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) ++counts[picture.pixel(x, y)];
  QRgb ground = 0;
  int most = -1;
  for (const auto& [rgb, count] : counts)
    if (count > most) std::tie(ground, most) = std::pair(rgb, count);
  TextReading reading{1, QColor(ground), QColor(ground)};
  for (const auto& [rgb, count] : counts)
    if (const double ratio = Palette::contrast(QColor(rgb), QColor(ground)); ratio > reading.ratio)
      reading = {ratio, QColor(rgb), QColor(ground)};
  return reading;
}

// The scroll area whose page holds `widget`, if any.
QScrollArea* scrollAreaOf(QWidget& widget) {
  for (QWidget* around = widget.parentWidget(); around; around = around->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(around);
        area && area->widget() && area->widget()->isAncestorOf(&widget))
      return area;
  return nullptr;
}

// How the table judges a kind of control.
enum class Judged {
  // Its own edge (or, filled, its fill) stands 3:1 from what is around it.
  edge,
  // It is drawn as part of another control, whose edge is measured: a segment of its picker, a
  // field inside the row that draws the field's shape.
  partOf,
  // It shows only its chosen state apart: that state's edge is measured while it is chosen.
  chosen,
  // What identifies it is its text or content, not a boundary (WCAG asks none of it): a list
  // of rows, a scroll area, a card whose title and cue say what it does.
  content,
};

struct KindRule {
  Judged judged;
  const char* why;
};

const std::map<std::string, KindRule>& kinds() {
  static const std::map<std::string, KindRule> table{
      {"lanternmoss::TextField", {Judged::edge, "a text field: its edge is where to type"}},
      {"lanternmoss::FormPicker", {Judged::edge, "a pop-up picker of a form"}},
      {"lanternmoss::BorderedButton", {Judged::edge, "a bordered or filled button"}},
      {"lanternmoss::ShareMenuButton", {Judged::edge, "Share"}},
      {"lanternmoss::(anonymous namespace)::InfoButton", {Judged::edge, "a mode's \"?\""}},
      {"lanternmoss::BlockButton", {Judged::edge, "a catalog choice; a block without a surface is text"}},
      {"lanternmoss::(anonymous namespace)::ExportCardButton", {Judged::edge, "an export card"}},
      {"lanternmoss::QuickRuleClassificationButton", {Judged::edge, "Productive, Neutral or Distracting"}},
      {"lanternmoss::GoalSuggestionChip", {Judged::edge, "a goal's suggestion"}},
      {"lanternmoss::ToggleSwitch", {Judged::edge, "a switch"}},
      {"lanternmoss::SessionControlButton", {Judged::edge, "a start, pause or stop button"}},
      {"lanternmoss::(anonymous namespace)::PickerSegment", {Judged::partOf, "a segment of its picker"}},
      {"lanternmoss::SessionStartSelectionCard", {Judged::chosen, "a mode's card, the picked one edged"}},
      {"lanternmoss::SessionSnapshotRow", {Judged::chosen, "a session's row, the selected one edged"}},
      {"lanternmoss::SidebarRow", {Judged::chosen, "a destination, the selected one edged"}},
      {"lanternmoss::SheetCloseButton", {Judged::content, "its x, in the secondary text colour, names it"}},
      {"lanternmoss::(anonymous namespace)::CardTapTarget", {Judged::content, "a card, named by its cue"}},
      {"QScrollArea", {Judged::content, "scrolls what it shows"}},
      {"lanternmoss::StateTimelineView", {Judged::content, "scrolls the timeline's blocks"}},
      {"QListWidget", {Judged::content, "a list of titled rows"}},
      {"QToolButton", {Judged::content, "a symbol or a title without a frame: a disclosure, a dismiss"}},
  };
  return table;
}

// The control that carries the edge of a part of another.
QWidget* carrierOf(QWidget& control) {
  if (auto* field = qobject_cast<TextField*>(&control); field && !field->isBordered()) return field->parentWidget();
  return control.parentWidget();
}

bool isChosen(const QWidget& control) {
  if (const auto* card = qobject_cast<const SessionStartSelectionCard*>(&control)) return card->card().isSelected;
  if (const auto* row = qobject_cast<const SessionSnapshotRow*>(&control)) return row->presentation().isSelected;
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->isChecked();
  return false;
}

class ControlsWhereTheyAre : public ::testing::TestWithParam<Appearance> {
 protected:
  ControlsWhereTheyAre() {
    Palette::setAppearanceOverride(GetParam());
    Palette::applyToApplication(GetParam());
    FocusRing::setKeyboardNavigating(false);
    {
      BucketStore store(harness.databasePath().string(), harness.clock());
      generated::storeRecentMonth(store, harness.clock().now(), systemLocaleContext());
    }
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    // Each mode explained before, so a pick is only a pick.
    for (const FocusSessionMode mode : {FocusSessionMode::screenFocus, FocusSessionMode::mixedStudy,
                                        FocusSessionMode::strictAccountability, FocusSessionMode::cameraLess})
      coordinator().dependencies().userDefaults->setBool(firstTapExplainerKey(mode), true);
    // The screens in a window whose toolbar holds the status, as the main window places it: on its
    // own the view would leave the status over the sidebar's top.
    host = std::make_unique<QMainWindow>();
    view = new RootSplitView(coordinator().shared_from_this(), coordinator().shared_from_this(),
                             &LanternmossApp::sheetContentOf, host.get());
    host->setCentralWidget(view);
    MainWindow::placeStatus(*MainWindow::addStatusToolbar(*host), *view->toolbarStatus());
    host->resize(1180, 900);
    host->show();
    host->activateWindow();
    settleContrast();
  }
  ~ControlsWhereTheyAre() override {
    host.reset();
    Palette::setAppearanceOverride(std::nullopt);
  }

  SessionCoordinator& coordinator() { return harness.coordinator(); }

  void show(AppDestination destination) {
    view->findChild<QAbstractButton*>(QStringLiteral("sidebar.") + QString::fromUtf8(rawValue(destination).data()))
        ->click();
    settleContrast();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What a screen asks of the coordinator on showing (the period's figures and records) runs
    // on the coordinator's loop.
    harness.loop().drain();
    settleContrast();
  }

  // Measures every control the keyboard stops on in `root`, with its fields and pickers.
  void measure(QWidget& root, const std::string& place) {
    SCOPED_TRACE(place);
    for (QWidget* control : root.findChildren<QWidget*>()) {
      if (!control->isVisible() || !control->isEnabled() || control->window() != root.window()) continue;
      const bool stop = (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy();
      const bool segment = kindOf(*control) == "lanternmoss::(anonymous namespace)::PickerSegment";
      if (!stop && !segment && !qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control)) continue;
      const std::string kind = kindOf(*control);
      const auto rule = kinds().find(kind);
      if (rule == kinds().end()) {
        ADD_FAILURE() << control->objectName().toStdString()
                      << " is a kind of control the table does not know: " << kind;
        continue;
      }
      QWidget* measured = control;
      switch (rule->second.judged) {
        case Judged::content:
          continue;
        case Judged::chosen:
          if (!isChosen(*control)) continue;
          break;
        case Judged::partOf:
          measured = carrierOf(*control);
          break;
        case Judged::edge:
          if (auto* block = qobject_cast<BlockButton*>(control); block && !block->surface()) continue;
          if (auto* field = qobject_cast<TextField*>(control); field && !field->isBordered())
            measured = carrierOf(*control);
          break;
      }
      const std::string name = measured->objectName().toStdString();
      if (!measuredNames_.insert(place + "/" + name + "/" + std::to_string(reinterpret_cast<std::uintptr_t>(measured)))
               .second)
        continue;
      kindsSeen.insert(kind);
      namesSeen.insert(name);
      EXPECT_GE(edgeContrast(*measured), 3.0) << name << " (" << kind << ", " << rule->second.why << ")";
    }
  }

  // Measures every text the widgets of `root` paint, each where it is drawn on the window's
  // picture (scrolled into view first), and keeps what it read.
  void measureTexts(QWidget& root, const std::string& place) {
    SCOPED_TRACE(place);
    QWidget* window = root.window();
    std::vector<QWidget*> widgets{&root};
    for (QWidget* child : root.findChildren<QWidget*>()) widgets.push_back(child);
    QImage picture;
    for (QWidget* widget : widgets) {
      // WCAG asks nothing of a control that is turned off.
      if (!widget->isVisible() || !widget->isEnabled() || widget->window() != window) continue;
      // Nor of a logotype, which keeps the brand's colours (newer Qt hands its drawing over as text).
      if (qobject_cast<BrandWordmarkView*>(widget)) continue;
      // What the widget draws itself, its children apart.
      TextRecordingDevice device(*widget);
      widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
      for (const PaintedTextItem& item : joinedRuns(device.items())) {
        if (item.text.trimmed().isEmpty() || item.width < 1 || item.pen.alpha() == 0) continue;
        const QRect whole =
            QRectF(item.baseline.x(), item.baseline.y() - item.ascent, item.width, item.ascent + item.descent)
                .toAlignedRect();
        const QRect drawn = whole & widget->rect();
        if (drawn.isEmpty()) continue;
        if (!(QRegion(drawn) - widget->visibleRegion()).isEmpty()) {
          if (QScrollArea* area = scrollAreaOf(*widget)) {
            const QPoint centre = widget->mapTo(area->widget(), drawn.center());
            area->ensureVisible(centre.x(), centre.y(), drawn.width() / 2 + 8, drawn.height() / 2 + 8);
            settleContrast();
            picture = QImage();
          }
        }
        // Only what shows: a text cut by what holds it is read where it is seen.
        const QRect seen = drawn & widget->visibleRegion().boundingRect();
        // Less than half of a line shows (the last row a list cuts): nobody reads it there.
        if (seen.height() * 2 < whole.height()) continue;
        if (picture.isNull()) picture = window->grab().toImage();
        const QRect box(widget->mapTo(window, seen.topLeft()), seen.size());
        const TextReading reading = readText(picture, box & picture.rect());
        textsSeen.insert(item.text.toStdString());
        EXPECT_GE(reading.ratio, 4.5) << "\"" << item.text.toStdString() << "\" in "
                                      << widget->objectName().toStdString() << " (" << kindOf(*widget)
                                      << "): " << reading.ink.name().toStdString() << " on "
                                      << reading.ground.name().toStdString();
      }
    }
  }

  // Every screen over the month, then the start prompt and a session's details, each handed to
  // `look` once it shows.
  void visitEveryScreenAndSheet(const std::function<void(QWidget&, const std::string&)>& look) {
    // Home with a mode picked and the goal one of its suggestions: the picked card and the goal's
    // chip show their chosen state.
    show(AppDestination::home);
    view->findChild<QAbstractButton*>("sessionModeCard.mixed_study")->click();
    coordinator().interface.sessionStartGoalText.set("Reading");
    settleContrast();
    look(*host, "Home");
    // A session selected in the list; the rules as their catalog made them.
    coordinator().interface.selectedSessionID.set(coordinator().history.recentSessions.get().front().session.id);
    for (const AppDestination destination :
         {AppDestination::sessions, AppDestination::challenges, AppDestination::analytics, AppDestination::rules,
          AppDestination::privacy, AppDestination::settings}) {
      show(destination);
      // The records arrive once the period's figures are read, off the main thread: on a loaded
      // machine that takes what it takes, so the wait is for the records, within a minute.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (destination == AppDestination::analytics && std::chrono::steady_clock::now() < deadline) {
        if (auto* share = view->findChild<QWidget*>("recordShareButton"); share && share->isVisible()) break;
        harness.loop().drain();
        settleContrast();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      look(*host, std::string(rawValue(destination)));
    }

    // The start prompt over the home screen.
    show(AppDestination::home);
    coordinator().requestSessionStart(true, true);
    settleContrast();
    ASSERT_NE(view->sheetHost().current(), nullptr);
    look(*view->sheetHost().current(), "start prompt");
    coordinator().dismissSessionStartPrompt();
    settleContrast();

    // A session's details.
    coordinator().openSessionDetail(coordinator().history.recentSessions.get().front().session.id);
    settleContrast();
    ASSERT_NE(view->sheetHost().current(), nullptr);
    look(*view->sheetHost().current(), "session detail");
  }

  CoordinatorHarness harness;
  std::unique_ptr<QMainWindow> host;
  RootSplitView* view = nullptr;
  std::set<std::string> kindsSeen;
  std::set<std::string> textsSeen;
  std::set<std::string> namesSeen;

 private:
  std::set<std::string> measuredNames_;
};

TEST_P(ControlsWhereTheyAre, EveryKindOfControlOnEveryScreenStandsThreeToOneFromWhatIsAroundIt) {
  visitEveryScreenAndSheet([this](QWidget& root, const std::string& place) { measure(root, place); });
  if (HasFatalFailure()) return;

  // The controls the low-vision check found wanting, among them: the rule editor's pickers and
  // value, the challenge fields, Share on a record's tinted card, the camera's filled button.
  for (const char* name : {"ruleKindPicker", "ruleValueField", "challengeJoinToken", "recordShareButton",
                           "cameraPrimaryButton", "ruleTemplate.default", "ruleSearchRow"})
    EXPECT_TRUE(namesSeen.contains(name)) << name;
  // What the screens use, measured or judged by their content: every kind the table names.
  for (const char* expected :
       {"lanternmoss::TextField", "lanternmoss::FormPicker", "lanternmoss::BorderedButton",
        "lanternmoss::ShareMenuButton", "lanternmoss::(anonymous namespace)::InfoButton", "lanternmoss::BlockButton",
        "lanternmoss::GoalSuggestionChip", "lanternmoss::ToggleSwitch",
        "lanternmoss::(anonymous namespace)::ExportCardButton", "lanternmoss::SessionControlButton",
        "lanternmoss::(anonymous namespace)::PickerSegment", "lanternmoss::SessionStartSelectionCard",
        "lanternmoss::SessionSnapshotRow", "lanternmoss::SidebarRow"})
    EXPECT_TRUE(kindsSeen.contains(expected)) << expected;
}

// The tray panel during a session, its source classified: the classification buttons, the chosen
// one among them, and the session's buttons.
TEST_P(ControlsWhereTheyAre, ThePanelsControlsAndItsChosenClassificationStandThreeToOne) {
  host.reset();
  view = nullptr;
  harness.start();
  harness.activeWindow().activate({"org.example.Reader", "Reader", 42, "chapter.pdf", WindowKind::normal});
  harness.loop().drain();
  const std::optional<RuleTarget> target = coordinator().currentClassificationTarget();
  ASSERT_TRUE(target.has_value());
  ASSERT_TRUE(coordinator().classifyTarget(*target, RuleClassification::neutral));
  MenuBarPanel panel(coordinator().shared_from_this(), coordinator().shared_from_this(), {});
  panel.show();
  settleContrast();
  measure(panel, "panel");
  measureTexts(panel, "panel");
  EXPECT_TRUE(kindsSeen.contains("lanternmoss::QuickRuleClassificationButton"));
}

// The texts of every screen and sheet and of the tray panel, the windows as a month of sessions
// leaves them.
TEST_P(ControlsWhereTheyAre, EveryTextOnEveryScreenAndSheetStandsFourAndAHalfToOne) {
  visitEveryScreenAndSheet([this](QWidget& root, const std::string& place) { measureTexts(root, place); });
  if (HasFatalFailure()) return;
  // The screens' own titles were read, so the walk reached them.
  for (const char* title : {"Sessions", "Rules", "Privacy", "Settings"})
    EXPECT_TRUE(textsSeen.contains(title)) << title;
  // And the toolbar's, where the window puts it.
  EXPECT_TRUE(textsSeen.contains("Ready"));
}

// A live session's card in each state that can fill most of it: the steady layout while focused
// (the clock, the goal, the settings and when it started), the full layout otherwise (the goal's
// box and the state card), and in both the breakdown's bar with its segments' names and a tile
// per state with its share.
TEST_P(ControlsWhereTheyAre, EveryTextOfALiveSessionsCardStandsFourAndAHalfToOneInEachState) {
  using S = SessionState;
  const std::vector<std::pair<S, const char*>> states{{S::neutral, "neutral_match"},
                                                      {S::attentionRequired, "attention_required"},
                                                      {S::phoneDistraction, "phone_visible"},
                                                      {S::digitalDistraction, "distracting_app"},
                                                      {S::away, "idle_afk"},
                                                      {S::unknown, "camera_stale"},
                                                      {S::focused, "productive_match"}};
  show(AppDestination::home);
  for (const auto& [mostly, reason] : states) {
    // Half a minute of each other state, then most of the session in this one, still going.
    TextFixtureState live = running();
    live.session->goalText = "Essay on tides";
    live.session->sessionMode = FocusSessionMode::mixedStudy;
    live.session->scoringMode = FocusScoringMode::strict;
    live.session->startedAt = kTextNow - 1200;
    Date at = live.session->startedAt;
    std::int64_t id = 1;
    for (const auto& [state, why] : states) {
      if (state == mostly) continue;
      StateSegmentRecord other = segment(state, why);
      other.id = id++;
      other.startedAt = at;
      other.endedAt = at += 30;
      live.segments.push_back(other);
    }
    StateSegmentRecord last = segment(mostly, reason);
    last.id = id;
    last.startedAt = at;
    last.endedAt = kTextNow;
    live.segments.push_back(last);
    test::apply(coordinator(), live);
    harness.loop().drain();
    settleContrast();
    // The card as it stays, once the new state's flash over it has passed (on the screen's own
    // timers, in real time).
    auto* hero = view->findChild<LiveSessionHero*>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hero && hero->flashOpacity() > 0 && std::chrono::steady_clock::now() < deadline) {
      harness.loop().advance(0.1);
      settleContrast();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(hero && hero->flashOpacity() == 0);
    measureTexts(*host, std::string("live session, mostly ") + std::string(rawValue(mostly)));
  }
  for (const char* text : {"Session Goal", "Essay on tides", "Session Breakdown", "Focused", "Distracted"})
    EXPECT_TRUE(textsSeen.contains(text)) << text;
  EXPECT_TRUE(std::any_of(textsSeen.begin(), textsSeen.end(), [](const std::string& text) {
    return text.starts_with("Started ");
  })) << "when the session started";
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, ControlsWhereTheyAre, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const ::testing::TestParamInfo<Appearance>& scheme) {
                           return scheme.param == Appearance::dark ? "Dark" : "Light";
                         });

}  // namespace
}  // namespace lanternmoss::test
