#include <gtest/gtest.h>

#include <fstream>

#include "model/MachineProbe.hpp"
#include "platform/SystemInfo.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeSystemInfo.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(LinuxSystemInfo, Arm64ValueFollowsTheKernelMachine) {
  struct Case {
    std::string machine;
    std::int64_t arm64;
    SamplingMode mode;
  };
  const std::vector<Case> cases = {
      {"aarch64", 1, SamplingMode::standard},
      {"x86_64", 0, SamplingMode::batterySaver},
      {"armv7l", 0, SamplingMode::batterySaver},
      {"", 0, SamplingMode::batterySaver},
  };
  test::TemporaryFolder root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    const LinuxSystemInfo info(root.path(), c.machine);
    EXPECT_EQ(info.sysctlInt32("hw.optional.arm64"), c.arm64);
    EXPECT_EQ(info.defaultSamplingMode(), c.mode);
  }
}

TEST(LinuxSystemInfo, ModelComesFromFirmwareThenDeviceTree) {
  struct Case {
    std::string name;
    std::optional<std::string> productName;  // sys/class/dmi/id/product_name
    std::optional<std::string> treeModel;    // proc/device-tree/model
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"firmware name without sysfs new line and padding", "Standard PC (Q35 + ICH9, 2009)  \n", "Board\0"s,
       "Standard PC (Q35 + ICH9, 2009)"},
      {"device tree with its own zero byte", std::nullopt, "Raspberry Pi 4 Model B Rev 1.4\0"s,
       "Raspberry Pi 4 Model B Rev 1.4"},
      {"blank firmware name falls through", " \n", "Board\0"s, "Board"},
      {"invalid bytes are repaired", "Caf\xE9 Box\n", std::nullopt, "Caf\uFFFD Box"},
      {"neither source", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder root;
    if (c.productName) test::writeFileBytes(root.path() / "sys/class/dmi/id/product_name", *c.productName);
    if (c.treeModel) test::writeFileBytes(root.path() / "proc/device-tree/model", *c.treeModel);
    EXPECT_EQ(LinuxSystemInfo(root.path(), "x86_64").sysctlString("hw.model"), c.expected);
  }
}

TEST(LinuxSystemInfo, SystemVersionIsTheDistributionsVersionId) {
  struct Case {
    std::string name;
    std::optional<std::string> etc;     // etc/os-release
    std::optional<std::string> usrLib;  // usr/lib/os-release
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"quoted", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", std::nullopt, "12"},
      {"unquoted", "VERSION_ID=22.04\n", std::nullopt, "22.04"},
      {"single quotes, in /usr/lib only", std::nullopt, "ID=alpine\nVERSION_ID='3.19.1'", "3.19.1"},
      {"a longer name is another variable", "VERSION_ID_LIKE=5\nVERSION_ID=7\n", std::nullopt, "7"},
      {"rolling release without one; the first file counts", "ID=arch\n", "VERSION_ID=1\n", std::nullopt},
      {"empty", "VERSION_ID=\"\"\n", std::nullopt, std::nullopt},
      {"neither file", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder root;
    if (c.etc) test::writeFileBytes(root.path() / "etc/os-release", *c.etc);
    if (c.usrLib) test::writeFileBytes(root.path() / "usr/lib/os-release", *c.usrLib);
    EXPECT_EQ(LinuxSystemInfo(root.path(), "x86_64").sysctlString(kOSProductVersionSystemValue), c.expected);
  }
}

TEST(LinuxSystemInfo, UnknownNamesReadAsNone) {
  const LinuxSystemInfo info;
  EXPECT_EQ(info.sysctlString("hw.no_such_value"), std::nullopt);
  EXPECT_EQ(info.sysctlInt32("hw.no_such_value"), std::nullopt);
  EXPECT_EQ(info.sysctlInt32(""), std::nullopt);
}

TEST(LinuxSystemInfo, ThisMachineAnswersFromItsOwnKernel) {
  const std::string machine = LinuxSystemInfo::kernelMachine();
  ASSERT_FALSE(machine.empty());
  const LinuxSystemInfo info;
  EXPECT_EQ(info.sysctlInt32("hw.optional.arm64"), machine == "aarch64" ? 1 : 0);
  // The model may be missing (containers have no firmware tables), but is never an empty answer.
  if (const std::optional<std::string> model = info.sysctlString("hw.model")) {
    EXPECT_FALSE(model->empty());
  }
}

TEST(FakeSystemInfo, DefaultSamplingModeIsStandardOnlyForArm64ReadingOne) {
  struct Case {
    std::string name;
    std::optional<std::string> bytes;
    SamplingMode expected;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, SamplingMode::batterySaver},
      {"zero", systemValueBytes(0), SamplingMode::batterySaver},
      {"one", systemValueBytes(1), SamplingMode::standard},
      {"two", systemValueBytes(2), SamplingMode::batterySaver},
      {"minus one", systemValueBytes(-1), SamplingMode::batterySaver},
      {"too wide for 32 bits", std::string(8, '\0'), SamplingMode::batterySaver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeSystemInfo info;
    if (c.bytes) info.setBytes("hw.optional.arm64", *c.bytes);
    EXPECT_EQ(info.defaultSamplingMode(), c.expected);
  }
}

TEST(FakeSystemInfo, ReadersTurnValuesTheWayTheMachineWould) {
  test::FakeSystemInfo info;
  info.setBytes("hw.model", "Mac14,2\0"s);
  info.setInt32("hw.optional.arm64", 1);
  EXPECT_EQ(info.sysctlString("hw.model"), "Mac14,2");
  EXPECT_EQ(info.sysctlInt32("hw.model"), std::nullopt);  // eight bytes do not fit four
  EXPECT_EQ(info.sysctlInt32("hw.optional.arm64"), 1);
  EXPECT_EQ(info.sysctlString("hw.optional.arm64"), "\x01");
  EXPECT_EQ(info.sysctlString("hw.memsize"), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
