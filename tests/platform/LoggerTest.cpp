#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "platform/Logger.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

TEST(Logger, WritesOneLineWithLevelSubsystemAndCategory) {
  test::CapturedLog log;
  const Logger logger = log.logger("BrowserBridgeApp");
  logger.notice("Read shared browser domain event seq 42");
  logger.debug("d");
  logger.info("i");
  logger.error("e");
  logger.fault("f");
  Logger(kLogSubsystem, "ChromeBridge", log.descriptor()).log(LogLevel::notice, "listening");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "notice com.velmora.Lanternmoss [BrowserBridgeApp] Read shared browser domain event seq 42",
                "debug com.velmora.Lanternmoss [BrowserBridgeApp] d",
                "info com.velmora.Lanternmoss [BrowserBridgeApp] i",
                "error com.velmora.Lanternmoss [BrowserBridgeApp] e",
                "fault com.velmora.Lanternmoss [BrowserBridgeApp] f",
                "notice com.velmora.Lanternmoss [ChromeBridge] listening",
            }));
}

TEST(Logger, AValueFromOutsideCannotBreakOrForgeALine) {
  test::CapturedLog log;
  log.logger("ChromeBridge")
      .notice("browser Arc\nfault com.velmora.Lanternmoss [Forged] owned\r\x1b[2J\\ \xff ünïcode\ttab");
  EXPECT_EQ(log.text(),
            "notice com.velmora.Lanternmoss [ChromeBridge] browser Arc\\nfault com.velmora.Lanternmoss [Forged] "
            "owned\\x0d\\x1b[2J\\\\ \xEF\xBF\xBD ünïcode\\ttab\n");
}

TEST(Logger, LinesFromManyThreadsStayWhole) {
  test::CapturedLog log;
  const Logger logger = log.logger("CameraWatcher");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) logger.notice("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& thread : threads) thread.join();
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1000u);
  const std::regex whole(R"(notice com\.velmora\.Lanternmoss \[CameraWatcher\] thread [0-3] line \d+)");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

}  // namespace
}  // namespace lanternmoss
