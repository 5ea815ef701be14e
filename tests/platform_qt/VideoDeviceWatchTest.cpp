#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "platform/qt/VideoDeviceWatch.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

// Video nodes coming and going are reported once each; other devices of the folder are not.
TEST(VideoDeviceWatch, ReportsOnlyWhenVideoNodesComeOrGo) {
  test::TemporaryFolder devices;
  test::writeFileBytes(devices.path() / "video0", "");
  int changes = 0;
  VideoDeviceWatch watch([&changes] { ++changes; }, devices.path());
  EXPECT_EQ(watch.videoNodes(), QStringList{"video0"});

  test::writeFileBytes(devices.path() / "ttyUSB0", "");
  std::filesystem::remove(devices.path() / "ttyUSB0");
  test::writeFileBytes(devices.path() / "video1", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes >= 1; }, 5000));
  // Whatever the watcher batched, the other device's changes alone would not have counted.
  QTest::qWait(200);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(watch.videoNodes(), (QStringList{"video0", "video1"}));

  std::filesystem::remove(devices.path() / "video0");
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));
  EXPECT_EQ(watch.videoNodes(), QStringList{"video1"});
}

}  // namespace
}  // namespace lanternmoss
