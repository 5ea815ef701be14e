#include <gtest/gtest.h>

#include "platform/XdgDirectories.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

struct XdgCase {
  std::optional<std::string> variable;
  std::string expectedConfig;
  std::string expectedData;
  std::string expectedCache;
};

TEST(XdgDirectories, UsesAbsoluteVariablesAndFallsBackUnderHome) {
  const std::vector<XdgCase> cases = {
      {"/srv/conf", "/srv/conf", "/srv/conf", "/srv/conf"},
      {std::nullopt, "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
      {"", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
      {"relative/conf", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
  };
  test::ScopedEnvironment home("HOME", "/home/ada");
  for (const XdgCase& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    test::ScopedEnvironment config("XDG_CONFIG_HOME", c.variable);
    test::ScopedEnvironment data("XDG_DATA_HOME", c.variable);
    test::ScopedEnvironment cache("XDG_CACHE_HOME", c.variable);
    EXPECT_EQ(xdgConfigHome(), std::filesystem::path(c.expectedConfig));
    EXPECT_EQ(xdgDataHome(), std::filesystem::path(c.expectedData));
    EXPECT_EQ(xdgCacheHome(), std::filesystem::path(c.expectedCache));
  }
}

TEST(XdgDirectories, TheRuntimeFolderHasNoFallback) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::filesystem::path>>> cases = {
      {"/run/user/1000", "/run/user/1000"}, {std::nullopt, std::nullopt}, {"", std::nullopt}, {"run", std::nullopt}};
  for (const auto& [variable, expected] : cases) {
    SCOPED_TRACE(variable.value_or("(unset)"));
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", variable);
    EXPECT_EQ(xdgRuntimeDir(), expected);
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
