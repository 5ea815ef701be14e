#include <gtest/gtest.h>

#include "platform/XdgDirectories.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

struct XdgCase {
  std::optional<std::string> variable;
  std::string expectedConfig;
  std::string expectedData;
};

TEST(XdgDirectories, UsesAbsoluteVariablesAndFallsBackUnderHome) {
  const std::vector<XdgCase> cases = {
      {"/srv/conf", "/srv/conf", "/srv/conf"},
      {std::nullopt, "/home/ada/.config", "/home/ada/.local/share"},
      {"", "/home/ada/.config", "/home/ada/.local/share"},
      {"relative/conf", "/home/ada/.config", "/home/ada/.local/share"},
  };
  test::ScopedEnvironment home("HOME", "/home/ada");
  for (const XdgCase& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    test::ScopedEnvironment config("XDG_CONFIG_HOME", c.variable);
    test::ScopedEnvironment data("XDG_DATA_HOME", c.variable);
    EXPECT_EQ(xdgConfigHome(), std::filesystem::path(c.expectedConfig));
    EXPECT_EQ(xdgDataHome(), std::filesystem::path(c.expectedData));
  }
}

TEST(XdgDirectories, WithoutHomeUsesTheAccountsHomeFolder) {
  test::ScopedEnvironment home("HOME", std::nullopt);
  test::ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
  const std::filesystem::path folder = xdgConfigHome();
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_EQ(folder.filename(), ".config");
}

}  // namespace
}  // namespace lanternmoss
