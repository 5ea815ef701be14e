#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ActiveWindowTracker.hpp"
#include "platform/gnome/ShellWindowReport.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

QVariant id(qulonglong value) { return QVariant::fromValue(value); }

struct ReportCase {
  const char* name;
  QVariantMap fields;
  bool usable;
  std::optional<ShellWindow> window;
  std::vector<std::string> problems;
};

TEST(ShellWindowReport, DecodesEachFieldAndRefusesAReportWithoutAnIdOrWithAMistypedField) {
  const std::vector<ReportCase> cases = {
      {"no window has the focus", {}, true, std::nullopt, {}},
      {"every field",
       {{"id", id(7)},
        {"wm_class", "Code"},
        {"wm_class_instance", "code"},
        {"app_id", "code.desktop"},
        {"title", "main.cpp - Visual Studio Code"},
        {"pid", 4242}},
       true,
       ShellWindow{7, {"code", "Code", "code.desktop", 4242}, "main.cpp - Visual Studio Code"},
       {}},
      {"only the id", {{"id", id(9)}}, true, ShellWindow{9, {}, std::nullopt}, {}},
      {"no id: another window's report cannot be told from this one's",
       {{"wm_class", "Code"}, {"title", "x"}},
       false,
       std::nullopt,
       {"the field 'id' is missing"}},
      {"an id of another type", {{"id", 7}}, false, std::nullopt, {"the field 'id' is not of type 't'"}},
      // A known field of another type: the report does not follow the interface, whatever else it holds.
      {"a text of another type",
       {{"id", id(3)}, {"wm_class", 12}, {"title", "x"}},
       false,
       std::nullopt,
       {"the field 'wm_class' is not of type 's'"}},
      {"a title that is a list",
       {{"id", id(3)}, {"title", QVariant::fromValue(QStringList{"a"})}},
       false,
       std::nullopt,
       {"the field 'title' is not of type 's'"}},
      {"a process id that is a text",
       {{"id", id(3)}, {"pid", "4242"}},
       false,
       std::nullopt,
       {"the field 'pid' is not of type 'i'"}},
      {"process ids the Shell does not know", {{"id", id(4)}, {"pid", -1}}, true, ShellWindow{4, {}, std::nullopt}, {}},
      {"an empty title and app id are none",
       {{"id", id(5)}, {"title", ""}, {"app_id", ""}},
       true,
       ShellWindow{5, {}, std::nullopt},
       {}},
      {"unknown fields are ignored", {{"id", id(6)}, {"workspace", 2}}, true, ShellWindow{6, {}, std::nullopt}, {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ShellWindowReport report = decodeShellWindowReport(c.fields);
    EXPECT_EQ(report.usable, c.usable);
    EXPECT_EQ(report.window, c.window);
    EXPECT_EQ(report.problems, c.problems);
  }
}

// The report is taken whole; the tracker shapes the title as every desktop's.
TEST(ShellWindowReport, ALongTitleIsCutAtACharacterBoundary) {
  // 4095 ASCII bytes and a two-byte character across the limit.
  const QString title = QString(4095, QLatin1Char('a')) + QStringLiteral("é and more");
  const ShellWindowReport report = decodeShellWindowReport({{"id", id(1)}, {"title", title}});
  ASSERT_TRUE(report.window && report.window->title);
  EXPECT_EQ(*report.window->title, title.toStdString());
  EXPECT_TRUE(report.problems.empty());

  test::CapturedLog log;
  ObserverList<const ActiveWindowEvent&> observers;
  ActiveWindowTracker tracker(log.logger("ActivityWatchers"), observers, {});
  const ActiveWindow shaped =
      tracker.shape(report.window->id, WindowReport{activeWindowFrom(*report.window, DesktopEntries({}), 0)});
  EXPECT_EQ(shaped.title, std::string(4095, 'a'));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.linesContaining("A window title longer than 4096 bytes was cut"), 1u) << log.text();
}

TEST(ShellWindowReport, TheWindowsApplicationIsFoundAsOnX11AndThisProcessKnowsItself) {
  const DesktopEntries none({});
  const ShellWindow code{7, {"code", "Code", "code.desktop", 100}, "main.cpp"};
  const ActiveWindow window = activeWindowFrom(code, none, 200);
  EXPECT_EQ(window.bundleID, "com.microsoft.VSCode");
  EXPECT_EQ(window.processID, 100);
  EXPECT_EQ(window.title, "main.cpp");

  const ActiveWindow own =
      activeWindowFrom(ShellWindow{8, {"lanternmoss", "lanternmoss", std::nullopt, 200}, "Home"}, none, 200);
  EXPECT_EQ(own.bundleID, "com.velmora.Lanternmoss");
  EXPECT_EQ(own.appName, "Lanternmoss");

  const ActiveWindow anonymous = activeWindowFrom(ShellWindow{9, {}, "Untitled"}, none, 200);
  EXPECT_EQ(anonymous.bundleID, "");
  EXPECT_EQ(anonymous.title, "Untitled");
}

}  // namespace
}  // namespace lanternmoss
