#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

struct SecretCase {
  std::string name;
  std::optional<std::string> environment;
  std::optional<std::string> bundle;  // the JSON value under the key in a private config.json
  std::optional<std::string> expected;
};

TEST(BridgeSharedSecret, EnvironmentFirstThenTheBundleEachTrimmedAndStrictBase64) {
  const std::string valid = test::kTestSecret;
  const std::string other = test::kOtherSecret;
  const std::vector<SecretCase> cases = {
      {"environment", valid, "\"" + other + "\"", valid},
      {"environment trimmed", " \t" + valid + "\n ", std::nullopt, valid},
      {"unexpanded setting gives way to the bundle", "$(BROWSER_BRIDGE_SHARED_SECRET)", "\"" + other + "\"", other},
      {"line break inside the base64", valid.substr(0, 8) + "\n" + valid.substr(8), std::nullopt, std::nullopt},
      {"line break inside, bundle valid", valid.substr(0, 8) + "\n" + valid.substr(8), "\"" + other + "\"", other},
      {"not base64 gives way to the bundle", "not-base64", "\"" + other + "\"", other},
      {"unpadded base64", "YW5vdGhlci1rZXk", std::nullopt, std::nullopt},
      {"blank environment", "  ", "\" " + other + " \"", other},
      {"bundle only", std::nullopt, "\"" + other + "\"", other},
      {"bundle placeholder", std::nullopt, "\"$(BROWSER_BRIDGE_SHARED_SECRET)\"", std::nullopt},
      {"bundle not a string", std::nullopt, "12345678", std::nullopt},
      {"bundle not base64", std::nullopt, "\"a b c d\"", std::nullopt},
      {"nowhere", std::nullopt, std::nullopt, std::nullopt},
  };
  test::TemporaryFolder folder;
  const auto config = folder.path() / "config.json";
  for (const SecretCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFileBytes(config, c.bundle ? R"({"BROWSER_BRIDGE_SHARED_SECRET":)" + *c.bundle + "}" : "{}");
    ::chmod(config.c_str(), 0600);
    Environment environment;
    if (c.environment) environment.emplace("BROWSER_BRIDGE_SHARED_SECRET", *c.environment);
    test::CapturedLog log;
    EXPECT_EQ(bridgeSharedSecret(BundleInfo({config}, log.logger("Configuration")), environment), c.expected);
    EXPECT_EQ(log.text(), "");
  }
}

TEST(BridgeSharedSecret, ASecretInAFileOthersCanReadCountsAsAbsentAndIsNotLogged) {
  test::TemporaryFolder folder;
  const auto info = folder.path() / "Info.json";
  test::writeFileBytes(info, R"({"BROWSER_BRIDGE_SHARED_SECRET":")" + test::kTestSecret + "\"}");
  ::chmod(info.c_str(), 0644);
  test::CapturedLog log;
  const BundleInfo bundle({info}, log.logger("Configuration"));
  EXPECT_EQ(bridgeSharedSecret(bundle, {}), std::nullopt);
  EXPECT_NE(log.text().find("Ignored BROWSER_BRIDGE_SHARED_SECRET in " + info.string()), std::string::npos);
  EXPECT_EQ(log.text().find(test::kTestSecret), std::string::npos);
  // The environment still serves.
  EXPECT_EQ(bridgeSharedSecret(bundle, {{"BROWSER_BRIDGE_SHARED_SECRET", test::kOtherSecret}}), test::kOtherSecret);
}

}  // namespace
}  // namespace lanternmoss
