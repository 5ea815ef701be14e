// The KWin source against the real KWin, headless: the script of ours runs inside it, reports
// the windows of the test's own, and goes with the source.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/kde/KWinActiveWindowScript.hpp"
#include "platform/kde/KWinActiveWindowSource.hpp"
#include "support/harness/HeadlessKWin.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

TEST(KWinActiveWindowSourceUnderKWin, TheScriptReportsActivationsAndTitlesAndGoesWithTheSource) {
  if (const auto missing = test::missingPrograms(test::HeadlessKWin::programs())) GTEST_SKIP() << *missing;
  test::HeadlessKWin kwin;
  const std::string program = test::siblingProgram("lm_test_wayland_window").string();
  std::vector<std::unique_ptr<test::ChildProcess>> windows;
  for (const auto& [appID, title] : std::vector<std::pair<std::string, std::string>>{
           {"lm.editor", "notes.txt"}, {"lm.reader", "Chapter 1"}, {"lm.second-reader", "Chapter 1"}}) {
    windows.push_back(kwin.compositor().startClient({program, "--app-id", appID, "--title", title}));
    ASSERT_TRUE(windows.back()->waitForLineContaining("shown")) << windows.back()->output();
  }
  // KWin reads the script as the test user: folders it can pass through, the test's own.
  test::TemporaryFolder scripts;
  std::filesystem::create_directory(scripts.path() / "lanternmoss-kwin");
  for (const std::filesystem::path& folder : {scripts.path(), scripts.path() / "lanternmoss-kwin"})
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
  test::CapturedLog log;
  auto source = std::make_unique<KWinActiveWindowSource>(
      DesktopEntries({}), log.logger("ActivityWatchers"),
      KWinActiveWindowSource::Options{kwin.sessionBusAddress(), scripts.path()});
  std::vector<ActiveWindow> activations;
  const Subscription observer =
      source->observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  const auto reported = [&](const std::string& bundleID, const std::string& title) {
    return test::processQtEventsUntil(
        [&] {
          const auto window = source->activeWindow();
          return window && window->bundleID == bundleID && window->title == title;
        },
        30);
  };

  kwin.focus("lm.editor");
  ASSERT_TRUE(reported("x11.lm.editor", "notes.txt")) << kwin.compositor().log() << log.text();
  EXPECT_TRUE(source->accessibilityTrusted());
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back(),
            (ActiveWindow{"x11.lm.editor", "lm.editor", windows[0]->pid(), "notes.txt", WindowKind::normal}));

  // A new title is the same window, no activation; another window is one.
  const std::size_t before = activations.size();
  windows[0]->writeInput("title draft.txt\n");
  ASSERT_TRUE(reported("x11.lm.editor", "draft.txt"));
  EXPECT_EQ(activations.size(), before);
  kwin.focus("lm.reader");
  ASSERT_TRUE(reported("x11.lm.reader", "Chapter 1"));
  EXPECT_EQ(activations.size(), before + 1);
  EXPECT_EQ(activations.back().processID, windows[1]->pid());
  // KWin numbers the second window of a caption ("Chapter 1 <2>"); the title is the window's own.
  kwin.focus("lm.second-reader");
  ASSERT_TRUE(reported("x11.lm.second-reader", "Chapter 1"));
  EXPECT_TRUE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));

  source.reset();
  EXPECT_FALSE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace lanternmoss
