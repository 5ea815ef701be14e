#include "tests/app/SwayDesktop.hpp"

#include <gtest/gtest.h>

#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {

std::vector<std::pair<std::string, std::string>> swayDesktopPrograms() {
  auto programs = HeadlessSway::programs();
  for (const auto& program : std::vector<std::pair<std::string, std::string>>{{"foot", "foot"},
                                                                              {"wtype", "wtype"},
                                                                              {"Xwayland", "xwayland"},
                                                                              {"xhost", "x11-xserver-utils"},
                                                                              {"dbus-send", "dbus-bin"}})
    programs.push_back(program);
  return programs;
}

void SwayDesktop::seedFinishedProfile(const std::vector<RuleRecord>& rules) const {
  test::seedFinishedProfile(folders, rules);
}

Json SwayDesktop::rows(const std::string& query) const { return sqlite3ToolRows(folders.database(), query); }

std::string SwayDesktop::startSession() const {
  EXPECT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
  EXPECT_TRUE(widget(dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "toolbarStart"); }),
                     "mainWindow", "toolbarStart"));
  EXPECT_EQ(hook({"click", "toolbarStart"}).exitStatus, 0);
  EXPECT_NE(widget(dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sessionStartConfirm"); }),
                   "mainWindow", "sessionStartConfirm"),
            nullptr);
  EXPECT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  const Json session = rowsWhen("SELECT id FROM focus_sessions WHERE status = 'running'",
                                [](const Json& rows) { return rows.size() == 1; });
  if (session.size() != 1) return "";
  return " WHERE session_id = '" + session[0]["id"].get<std::string>() + "'";
}

std::string SwayDesktop::appsQuery(const std::string& where) {
  return "SELECT json_extract(payload_json, '$.bundleID') AS app, json_extract(payload_json, '$.appName') AS name, "
         "json_extract(payload_json, '$.processID') AS pid, json_extract(payload_json, '$.windowTitle') AS title "
         "FROM bucket_events" +
         where + " AND bucket_id = 'raw.frontmost_app' ORDER BY id";
}

Json SwayDesktop::rowsWhen(const std::string& query, const std::function<bool(const Json&)>& ready,
                           std::chrono::milliseconds patience) const {
  return sqlite3ToolRowsWhen(folders.database(), query, ready, patience);
}

}  // namespace lanternmoss::test
