#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/CameraPermission.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

// A node of the null device: it opens, but answers no video query. With `mode` 0600 and owned
// by root, any other user is refused.
bool makeNullNode(const fs::path& node, mode_t mode) {
  if (::mknod(node.c_str(), S_IFCHR | mode, ::makedev(1, 3)) != 0) return false;
  return ::chmod(node.c_str(), mode) == 0;  // past the umask
}

// The permission as the unprivileged user "nobody" reads it, in a child process.
test::ProcessResult stateAsNobody(const fs::path& folder) {
  return test::runForked([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw std::runtime_error("cannot become nobody");
    std::cout << rawValue(DeviceNodeCameraPermission(folder).currentState()) << std::flush;
  });
}

TEST(DeviceNodeCameraPermission, WithoutAVideoNodeTheCameraIsUnavailable) {
  test::TemporaryFolder folder;
  EXPECT_EQ(DeviceNodeCameraPermission(folder.path() / "absent").currentState(), CameraPermissionState::unavailable);
  EXPECT_EQ(DeviceNodeCameraPermission(folder.path()).currentState(), CameraPermissionState::unavailable);
  // Files and folders named like nodes are not nodes.
  std::ofstream(folder.path() / "video0") << "x";
  fs::create_directory(folder.path() / "video1");
  EXPECT_EQ(DeviceNodeCameraPermission(folder.path()).currentState(), CameraPermissionState::unavailable);
}

TEST(DeviceNodeCameraPermission, ANodeThatOpensButCapturesNothingIsPassedOver) {
  test::TemporaryFolder folder;
  if (!makeNullNode(folder.path() / "video0", 0666)) GTEST_SKIP() << "cannot create device nodes here";
  EXPECT_EQ(DeviceNodeCameraPermission(folder.path()).currentState(), CameraPermissionState::unavailable);
}

TEST(DeviceNodeCameraPermission, AVideoNodeThatRefusesTheUserMeansDenied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to create device nodes and to become another user";
  test::TemporaryFolder folder;
  fs::permissions(folder.path(), fs::perms(0755));
  // video0 opens and is no camera; video1 refuses everyone but root.
  ASSERT_TRUE(makeNullNode(folder.path() / "video0", 0666));
  ASSERT_TRUE(makeNullNode(folder.path() / "video1", 0600));

  const test::ProcessResult nobody = stateAsNobody(folder.path());
  ASSERT_EQ(nobody.exitStatus, 0) << nobody.output;
  EXPECT_EQ(nobody.output, "denied");
  // Root may open it; being no camera either, it is passed over.
  EXPECT_EQ(DeviceNodeCameraPermission(folder.path()).currentState(), CameraPermissionState::unavailable);
}

TEST(DeviceNodeCameraPermission, AskingForAccessAnswersAtOnce) {
  test::TemporaryFolder folder;
  DeviceNodeCameraPermission permission(folder.path());
  int answers = 0;
  permission.requestAccess([&] { ++answers; });
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace lanternmoss
