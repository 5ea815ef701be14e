// What the script inside KWin sends, read strictly, and the window the watchers see of it.

#include <gtest/gtest.h>

#include <QVariantMap>
#include <string>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "platform/ActiveWindowTracker.hpp"
#include "platform/kde/KWinActiveWindowScript.hpp"
#include "platform/kde/KWinWindowReport.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

QVariantMap editorReport() {
  return {{"script", QStringLiteral("3")},
          {"id", QStringLiteral("{fc010f3e-ba8d-4c59-970c-97052148c82b}")},
          {"resourceClass", QStringLiteral("org.kde.kate")},
          {"resourceName", QStringLiteral("kate")},
          {"desktopFileName", QStringLiteral("org.kde.kate")},
          {"caption", QStringLiteral("notes.txt \u2014 Kate")},
          {"pid", 4242},
          {"kind", QStringLiteral("normal")}};
}

QVariantMap with(QVariantMap fields, const QString& key, const QVariant& value) {
  if (value.isValid())
    fields[key] = value;
  else
    fields.remove(key);
  return fields;
}

TEST(KWinWindowReport, AWindowsFieldsAreReadAndUnknownKeysLeftAlone) {
  const KWinWindowReport report =
      decodeKWinWindowReport(with(editorReport(), QStringLiteral("layer"), QStringLiteral("from a newer script")));
  EXPECT_EQ(report.load, "3");
  ASSERT_TRUE(report.window);
  EXPECT_EQ(*report.window, (KWinWindow{"{fc010f3e-ba8d-4c59-970c-97052148c82b}", "org.kde.kate", "kate",
                                        "org.kde.kate", "notes.txt \u2014 Kate", 4242, WindowKind::normal}));
}

TEST(KWinWindowReport, AReportOfTheScriptAloneSaysNoWindowIsActive) {
  const KWinWindowReport report = decodeKWinWindowReport({{"script", QStringLiteral("1")}});
  EXPECT_EQ(report, (KWinWindowReport{"1", std::nullopt}));
}

TEST(KWinWindowReport, KindsAndProcessIdsAsKWinGivesThem) {
  const std::vector<std::pair<QVariantMap, std::pair<WindowKind, std::int32_t>>> cases = {
      {with(editorReport(), "kind", QStringLiteral("dock")), {WindowKind::dock, 4242}},
      {with(editorReport(), "kind", QStringLiteral("desktop")), {WindowKind::desktop, 4242}},
      {with(editorReport(), "kind", QStringLiteral("notification")), {WindowKind::notification, 4242}},
      {with(editorReport(), "kind", QVariant()), {WindowKind::normal, 4242}},
      {with(editorReport(), "pid", 0), {WindowKind::normal, 0}},
      {with(editorReport(), "pid", -1), {WindowKind::normal, 0}},
      {with(editorReport(), "pid", QVariant()), {WindowKind::normal, 0}},
  };
  for (const auto& [fields, expected] : cases) {
    SCOPED_TRACE(fields.value("kind").toString().toStdString() + " " + fields.value("pid").toString().toStdString());
    const KWinWindowReport report = decodeKWinWindowReport(fields);
    ASSERT_TRUE(report.window);
    EXPECT_EQ(report.window->kind, expected.first);
    EXPECT_EQ(report.window->processID, expected.second);
  }
}

TEST(KWinWindowReport, AMalformedReportFailsWhole) {
  const std::vector<std::pair<std::string, QVariantMap>> cases = {
      {"no script", with(editorReport(), "script", QVariant())},
      {"script not a string", with(editorReport(), "script", 3)},
      {"caption not a string", with(editorReport(), "caption", 12)},
      {"class as bytes", with(editorReport(), "resourceClass", QByteArray("org.kde.kate"))},
      {"pid as a string", with(editorReport(), "pid", QStringLiteral("4242"))},
      {"pid as a double", with(editorReport(), "pid", 4242.0)},
      {"unknown kind", with(editorReport(), "kind", QStringLiteral("popup"))},
      {"a window without an id", with(editorReport(), "id", QVariant())},
      {"a window with an empty id", with(editorReport(), "id", QString())},
  };
  for (const auto& [name, fields] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(decodeKWinWindowReport(fields), KWinReportError);
  }
}

TEST(KWinWindowReport, CaptionsLoseKWinsRepeatMarkAndAreCutAtACharactersEnd) {
  const std::vector<std::pair<std::string, std::string>> marks = {
      {"Docs <2>", "Docs"},
      {"Docs <12>", "Docs"},
      {"Docs <1>", "Docs <1>"},
      {"Docs <02>", "Docs <02>"},
      {"Docs <x>", "Docs <x>"},
      {"Docs<2>", "Docs<2>"},
      {"Docs <2> ", "Docs <2> "},
      {"a <2> <3>", "a <2>"},
      {"<2>", "<2>"},
      {"", ""},
  };
  for (const auto& [caption, own] : marks) EXPECT_EQ(withoutRepeatMark(caption), own) << caption;

  // 4095 bytes and a two-byte character: the mark comes off the whole caption, and then the
  // tracker's cut, where the character does not fit, takes it whole.
  const std::string longCaption = std::string(kMaximumWindowTitleBytes - 1, 'x') + "\u00e9tude <2>";
  const KWinWindowReport report =
      decodeKWinWindowReport(with(editorReport(), "caption", QString::fromStdString(longCaption)));
  ASSERT_TRUE(report.window);
  EXPECT_EQ(report.window->caption, std::string(kMaximumWindowTitleBytes - 1, 'x') + "\u00e9tude");
  test::CapturedLog log;
  ObserverList<const ActiveWindowEvent&> observers;
  ActiveWindowTracker tracker(log.logger("ActivityWatchers"), observers, {});
  const auto shaped = [&](const KWinWindow& window) {
    return tracker.shape(window.id, WindowReport{activeWindowOf(window, DesktopEntries({}), 0)}).title;
  };
  EXPECT_EQ(shaped(*report.window), std::string(kMaximumWindowTitleBytes - 1, 'x'));
  EXPECT_EQ(log.linesContaining("A window title longer than 4096 bytes was cut"), 1u) << log.text();
  EXPECT_EQ(shaped(*decodeKWinWindowReport(editorReport()).window), "notes.txt \u2014 Kate");
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  // Names are bounded too.
  const KWinWindowReport longClass =
      decodeKWinWindowReport(with(editorReport(), "resourceClass", QString(1000, QLatin1Char('c'))));
  EXPECT_EQ(longClass.window->resourceClass.size(), kMaximumKWinNameBytes);
}

TEST(KWinActiveWindowOf, TheApplicationComesFromTheDesktopFileClassOrNameAndThisProcessKnowsItself) {
  test::TemporaryFolder applications;
  test::writeFileBytes(applications.path() / "org.kde.kate.desktop", "[Desktop Entry]\nType=Application\nName=Kate\n");
  const DesktopEntries entries({applications.path()});
  const auto window = [](std::string resourceClass, std::string resourceName, std::string desktopFile,
                         std::int32_t pid) {
    return KWinWindow{"{id}", std::move(resourceClass), std::move(resourceName), std::move(desktopFile), "A title",
                      pid,    WindowKind::normal};
  };
  struct Case {
    KWinWindow window;
    std::string bundleID;
    std::string appName;
  };
  const std::vector<Case> cases = {
      // A native Wayland window: KWin gives the app_id as class and desktop file name.
      {window("org.kde.kate", "", "org.kde.kate", 10), "x11.org.kde.kate", "Kate"},
      {window("firefox-esr", "", "firefox-esr", 10), "org.mozilla.firefox", "firefox-esr"},
      // An Xwayland window: WM_CLASS as class and name, no desktop file.
      {window("Google-chrome", "google-chrome", "", 10), "com.google.Chrome", "Google-chrome"},
      {window("Editor", "editor", "", 10), "x11.editor", "Editor"},
      // This very process, whatever it calls itself.
      {window("anything", "", "anything", 77), std::string(kOwnApplicationBundleID), "Lanternmoss"},
      // Nothing to go by.
      {window("", "", "", 10), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.resourceClass + "/" + c.window.desktopFileName);
    const ActiveWindow active = activeWindowOf(c.window, entries, 77);
    EXPECT_EQ(active.bundleID, c.bundleID);
    EXPECT_EQ(active.appName, c.appName);
    EXPECT_EQ(active.processID, c.window.processID);
    EXPECT_EQ(active.title, "A title");
  }
  KWinWindow untitled = window("Editor", "editor", "", 10);
  untitled.caption.clear();
  untitled.kind = WindowKind::dock;
  const ActiveWindow active = activeWindowOf(untitled, entries, 77);
  EXPECT_EQ(active.title, std::nullopt);
  EXPECT_EQ(active.kind, WindowKind::dock);
}

TEST(KWinActiveWindowScript, NamesTravelAsStringLiteralsWhateverTheyHold) {
  // A name cannot end the string and run as code inside KWin.
  const std::string script = kwinActiveWindowScript(R"(:1.5"; workspace.activeClient = null; ")", "4\n2");
  EXPECT_NE(script.find(R"(var service = ":1.5\"; workspace.activeClient = null; \"";)"), std::string::npos) << script;
  EXPECT_NE(script.find(R"(var load = "4\n2";)"), std::string::npos) << script;
}

}  // namespace
}  // namespace lanternmoss
