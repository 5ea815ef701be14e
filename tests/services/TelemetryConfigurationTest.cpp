#include <gtest/gtest.h>

#include "services/TelemetryConfiguration.hpp"
#include "services/TelemetryKeys.hpp"
#include "tests/services/InformationFiles.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

TEST(TelemetryKeys, EnvironmentThenFilesTextOnlyTrimmedAndPlaceholdersKept) {
  struct Case {
    std::string name;
    std::optional<std::string> environment;
    std::string info;
    std::string config;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"environment wins, trimmed", " \tphc_env\n", R"({"KEY":"phc_info"})", "{}", "phc_env"},
      {"blank environment falls through", " \r\n", R"({"KEY":" phc_info "})", "{}", "phc_info"},
      {"an unfilled setting is taken as it stands", "$(POSTHOG_API_KEY)", R"({"KEY":"phc_info"})", "{}",
       "$(POSTHOG_API_KEY)"},
      {"a number counts as absent", std::nullopt, R"({"KEY":42})", "{}", std::nullopt},
      {"a Boolean counts as absent", std::nullopt, R"({"KEY":true})", R"({"KEY":"from config"})", "from config"},
      {"an empty shipped value leaves room for the user's", std::nullopt, R"({"KEY":""})", R"({"KEY":"mine"})", "mine"},
      {"nowhere", std::nullopt, "{}", "{}", std::nullopt},
  };
  test::InformationFiles files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment;
    if (c.environment) environment.emplace("KEY", *c.environment);
    EXPECT_EQ(telemetryKeyValue("KEY", environment, files.bundle(c.info, c.config)), c.expected);
  }
}

TEST(TelemetryKeys, BooleanWordsInAnyCaseAndNothingElse) {
  struct Case {
    std::string text;
    std::optional<bool> expected;
  };
  const std::vector<Case> cases = {
      {" YES ", true},  {"1", true},          {"True", true},        {"no", false},       {"0", false},
      {"FALSE", false}, {"on", std::nullopt}, {"off", std::nullopt}, {"2", std::nullopt}, {"y", std::nullopt},
  };
  test::InformationFiles files;
  const BundleInfo empty = files.bundle("{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseBoolSetting("FLAG", {{"FLAG", c.text}}, empty), c.expected);
  }
  EXPECT_EQ(parseBoolSetting("FLAG", {}, files.bundle(R"({"FLAG":true})")), std::nullopt);
  EXPECT_EQ(parseBoolSetting("FLAG", {}, files.bundle(R"({"FLAG":"true"})")), true);
}

TEST(TelemetryKeys, KillSwitchIsExactlyOneAndTheTestMarkerAnyText) {
  for (const auto& [value, on] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {" 1", false}, {"1 ", false}, {"true", false}, {"yes", false}, {"0", false}, {"", false}}) {
    SCOPED_TRACE('"' + value + '"');
    EXPECT_EQ(isTelemetryKillSwitchOn({{"LANTERNMOSS_DISABLE_TELEMETRY", value}}), on);
  }
  EXPECT_FALSE(isTelemetryKillSwitchOn({}));
  EXPECT_TRUE(isRunningUnderTestHost({{"LANTERNMOSS_TEST_HOST", "1"}}));
  EXPECT_TRUE(isRunningUnderTestHost({{"LANTERNMOSS_TEST_HOST", "/path/to/a/test/plan"}}));
  EXPECT_FALSE(isRunningUnderTestHost({{"LANTERNMOSS_TEST_HOST", ""}}));
  EXPECT_FALSE(isRunningUnderTestHost({}));
}

TEST(TelemetryConfiguration, ReadsTheThreeKeysWithTheDefaultHost) {
  test::InformationFiles files;
  const BundleInfo bundle =
      files.bundle(R"({"SENTRY_DSN":"https://key@errors.example.invalid/7","POSTHOG_API_KEY":"phc_info"})");

  const TelemetryConfiguration read = TelemetryConfiguration::current(bundle, {{"POSTHOG_API_KEY", " phc_env "}});
  EXPECT_EQ(read.sentryDSN, "https://key@errors.example.invalid/7");
  EXPECT_EQ(read.postHogAPIKey, "phc_env");
  EXPECT_EQ(read.postHogHost, kDefaultPostHogHost);
  EXPECT_EQ(TelemetryConfiguration::current(bundle, {{"POSTHOG_HOST", "not even a URL"}}).postHogHost,
            "not even a URL");
}

TEST(TelemetryConfiguration, KillSwitchAndTestHostEmptyIt) {
  test::InformationFiles files;
  const BundleInfo bundle = files.bundle(R"({"SENTRY_DSN":"https://k@h.invalid/1","POSTHOG_API_KEY":"phc"})");
  for (const Environment& environment :
       std::vector<Environment>{{{"LANTERNMOSS_DISABLE_TELEMETRY", "1"}}, {{"LANTERNMOSS_TEST_HOST", "1"}}}) {
    const TelemetryConfiguration empty = TelemetryConfiguration::current(bundle, environment);
    EXPECT_EQ(empty, TelemetryConfiguration{});
    EXPECT_FALSE(empty.isConfigured());
    EXPECT_EQ(empty.providerSummary(), "Not Configured");
  }
  EXPECT_TRUE(TelemetryConfiguration::current(bundle, {{"LANTERNMOSS_DISABLE_TELEMETRY", "true"}}).isConfigured());
}

TEST(TelemetryConfiguration, TestProgramsAreMarkedAsTestHosts) {
  // The test programs' main marks the process; a configured key cannot get through.
  const test::ScopedEnvironment key("POSTHOG_API_KEY", "phc_from_environment");
  const Environment environment = currentEnvironment();
  EXPECT_TRUE(isRunningUnderTestHost(environment));
  test::InformationFiles files;
  EXPECT_EQ(TelemetryConfiguration::current(files.bundle("{}"), environment), TelemetryConfiguration{});
}

TEST(TelemetryConfiguration, ProviderSummaryNamesWhatIsConfigured) {
  struct Case {
    std::optional<std::string> dsn;
    std::optional<std::string> key;
    bool configured;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {"https://k@h.invalid/1", "phc", true, "Sentry + PostHog"},
      {"https://k@h.invalid/1", std::nullopt, true, "Sentry"},
      {std::nullopt, "phc", true, "PostHog"},
      {"", "", false, "Not Configured"},
      {std::nullopt, std::nullopt, false, "Not Configured"},
  };
  for (const Case& c : cases) {
    TelemetryConfiguration configuration;
    configuration.sentryDSN = c.dsn;
    configuration.postHogAPIKey = c.key;
    EXPECT_EQ(configuration.isConfigured(), c.configured) << c.summary;
    EXPECT_EQ(configuration.providerSummary(), c.summary);
  }
}

}  // namespace
}  // namespace lanternmoss
