// Using the interface without a mouse and with a screen reader, in-process: what the kit's
// widgets tell assistive technologies (roles, names, states, actions, what a shown sheet hides),
// what the charts say of their values, the focus ring that follows the keyboard, a sheet that
// keeps the keyboard and gives it back, and every screen's Tab order.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/RootSplitView.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/ui/ReaderEvents.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/AnalyticsCharts.hpp"
#include "ui/kit/BlockButton.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/FormPicker.hpp"
#include "ui/kit/Hatch.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/ToggleSwitch.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/presenters/ChartDescriptions.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/RuleListPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/rules/RuleListCard.hpp"

namespace lanternmoss::test {
namespace {

const LocaleContext kUtc{"en_US", "UTC"};
// Monday 9 March 2026, 12:00 UTC.
constexpr Date kMondayNoon = 1773057600;
constexpr Date kDay = 86400;

BorderedButton::Look prominentLook() {
  BorderedButton::Look look;
  look.prominent = true;
  return look;
}

QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

std::vector<QObject*> childrenOf(QAccessibleInterface* node) {
  std::vector<QObject*> children;
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface* child = node->child(i)) children.push_back(child->object());
  return children;
}

// Whether a walk down from `root`, as a screen reader's, meets `target`.
bool reaches(QAccessibleInterface* root, const QObject* target) {
  if (root->object() == target) return true;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* child = root->child(i); child && reaches(child, target)) return true;
  return false;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void activate(QWidget& window) {
  window.show();
  window.activateWindow();
  settle();
}

double contrast(const QColor& a, const QColor& b) { return Palette::contrast(a, b); }

QColor over(const QColor& top, const QColor& below) {
  const double alpha = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * alpha + below.redF() * (1 - alpha)),
                          static_cast<float>(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                          static_cast<float>(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

TEST(ChartDescriptions, ReadEveryDayInDateOrderWithItsValueUpToToday) {
  // Given out of order, read by date; the rate as the axis words it.
  EXPECT_EQ(focusTrendDescription({{kMondayNoon + kDay, 0.0, 0}, {kMondayNoon, 0.624, 1800}}, kUtc, kMondayNoon + kDay),
            "Mon, Mar 9: 62%; Tue, Mar 10: 0%");
  EXPECT_EQ(focusTrendDescription({}, kUtc, kMondayNoon), "");
  // A week shown on its Monday: the chart ends at today, and so does what it says.
  std::vector<DayFocusTrendPoint> week;
  std::vector<DayBreakdownPoint> weekBreakdown;
  for (int day = 0; day < 7; ++day) {
    week.push_back({kMondayNoon + day * kDay, 0.0, 0});
    weekBreakdown.push_back({.day = kMondayNoon + day * kDay});
  }
  week.front().focusRate = 0.5;
  EXPECT_EQ(focusTrendDescription(week, kUtc, kMondayNoon + 60), "Mon, Mar 9: 50%");
  EXPECT_EQ(dailyBreakdownDescription(weekBreakdown, kUtc, kMondayNoon + 60), "Mon, Mar 9: no time charted");

  struct Case {
    const char* name;
    std::vector<DayBreakdownPoint> points;
    const char* description;
  };
  const std::vector<Case> cases{
      {"the charted states in stacking order, minutes rounded",
       {{.day = kMondayNoon, .focused = 1500, .neutral = 600, .phone = 90, .digital = 30, .away = 120, .unknown = 60}},
       "Mon, Mar 9: Focused 25m, Neutral 10m, Phone Visible 2m, Distracted 1m, Away 2m, Unknown 1m"},
      {"attention and setup are not charted, empty states not read",
       {{.day = kMondayNoon, .focused = 60, .attention = 600, .setup = 300}},
       "Mon, Mar 9: Focused 1m"},
      {"a day without charted time",
       {{.day = kMondayNoon + kDay, .neutral = 60}, {.day = kMondayNoon, .attention = 600}},
       "Mon, Mar 9: no time charted; Tue, Mar 10: Neutral 1m"},
  };
  for (const Case& one : cases)
    EXPECT_EQ(dailyBreakdownDescription(one.points, kUtc, kMondayNoon + kDay), one.description) << one.name;
}

TEST(ChartDescriptions, TheChartsAreChartsThatCarryTheirDescription) {
  FocusTrendChart trend(kUtc);
  trend.setPoints({{kMondayNoon, 0.5, 900}}, kMondayNoon);
  DailyBreakdownChart breakdown(kUtc);
  breakdown.setPoints({{.day = kMondayNoon, .focused = 600}}, kMondayNoon);
  for (auto [chart, name, description] :
       {std::tuple<QWidget*, const char*, const char*>{&trend, "Focus Trend", "Mon, Mar 9: 50%"},
        {&breakdown, "Breakdown", "Mon, Mar 9: Focused 10m"}}) {
    QAccessibleInterface* node = accessible(chart);
    EXPECT_EQ(node->role(), QAccessible::Chart) << name;
    EXPECT_EQ(node->text(QAccessible::Name), name);
    EXPECT_EQ(node->text(QAccessible::Description), description);
  }
}

// Text in any named colour stands 4.5:1 or more (WCAG AA) from the surfaces it is drawn on, in
// both schemes: the window, the controls' background, a card, and a tint's own faint fill (a
// pill, a tinted card); white text and symbols on a colour used as a surface stand as far.
TEST(PaletteContrast, TextInEveryNamedColourMeetsAAOnItsSurfacesInBothSchemes) {
  const std::vector<std::pair<const char*, NamedColor>> texts{
      {"primary", NamedColor::primary}, {"secondary", NamedColor::secondary}, {"accent", NamedColor::accent},
      {"green", NamedColor::green},     {"blue", NamedColor::blue},           {"orange", NamedColor::orange},
      {"red", NamedColor::red},         {"yellow", NamedColor::yellow},       {"gray", NamedColor::gray},
      {"teal", NamedColor::teal},       {"mint", NamedColor::mint},           {"indigo", NamedColor::indigo},
      {"cyan", NamedColor::cyan}};
  const QColor white = Palette::color(NamedColor::white, Appearance::light);
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    const bool dark = appearance == Appearance::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor window = Palette::color(NamedColor::windowBackground, appearance);
    const QColor control = Palette::color(NamedColor::controlBackground, appearance);
    const QColor card = dark ? over(Palette::color(NamedColor::controlBackground, appearance, 0.72), window) : white;
    for (const auto& [name, color] : texts) {
      SCOPED_TRACE(name);
      const bool tint = color != NamedColor::primary && color != NamedColor::secondary;
      std::vector<QColor> surfaces{window, control, card};
      if (tint) surfaces.push_back(over(Palette::color(color, appearance, 0.16), card));
      for (const QColor& surface : surfaces)
        EXPECT_GE(contrast(over(Palette::color(color, appearance), surface), surface), 4.5)
            << surface.name().toStdString();
      if (!tint) continue;
      for (const QColor& surface : {window, card})
        EXPECT_GE(contrast(white, over(Palette::fill(color, appearance), surface)), 4.5);
    }
  }
}

namespace {

// The edge a bordered button of the look `change` makes of the default draws in `appearance`.
QColor buttonEdge(const std::function<void(BorderedButton::Look&)>& change, Appearance appearance) {
  BorderedButton::Look look;
  if (change) change(look);
  Palette::setAppearanceOverride(appearance);
  const BorderedButton button("Cancel", std::move(look));
  Palette::setAppearanceOverride(std::nullopt);
  return button.borderColor();
}

}  // namespace

// The parts that show a control and its state stand 3:1 or more (WCAG AA for non-text contrast)
// from what is beside them, in both schemes: a switch on the window, a card or a sheet, its knob
// on its track, on or off; a picker's edge on its surface, its selected segment's edge on the track;
// the edge of a button that is not filled on its surface.
TEST(PaletteContrast, ControlPartsStandThreeToOneFromWhatIsBesideThemInBothSchemes) {
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    const bool dark = appearance == Appearance::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor window = Palette::color(NamedColor::windowBackground, appearance);
    const QColor card = dark ? over(Palette::color(NamedColor::controlBackground, appearance, 0.72), window)
                             : Palette::color(NamedColor::white, appearance);
    const auto part = [appearance](ControlPart which) { return Palette::control(which, appearance); };
    struct Case {
      const char* name;
      QColor part;
      std::vector<QColor> beside;
    };
    const std::vector<Case> cases{
        {"off switch's track", part(ControlPart::switchTrackOff), {window, card}},
        {"on switch's edge", Palette::color(NamedColor::accent, appearance), {window, card}},
        {"knob on the off track", part(ControlPart::switchKnob), {part(ControlPart::switchTrackOff)}},
        {"knob on the on track", part(ControlPart::switchKnob), {Palette::fill(NamedColor::accent, appearance)}},
        {"picker's edge", part(ControlPart::pickerBorder), {window, card}},
        {"selected segment's edge", part(ControlPart::pickerSelectionBorder), {part(ControlPart::pickerTrack)}},
        {"plain button's edge", buttonEdge({}, appearance), {window, card}},
        {"tinted button's edge",
         buttonEdge([](auto& look) { look.tint = NamedColor::orange; }, appearance),
         {window, card}},
        {"destructive button's edge",
         buttonEdge([](auto& look) { look.destructive = true; }, appearance),
         {window, card}},
        {"filled button's edge", buttonEdge([](auto& look) { look.prominent = true; }, appearance), {window, card}},
        {"field's edge", part(ControlPart::fieldBorder), {window, card, part(ControlPart::fieldBackground)}},
    };
    for (const Case& one : cases) {
      SCOPED_TRACE(one.name);
      EXPECT_EQ(one.part.alpha(), 255);
      for (const QColor& beside : one.beside)
        EXPECT_GE(contrast(one.part, beside), 3.0)
            << one.part.name().toStdString() << " on " << beside.name().toStdString();
    }
    // The titles are read on the track and on the selected segment.
    for (const QColor& surface : {part(ControlPart::pickerTrack), part(ControlPart::pickerSelection)})
      EXPECT_GE(contrast(over(Palette::color(NamedColor::primary, appearance), surface), surface), 4.5)
          << surface.name().toStdString();
  }
}

// Phone time and digital distraction share their red: phone time's stripes stand 3:1 from it in
// both schemes, so the two are told apart by more than a faint texture.
TEST(PaletteContrast, PhoneTimesStripesStandThreeToOneFromItsRed) {
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    const QColor red = Palette::color(NamedColor::red, appearance);
    EXPECT_GE(contrast(hatchColor(red), red), 3.0) << (appearance == Appearance::dark ? "dark" : "light");
  }
}

TEST(KitAccessibility, TheKitsButtonsAreNamedLeavesWithTheirRoleStateAndAction) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new BorderedButton("Start", BorderedButton::Look{}, &window);
  button->setAccessibleName("Start Session");
  int presses = 0;
  QObject::connect(button, &QAbstractButton::clicked, [&presses] { ++presses; });
  // A block whose label is made of widgets is still one control.
  auto* block = new BlockButton(std::nullopt, &window);
  auto* blockLayout = new QVBoxLayout(block);
  blockLayout->addWidget(new QLabel("Export", block));
  blockLayout->addWidget(new SymbolBadge("checkmark.seal.fill"_symbol, Qt::black, Qt::transparent, 13, 13, block));
  block->setAccessibleName("Export Sessions");
  auto* toggle = new ToggleSwitch(&window);
  toggle->setAccessibleName("Launch at Login");
  auto* picker =
      new SegmentedPicker("Scoring", "scoring", {{"permissive", "Permissive"}, {"strict", "Strict"}}, nullptr, &window);
  picker->setSelected(1);
  // Cards and classification buttons drawn selected or not say so as their checked state.
  auto* chosenMode =
      new SessionStartSelectionCard(SessionModeCardPresentation::make(FocusSessionMode::mixedStudy, true), &window);
  auto* otherMode =
      new SessionStartSelectionCard(SessionModeCardPresentation::make(FocusSessionMode::cameraLess, false), &window);
  auto* savedClassification = new QuickRuleClassificationButton(RuleClassification::neutral, &window);
  savedClassification->setSelected(true);
  auto* otherClassification = new QuickRuleClassificationButton(RuleClassification::distracting, &window);
  for (QWidget* widget : std::initializer_list<QWidget*>{button, block, toggle, picker, chosenMode, otherMode,
                                                         savedClassification, otherClassification})
    layout->addWidget(widget);
  window.show();

  struct Case {
    QWidget* widget;
    QAccessible::Role role;
    const char* name;
    bool checked;
    const char* action;
  };
  for (const Case& one : {Case{button, QAccessible::PushButton, "Start Session", false, "Press"},
                          Case{block, QAccessible::PushButton, "Export Sessions", false, "Press"},
                          Case{toggle, QAccessible::CheckBox, "Launch at Login", false, "Toggle"},
                          Case{picker->segment(0), QAccessible::RadioButton, "Permissive", false, "Toggle"},
                          Case{picker->segment(1), QAccessible::RadioButton, "Strict", true, "Toggle"},
                          Case{chosenMode, QAccessible::RadioButton, "Choose Mixed Study", true, "Press"},
                          Case{otherMode, QAccessible::RadioButton, "Choose Camera-less", false, "Press"},
                          Case{savedClassification, QAccessible::PushButton, "Neutral", true, "Press"},
                          Case{otherClassification, QAccessible::PushButton, "Distracting", false, "Press"}}) {
    SCOPED_TRACE(one.name);
    QAccessibleInterface* node = accessible(one.widget);
    EXPECT_EQ(node->role(), one.role);
    EXPECT_EQ(node->text(QAccessible::Name), one.name);
    EXPECT_EQ(node->state().checked, one.checked);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_TRUE(node->actionInterface()->actionNames().contains(one.action));
  }

  accessible(button)->actionInterface()->doAction("Press");
  EXPECT_EQ(presses, 1);
  accessible(toggle)->actionInterface()->doAction("Toggle");
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_TRUE(accessible(toggle)->state().checked);
  button->setEnabled(false);
  EXPECT_FALSE(accessible(button)->actionInterface()->actionNames().contains("Press"));
  accessible(button)->actionInterface()->doAction("Press");
  EXPECT_EQ(presses, 1);
}

// A form's picker is a combo box named by its label whose text is the chosen option, selected
// while the picker has the keyboard (so a reader says the new option when the text is replaced:
// the screen-reader test hears it); its list is in the tree only while it shows.
TEST(KitAccessibility, APickerIsNamedByItsLabelWithTheChosenOptionAsItsSelectedText) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel("Rule Type", &window);
  auto* picker = new FormPicker(&window);
  picker->addItems({"Website", "App", "App Group"});
  label->setBuddy(picker);
  layout->addWidget(label);
  layout->addWidget(picker);
  activate(window);
  picker->clearFocus();
  QAccessibleInterface* node = accessible(picker);
  EXPECT_EQ(node->role(), QAccessible::ComboBox);
  EXPECT_EQ(node->text(QAccessible::Name), "Rule Type");
  EXPECT_EQ(node->text(QAccessible::Value), "Website");
  QAccessibleTextInterface* text = node->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), "Website");
  EXPECT_EQ(text->selectionCount(), 0);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_VERSION < QT_VERSION_CHECK(6, 11, 0)
  // Its value text says the option too, for readers that ask for that first.
  const auto valueText = [&] {
    auto* attributes =
        static_cast<QAccessibleAttributesInterface*>(node->interface_cast(QAccessible::AttributesInterface));
    return attributes ? attributes->attributeValue(QAccessible::Attribute::Custom)
                            .value<QHash<QString, QString>>()
                            .value("valuetext")
                      : QString("(no attributes)");
  };
  EXPECT_EQ(valueText(), "Website");
#endif
  EXPECT_TRUE(node->state().expandable);
  EXPECT_FALSE(node->state().expanded);
  EXPECT_EQ(node->childCount(), 0);

  picker->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, 7));

  QTest::keyClick(picker, Qt::Key_Down);
  settle();
  EXPECT_EQ(picker->currentText(), "App");
  EXPECT_EQ(node->text(QAccessible::Name), "Rule Type");
  EXPECT_EQ(node->text(QAccessible::Value), "App");
  EXPECT_EQ(text->text(0, text->characterCount()), "App");
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_VERSION < QT_VERSION_CHECK(6, 11, 0)
  EXPECT_EQ(valueText(), "App");
#endif
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, 3));

  // The list shows: it is the picker's child and the picker is expanded, until it closes.
  picker->showPopup();
  settle();
  EXPECT_TRUE(node->state().expanded);
  ASSERT_EQ(node->childCount(), 1);
  EXPECT_EQ(node->child(0)->object(), picker->view());
  picker->hidePopup();
  settle();
  EXPECT_FALSE(node->state().expanded);
  EXPECT_EQ(node->childCount(), 0);
}

TEST(KitAccessibility, AFieldsExampleIsDrawnInItNotToldAsItsDescription) {
  TextField field;
  field.setAccessibleName("Session Goal");
  field.setHint("Study");
  field.resize(200, field.sizeHint().height());
  const QImage withHint = field.grab().toImage();
  field.setHint(QString());
  const QImage bare = field.grab().toImage();
  EXPECT_NE(withHint, bare);
  field.setHint("Study");
  EXPECT_EQ(accessible(&field)->text(QAccessible::Name), "Session Goal");
  EXPECT_EQ(accessible(&field)->text(QAccessible::Description), "");
  field.setText("Essay");
  EXPECT_EQ(accessible(&field)->text(QAccessible::Value), "Essay");
}

// A text that repeats the name of the control it lies on is read once, as that control.
TEST(KitAccessibility, ATextHiddenFromTheTreeLeavesItWithWhatItHolds) {
  QWidget card;
  auto* layout = new QVBoxLayout(&card);
  auto* cue = new QWidget(&card);
  auto* cueLayout = new QVBoxLayout(cue);
  auto* cueText = new QLabel("Open Browser Setup", cue);
  cueLayout->addWidget(cueText);
  auto* status = new QLabel("Browser Setup Optional", &card);
  layout->addWidget(cue);
  layout->addWidget(status);
  card.show();
  EXPECT_TRUE(reaches(accessible(&card), cueText));
  accessibility::hideFromTree(*cue);
  EXPECT_FALSE(reaches(accessible(&card), cueText));
  EXPECT_EQ(childrenOf(accessible(&card)), std::vector<QObject*>{status});
}

// A segment names its picker as its label, so that a reader says the choice beside the segment
// the keyboard lands on ("Scoring Mode", "Strict"); a button of its own has no such label.
TEST(KitAccessibility, ASegmentedPickersSegmentsAreLabelledByThePicker) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* picker = new SegmentedPicker(
      "Scoring Mode", "scoringMode", {{"permissive", "Permissive"}, {"strict", "Strict"}}, [](int) {}, &window);
  auto* plain = new BorderedButton("Save", BorderedButton::Look{}, &window);
  layout->addWidget(picker);
  layout->addWidget(plain);
  window.show();
  for (int i = 0; i < picker->count(); ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* segment = accessible(picker->segment(i));
    EXPECT_EQ(segment->role(), QAccessible::RadioButton);
    EXPECT_EQ(segment->text(QAccessible::Name), i == 0 ? "Permissive" : "Strict");
    const auto labels = segment->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), picker);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Scoring Mode");
  }
  EXPECT_TRUE(accessible(plain)->relations(QAccessible::Label).isEmpty());
}

// A name that moves with the clock (a running duration) is read as it is whenever a reader asks,
// on a kit button and on a plain widget alike; a name set again unchanged stays as it was.
TEST(KitAccessibility, ANameThatMovesWithTheClockIsReadAsItIsWhenAsked) {
  BorderedButton tile("Focused", BorderedButton::Look{});
  QWidget plate;
  for (const char* name : {"Focused 00:00:04, 69%", "Focused 00:00:05, 70%"}) {
    accessibility::setTickingName(tile, name);
    accessibility::setTickingName(plate, name);
    EXPECT_EQ(accessible(&tile)->text(QAccessible::Name), name);
    EXPECT_EQ(accessible(&plate)->text(QAccessible::Name), name);
  }

  // A session's button, given its presentation again at every tick, keeps its name.
  SessionControlButton button(12);
  const SessionControlButtonPresentation pause{SessionAction::pause,      "pause.fill"_symbol,
                                               SessionControlTone::pause, SessionControlProminence::prominent,
                                               "Pause the session.",      "Pause Session"};
  for (int tick = 0; tick < 3; ++tick) button.setPresentation(pause);
  EXPECT_EQ(accessible(&button)->text(QAccessible::Name), "Pause Session");
  QWidget widget;
  for (const char* name : {"Pause Session", "Pause Session", "Resume Session"}) accessibility::setName(widget, name);
  EXPECT_EQ(widget.accessibleName(), "Resume Session");
  accessibility::setDescription(widget, "Pauses the session.");
  EXPECT_EQ(widget.accessibleDescription(), "Pauses the session.");
}

// A segmented picker is one stop, as a group of radio buttons is: Tab reaches the selected
// segment, and the arrows move along the segments, round from the last to the first, choosing
// each one they reach.
TEST(KitKeyboard, ASegmentedPickerIsOneTabStopWhoseArrowsMoveAndChoose) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new BorderedButton("Before", BorderedButton::Look{}, &window);
  std::vector<int> chosen;
  SegmentedPicker* picker = nullptr;
  picker = new SegmentedPicker(
      "Range", "range", {{"day", "Day"}, {"week", "Week"}, {"month", "Month"}},
      [&](int index) {
        chosen.push_back(index);
        picker->setSelected(index);
      },
      &window);
  auto* after = new BorderedButton("After", BorderedButton::Look{}, &window);
  for (QWidget* widget : std::initializer_list<QWidget*>{before, picker, after}) layout->addWidget(widget);
  picker->setSelected(1);
  activate(window);
  before->setFocus(Qt::TabFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), picker->segment(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), after);
  QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), picker->segment(1));

  struct Step {
    Qt::Key key;
    int segment;
  };
  for (const Step step : {Step{Qt::Key_Right, 2}, Step{Qt::Key_Right, 0}, Step{Qt::Key_Left, 2}, Step{Qt::Key_Up, 1},
                          Step{Qt::Key_Down, 2}}) {
    QTest::keyClick(QApplication::focusWidget(), step.key);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), picker->segment(step.segment));
    EXPECT_EQ(picker->selected(), step.segment);
    EXPECT_TRUE(accessible(picker->segment(step.segment))->state().checked);
  }
  EXPECT_EQ(chosen, (std::vector<int>{2, 0, 2, 1, 2}));
  // Still one stop, now at the newly selected segment.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), after);
  QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), picker->segment(2));
}

// A list's current row, which a screen reader takes for the focused object, is its selected row
// while the list has the keyboard, and none otherwise.
TEST(KitAccessibility, TheRuleListHasACurrentRowOnlyWhileItHasTheKeyboard) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new BorderedButton("Before", BorderedButton::Look{}, &window);
  std::optional<std::string> picked;
  auto* card = new RuleListCard([](const std::string&) {},
                                [&picked](const std::optional<std::string>& id) { picked = id; }, &window);
  layout->addWidget(before);
  layout->addWidget(card);
  RuleListPresentation presentation;
  for (const char* id : {"a", "b", "c"})
    presentation.rows.push_back(
        {id, std::string("site-") + id + ".example", "Website", false, RuleClassification::neutral});
  card->show(presentation, "", std::string("b"));
  activate(window);
  QListWidget& list = card->list();
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems().front()->text(), "site-b.example");
  EXPECT_FALSE(list.currentIndex().isValid());
  const auto focusedRows = [&list] {
    int focused = 0;
    QAccessibleInterface* node = accessible(&list);
    for (int i = 0; i < node->childCount(); ++i)
      if (QAccessibleInterface* row = node->child(i); row && row->state().focused) ++focused;
    return focused;
  };
  EXPECT_EQ(focusedRows(), 0);

  list.setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(list.currentIndex().row(), 1);
  EXPECT_EQ(focusedRows(), 1);
  QTest::keyClick(&list, Qt::Key_Down);
  settle();
  EXPECT_EQ(picked, "c");
  before->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_FALSE(list.currentIndex().isValid());
  EXPECT_EQ(focusedRows(), 0);
  EXPECT_EQ(list.selectedItems().front()->text(), "site-c.example");
}

TEST(KitAccessibility, DecorativeSymbolsLeaveTheTreeAndNamedOnesArePictures) {
  QWidget row;
  auto* layout = new QVBoxLayout(&row);
  auto* decorative = new SymbolBadge("globe"_symbol, Qt::black, Qt::transparent, 13, 13, &row);
  auto* meaningful = new SymbolBadge("checkmark.seal.fill"_symbol, Qt::black, Qt::transparent, 13, 13, &row);
  meaningful->setAccessibleName("Verified");
  auto* words = new QLabel("Browser", &row);
  for (QWidget* widget : std::initializer_list<QWidget*>{decorative, meaningful, words}) layout->addWidget(widget);
  row.show();
  EXPECT_EQ(childrenOf(accessible(&row)), (std::vector<QObject*>{meaningful, words}));
  EXPECT_EQ(accessible(meaningful)->role(), QAccessible::Graphic);
  EXPECT_EQ(accessible(&row)->indexOfChild(accessible(words)), 1);
  EXPECT_EQ(accessible(&row)->indexOfChild(accessible(decorative)), -1);
}

class SheetWindow : public ::testing::Test {
 protected:
  SheetWindow() {
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    opener = new BorderedButton("Customize…", BorderedButton::Look{}, &window);
    other = new BorderedButton("Behind", BorderedButton::Look{}, &window);
    layout->addWidget(opener);
    layout->addWidget(other);
    host = new SheetHost(&window);
    activate(window);
  }

  // A sheet with three controls, the middle one a text field.
  QWidget* makeSheet() {
    auto* sheet = new QWidget;
    sheet->setObjectName("sheet");
    sheet->setAccessibleName("Start Session");
    sheet->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(sheet);
    first = new BorderedButton("Close", BorderedButton::Look{}, sheet);
    field = new QLineEdit(sheet);
    field->setAccessibleName("Goal");
    last = new BorderedButton("Start Session", BorderedButton::Look{}, sheet);
    for (QWidget* widget : std::initializer_list<QWidget*>{first, field, last}) column->addWidget(widget);
    sheet->resize(300, 200);
    return sheet;
  }

  void tab(bool forward = true) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    settle();
  }

  QWidget window;
  SheetHost* host = nullptr;
  BorderedButton* opener = nullptr;
  BorderedButton* other = nullptr;
  QPointer<QWidget> first;
  QPointer<QWidget> field;
  QPointer<QWidget> last;
};

TEST_F(SheetWindow, AShownSheetIsAModalDialogAndWhatItCoversLeavesTheTree) {
  QAccessibleInterface* root = accessible(&window);
  EXPECT_TRUE(reaches(root, opener));
  QWidget* sheet = makeSheet();
  host->present(sheet, {});
  settle();
  QAccessibleInterface* dialog = accessible(sheet);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_TRUE(dialog->state().modal);
  EXPECT_EQ(dialog->text(QAccessible::Name), "Start Session");
  EXPECT_TRUE(reaches(root, last));
  EXPECT_FALSE(reaches(root, opener));
  EXPECT_FALSE(reaches(root, other));
  EXPECT_EQ(root->indexOfChild(accessible(opener)), -1);

  host->dismiss();
  settle();
  EXPECT_TRUE(reaches(root, opener));
  EXPECT_TRUE(reaches(root, other));
}

// What an action did, drawn on a line elsewhere, is said each time it happens, also from a sheet,
// and the keyboard stays where it was; no message says nothing.
TEST_F(SheetWindow, AnAnnouncementIsSaidEachTimeAndLeavesTheKeyboardWhereItWas) {
  ReaderEvents reader;
  opener->setFocus(Qt::TabFocusReason);
  settle();
  for (const char* message :
       {"Marked Editor as Productive.", "Marked Editor as Productive.", "", "Marked Editor as Distracting."})
    accessibility::announce(*opener, message);
  settle();
  if constexpr (ReaderEvents::kHearsAnnouncements) {
    EXPECT_EQ(reader.said, (QStringList{"Marked Editor as Productive.", "Marked Editor as Productive.",
                                        "Marked Editor as Distracting."}));
  }
  EXPECT_EQ(QApplication::focusWidget(), opener);

  host->present(makeSheet(), {});
  settle();
  QWidget* focused = QApplication::focusWidget();
  accessibility::announce(*last, "Marked youtube.com as Distracting.");
  settle();
  if constexpr (ReaderEvents::kHearsAnnouncements) {
    EXPECT_EQ(reader.said.size(), 4);
    EXPECT_EQ(reader.said.back(), "Marked youtube.com as Distracting.");
  }
  EXPECT_EQ(QApplication::focusWidget(), focused);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  // Said by one notification of the window, which a reader finds beside the sheet and which
  // Tab never stops on.
  std::vector<QWidget*> notifications;
  for (QWidget* each : window.findChildren<QWidget*>())
    if (accessible(each)->role() == QAccessible::Notification) notifications.push_back(each);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_TRUE(reaches(accessible(&window), notifications[0]));
  EXPECT_EQ(notifications[0]->focusPolicy(), Qt::NoFocus);
#endif
}

TEST_F(SheetWindow, TabGoesRoundTheSheetsControlsAndClosingGivesTheKeyboardBack) {
  opener->setFocus(Qt::TabFocusReason);
  host->present(makeSheet(), {});
  settle();
  first->setFocus(Qt::TabFocusReason);
  const std::vector<QWidget*> forward{field, last, first, field};
  for (QWidget* expected : forward) {
    tab();
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
  const std::vector<QWidget*> backward{first, last, field};
  for (QWidget* expected : backward) {
    tab(false);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }

  // A sheet that replaces this one keeps the first opener.
  host->present(makeSheet(), {});
  settle();
  host->dismiss();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), opener);
}

// A sheet whose first control Tab does not stop on before its content (a sheet of details)
// has the keyboard itself: a screen reader starts in the dialog, and Tab goes on to its controls.
TEST_F(SheetWindow, ASheetThatTabDoesNotStopOnHasTheKeyboardItself) {
  opener->setFocus(Qt::TabFocusReason);
  QWidget* sheet = makeSheet();
  sheet->setFocusPolicy(Qt::NoFocus);
  int escapes = 0;
  host->present(sheet, {[&escapes] { ++escapes; }, nullptr});
  settle();
  EXPECT_EQ(QApplication::focusWidget(), sheet);
  QAccessibleInterface* dialog = accessible(sheet);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_TRUE(dialog->state().focused);
  QTest::keyClick(sheet, Qt::Key_Escape);
  EXPECT_EQ(escapes, 1);
  tab();
  EXPECT_EQ(QApplication::focusWidget(), first);
  host->dismiss();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), opener);
}

// A sheet that names its first control (the field to type in) gives it the keyboard, and only the
// control reports the focus, not the dialog around it too.
TEST_F(SheetWindow, ASheetThatNamesItsFirstControlGivesItTheKeyboardAndDoesNotClaimTheFocusItself) {
  opener->setFocus(Qt::TabFocusReason);
  QWidget* sheet = makeSheet();
  SheetHost::setFirstFocus(*sheet, *field);
  host->present(sheet, {});
  settle();
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_TRUE(accessible(field)->state().focused);
  EXPECT_FALSE(accessible(sheet)->state().focused);
  // Tab goes on from the field round the sheet.
  tab();
  EXPECT_EQ(QApplication::focusWidget(), last);
  tab(false);
  tab(false);
  EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(SheetWindow, TheFocusStaysPutWhenTheOpenerIsGone) {
  other->setFocus(Qt::TabFocusReason);
  host->present(makeSheet(), {});
  settle();
  QWidget* inSheet = QApplication::focusWidget();
  delete other;
  host->dismiss();
  settle();
  EXPECT_NE(QApplication::focusWidget(), inSheet);
}

TEST(KitAccessibility, TheApplicationListsTheMarkedPopupAmongItsWindows) {
  QWidget marked(nullptr, Qt::Popup);
  marked.setWindowTitle("Lanternmoss Status");
  accessibility::listPopupWindow(marked);
  QWidget unmarked(nullptr, Qt::Popup);
  QAccessibleInterface* application = accessible(qApp);
  EXPECT_EQ(application->role(), QAccessible::Application);
  marked.show();
  unmarked.show();
  settle();
  const std::vector<QObject*> windows = childrenOf(application);
  EXPECT_NE(std::find(windows.begin(), windows.end(), &marked), windows.end());
  EXPECT_EQ(std::find(windows.begin(), windows.end(), &unmarked), windows.end());
  EXPECT_EQ(application->indexOfChild(accessible(&marked)), static_cast<int>(windows.size()) - 1);
  EXPECT_EQ(accessible(&marked)->role(), QAccessible::Window);
  EXPECT_EQ(accessible(&marked)->text(QAccessible::Name), "Lanternmoss Status");
  marked.hide();
  const std::vector<QObject*> after = childrenOf(application);
  EXPECT_EQ(std::find(after.begin(), after.end(), &marked), after.end());
}

class FocusRingWindow : public ::testing::Test {
 protected:
  FocusRingWindow() {
    FocusRing::install();
    FocusRing::setKeyboardNavigating(false);
    window.resize(400, 200);
    first = new BorderedButton("First", BorderedButton::Look{}, &window);
    second = new BorderedButton("Second", prominentLook(), &window);
    field = new QLineEdit(&window);
    first->setGeometry(20, 20, 120, 34);
    second->setGeometry(20, 80, 120, 34);
    field->setGeometry(200, 20, 150, 30);
    activate(window);
  }
  ~FocusRingWindow() override { FocusRing::setKeyboardNavigating(false); }

  void pressMouse() {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 150), window.mapToGlobal(QPointF(300, 150)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    settle();
  }

  QWidget window;
  BorderedButton* first = nullptr;
  BorderedButton* second = nullptr;
  QLineEdit* field = nullptr;
};

TEST_F(FocusRingWindow, RingsTheControlTheKeyboardReachedAndNoneAfterAClick) {
  first->setFocus(Qt::OtherFocusReason);
  settle();
  EXPECT_EQ(FocusRing::ringedControl(), nullptr);
  QTest::keyClick(first, Qt::Key_Tab);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), second);
  EXPECT_EQ(FocusRing::ringedControl(), second);
  QPointer<FocusRing> ring = window.findChild<FocusRing*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->geometry(), second->geometry().adjusted(-4, -4, 4, 4));

  pressMouse();
  EXPECT_EQ(FocusRing::ringedControl(), nullptr);
  EXPECT_FALSE(ring->isVisible());

  // A text field draws its own focus.
  QTest::keyClick(second, Qt::Key_Tab);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(FocusRing::ringedControl(), nullptr);
}

TEST_F(FocusRingWindow, FollowsItsControlAndLeavesTheTree) {
  FocusRing::setKeyboardNavigating(true);
  first->setFocus(Qt::TabFocusReason);
  settle();
  first->move(40, 120);
  settle();
  QPointer<FocusRing> ring = window.findChild<FocusRing*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->geometry(), first->geometry().adjusted(-4, -4, 4, 4));
  EXPECT_FALSE(reaches(accessible(&window), ring));
  // Hidden, the control loses the focus and the ring goes with it.
  first->hide();
  settle();
  EXPECT_NE(FocusRing::ringedControl(), first);
}

// The ring is drawn in the accent colour, apart from the control by a gap of what surrounds it,
// and stands out from the window and the cards at 3:1 or more in both schemes.
TEST_F(FocusRingWindow, StandsApartFromTheControlAndOutFromItsSurroundingsInBothSchemes) {
  for (Appearance appearance : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    Palette::setAppearanceOverride(appearance);
    Palette::applyToApplication(appearance);
    const QColor background = Palette::color(NamedColor::windowBackground, appearance);
    const QColor ring = FocusRing::color(appearance);
    for (const QColor& surroundings :
         {background, Palette::color(NamedColor::controlBackground, appearance),
          appearance == Appearance::dark
              ? over(Palette::color(NamedColor::controlBackground, appearance, 0.72), background)
              : Palette::color(NamedColor::white, appearance)})
      EXPECT_GE(contrast(ring, surroundings), 3.0) << surroundings.name().toStdString();

    QWidget strip;
    strip.setAutoFillBackground(true);
    auto* button = new BorderedButton("Start Session", prominentLook(), &strip);
    button->setGeometry(20, 20, 140, 34);
    strip.resize(200, 80);
    activate(strip);
    FocusRing::setKeyboardNavigating(true);
    button->setFocus(Qt::TabFocusReason);
    settle();
    const QImage picture = strip.grab().toImage();
    const int middle = button->geometry().center().y();
    const QColor onRing = picture.pixelColor(button->geometry().left() - 3, middle);
    const QColor inGap = picture.pixelColor(button->geometry().left() - 1, middle);
    EXPECT_LE(std::abs(onRing.red() - ring.red()) + std::abs(onRing.green() - ring.green()) +
                  std::abs(onRing.blue() - ring.blue()),
              30)
        << onRing.name().toStdString();
    EXPECT_GE(contrast(onRing, inGap), 3.0) << inGap.name().toStdString();
    FocusRing::setKeyboardNavigating(false);
  }
  Palette::setAppearanceOverride(Appearance::light);
  Palette::applyToApplication(Appearance::light);
}

class ScreensFromTheKeyboard : public ::testing::Test {
 protected:
  ScreensFromTheKeyboard() {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           &LanternmossApp::sheetContentOf);
    view->resize(1180, 760);
    activate(*view);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  QAbstractButton* row(AppDestination destination) {
    return view->findChild<QAbstractButton*>(QStringLiteral("sidebar.") +
                                             QString::fromStdString(std::string(rawValue(destination))));
  }

  // Where Tab stops in the view, in order, from the selected destination's row; the toolbar's
  // controls, which the window places in its toolbar, aside.
  std::vector<QWidget*> tabStops() {
    std::vector<QWidget*> stops;
    QWidget* start = row(coordinator().interface.selectedDestination.get());
    QWidget* toolbar = view->toolbarStatus();
    for (QWidget* widget = start;;) {
      if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
          !widget->focusProxy() && view->isAncestorOf(widget) && !toolbar->isAncestorOf(widget))
        stops.push_back(widget);
      widget = widget->nextInFocusChain();
      if (widget == start) return stops;
    }
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

// Each stop has a name to announce, and the stops follow the screen from top to bottom and,
// within a row, from left to right: a stop never lies above and to the left of the one before.
TEST_F(ScreensFromTheKeyboard, EveryScreensTabStopsAreNamedAndFollowWhatTheScreenShows) {
  for (const DestinationRow& destination : DestinationRow::all()) {
    SCOPED_TRACE(destination.title);
    row(destination.destination)->click();
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    const std::vector<QWidget*> stops = tabStops();
    ASSERT_FALSE(stops.empty());
    // The list of destinations is one stop, its selected row.
    EXPECT_EQ(stops.front(), row(destination.destination));
    for (QWidget* stop : stops)
      if (stop->objectName().startsWith("sidebar.")) {
        EXPECT_EQ(stop, stops.front());
      }
    QRect previous;
    for (QWidget* stop : stops) {
      SCOPED_TRACE(stop->objectName().toStdString() + " " + stop->metaObject()->className());
      EXPECT_FALSE(accessible(stop)->text(QAccessible::Name).trimmed().isEmpty());
      const QRect place(stop->mapTo(view.get(), QPoint(0, 0)), stop->size());
      if (!previous.isNull()) {
        const bool lower = place.top() >= previous.top() - 2 || place.center().y() >= previous.top();
        const bool toTheRight = place.left() >= previous.right() - 2;
        EXPECT_TRUE(lower || toTheRight) << "after (" << previous.x() << "," << previous.y() << ") at (" << place.x()
                                         << "," << place.y() << ")";
      }
      previous = place;
    }
  }
}

// Every Tab stop shows that it has the keyboard when it gets it from the keyboard (its ring, or a
// field's and a picker's own accent edge): on every destination over a month of sessions, in the
// onboarding, the start prompt and a session's details, the pixels around each stop change.
class RingsOnEveryStop : public ::testing::Test {
 protected:
  RingsOnEveryStop() {
    {
      BucketStore store(harness.databasePath().string(), harness.clock());
      generated::storeRecentMonth(store, harness.clock().now(), systemLocaleContext());
    }
    harness.launch();
    view = std::make_unique<RootSplitView>(harness.coordinator().shared_from_this(),
                                           harness.coordinator().shared_from_this(), &LanternmossApp::sheetContentOf);
    view->resize(1180, 900);
    activate(*view);
  }
  ~RingsOnEveryStop() override { FocusRing::setKeyboardNavigating(false); }

  // The stops of `root` that show no change when the keyboard arrives.
  std::vector<std::string> unmarkedStops(QWidget& root) {
    std::vector<std::string> unmarked;
    std::vector<QWidget*> stops;
    for (QWidget* widget : root.findChildren<QWidget*>())
      if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
          !widget->focusProxy() && widget->window() == view.get())
        stops.push_back(widget);
    for (QWidget* stop : stops) {
      for (QWidget* around = stop->parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(around);
            area && area->widget() && area->widget()->isAncestorOf(stop))
          area->ensureWidgetVisible(stop, 12, 12);
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      settle();
      const QRect place = QRect(stop->mapTo(view.get(), QPoint(0, 0)), stop->size()).adjusted(-5, -5, 5, 5);
      const QImage before = view->grab(place).toImage();
      FocusRing::setKeyboardNavigating(true);
      stop->setFocus(Qt::TabFocusReason);
      settle();
      const QImage after = view->grab(place).toImage();
      if (before == after) unmarked.push_back(stop->objectName().toStdString() + " " + stop->metaObject()->className());
    }
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    return unmarked;
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
};

TEST_F(RingsOnEveryStop, EveryTabStopOfEveryScreenAndSheetShowsTheKeyboardArriving) {
  SessionCoordinator& c = harness.coordinator();
  // The onboarding: its body scrolls from the keyboard.
  ASSERT_NE(view->sheetHost().current(), nullptr);
  EXPECT_EQ(unmarkedStops(*view->sheetHost().current()), std::vector<std::string>{}) << "onboarding";
  c.interface.showsFirstOpenOnboarding.set(false);
  settle();
  for (const DestinationRow& destination : DestinationRow::all()) {
    SCOPED_TRACE(destination.title);
    view->findChild<QAbstractButton*>(QStringLiteral("sidebar.") +
                                      QString::fromUtf8(rawValue(destination.destination).data()))
        ->click();
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.loop().drain();
    settle();
    EXPECT_EQ(unmarkedStops(*view), std::vector<std::string>{});
  }
  c.requestSessionStart(true, true);
  settle();
  ASSERT_NE(view->sheetHost().current(), nullptr);
  EXPECT_EQ(unmarkedStops(*view->sheetHost().current()), std::vector<std::string>{}) << "start prompt";
  c.dismissSessionStartPrompt();
  settle();
  // A session's details: its state timeline scrolls from the keyboard.
  c.openSessionDetail(c.history.recentSessions.get().front().session.id);
  harness.loop().drain();
  settle();
  ASSERT_NE(view->sheetHost().current(), nullptr);
  ASSERT_NE(view->sheetHost().current()->findChild<QWidget*>("stateTimelineScroll"), nullptr);
  EXPECT_EQ(unmarkedStops(*view->sheetHost().current()), std::vector<std::string>{}) << "session detail";
}

TEST_F(ScreensFromTheKeyboard, ArrowsMoveAlongTheDestinationsAndSelectThem) {
  QAbstractButton* home = row(AppDestination::home);
  home->setFocus(Qt::TabFocusReason);
  QTest::keyClick(home, Qt::Key_Down);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), row(AppDestination::sessions));
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::sessions);
  QAccessibleInterface* sessions = accessible(row(AppDestination::sessions));
  EXPECT_EQ(sessions->role(), QAccessible::ListItem);
  EXPECT_TRUE(sessions->state().selected);
  EXPECT_FALSE(accessible(home)->state().selected);
  EXPECT_EQ(sessions->parent()->role(), QAccessible::List);
  EXPECT_EQ(sessions->parent()->text(QAccessible::Name), "Workspace");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  settle();
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::home);
}

}  // namespace
}  // namespace lanternmoss::test
