#include <gtest/gtest.h>

#include "services/TelemetryPolicy.hpp"
#include "services/TelemetryPreference.hpp"
#include "storage/BucketStore.hpp"
#include "storage/Database.hpp"
#include "tests/services/InformationFiles.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

TelemetryPolicy policyFrom(const Environment& environment, const std::string& info = "{}") {
  test::InformationFiles files;
  return TelemetryPolicy::current(files.bundle(info), environment, true);
}

TEST(TelemetryPolicy, AbsentKeysGiveAClosedDebugPolicy) {
  const TelemetryPolicy policy = policyFrom({});
  EXPECT_EQ(policy, TelemetryPolicy{});
  EXPECT_EQ(policy.distributionChannel, DistributionChannel::debug);
  EXPECT_EQ(policy.telemetryMode, TelemetryMode::disabled);
  EXPECT_EQ(policy.releaseTrack, "debug");
  EXPECT_EQ(policy.defaultTelemetryEnabledOverride, std::nullopt);
  EXPECT_EQ(policy.providerSummary(), "Not Configured");
}

TEST(TelemetryPolicy, ReadsEachKeyByTheTelemetryRule) {
  const TelemetryPolicy policy =
      policyFrom({{"POSTHOG_ENABLED", " YES "}, {"TELEMETRY_MODE", "opt_in_anonymous"}},
                 R"({"DISTRIBUTION_CHANNEL":"internal","SENTRY_ENABLED":"1","SENTRY_DEFAULT_ENABLED":"true",
                     "POSTHOG_DEFAULT_ENABLED":"no","EXPERIMENTS_ENABLED":"True","DEFAULT_TELEMETRY_ENABLED":"0"})");
  EXPECT_EQ(policy.distributionChannel, DistributionChannel::internalBuild);
  EXPECT_EQ(policy.telemetryMode, TelemetryMode::optInAnonymous);
  EXPECT_TRUE(policy.postHogEnabled);
  EXPECT_FALSE(policy.postHogDefaultEnabled);
  EXPECT_TRUE(policy.sentryEnabled);
  EXPECT_TRUE(policy.sentryDefaultEnabled);
  EXPECT_TRUE(policy.experimentsEnabled);
  EXPECT_EQ(policy.releaseTrack, "internal");
  EXPECT_EQ(policy.defaultTelemetryEnabledOverride, false);
  EXPECT_EQ(policy.providerSummary(), "Sentry + PostHog");
}

TEST(TelemetryPolicy, UnreadableValuesFallBack) {
  struct Case {
    std::string name;
    Environment environment;
    std::string info;
    std::function<void(const TelemetryPolicy&)> check;
  };
  const std::vector<Case> cases = {
      {"'on' is no Boolean",
       {{"POSTHOG_ENABLED", "on"}},
       "{}",
       [](const TelemetryPolicy& p) { EXPECT_FALSE(p.postHogEnabled); }},
      {"a JSON Boolean is no text",
       {},
       R"({"SENTRY_ENABLED":true})",
       [](const TelemetryPolicy& p) { EXPECT_FALSE(p.sentryEnabled); }},
      {"channel in other capitals",
       {{"DISTRIBUTION_CHANNEL", "App_Store"}},
       "{}",
       [](const TelemetryPolicy& p) {
         EXPECT_EQ(p.distributionChannel, DistributionChannel::debug);
         EXPECT_EQ(p.releaseTrack, "debug");
       }},
      {"release track given",
       {{"DISTRIBUTION_CHANNEL", "app_store"}, {"RELEASE_TRACK", " beta "}},
       "{}",
       [](const TelemetryPolicy& p) {
         EXPECT_EQ(p.distributionChannel, DistributionChannel::appStore);
         EXPECT_EQ(p.releaseTrack, "beta");
       }},
      {"unknown mode",
       {{"TELEMETRY_MODE", "always_on"}},
       "{}",
       [](const TelemetryPolicy& p) { EXPECT_EQ(p.telemetryMode, TelemetryMode::disabled); }},
      {"unreadable override stays absent",
       {{"DEFAULT_TELEMETRY_ENABLED", "maybe"}},
       "{}",
       [](const TelemetryPolicy& p) { EXPECT_EQ(p.defaultTelemetryEnabledOverride, std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(policyFrom(c.environment, c.info));
  }
}

TEST(TelemetryPolicy, KillSwitchAlwaysAndTheTestHostWhenRespectedGiveTheTestPolicy) {
  test::InformationFiles files;
  const BundleInfo bundle = files.bundle(R"({"TELEMETRY_MODE":"default_on_anonymous","POSTHOG_ENABLED":"yes"})");
  const TelemetryPolicy test = TelemetryPolicy::testPolicy();
  EXPECT_EQ(test.releaseTrack, "test");
  EXPECT_EQ(test.defaultTelemetryEnabledOverride, false);
  EXPECT_FALSE(test.enablesAnyProvider() || test.experimentsEnabled || test.defaultTelemetryEnabled());

  const Environment killed{{"LANTERNMOSS_DISABLE_TELEMETRY", "1"}};
  const Environment marked{{"LANTERNMOSS_TEST_HOST", "1"}};
  EXPECT_EQ(TelemetryPolicy::current(bundle, killed, true), test);
  EXPECT_EQ(TelemetryPolicy::current(bundle, killed, false), test);
  EXPECT_EQ(TelemetryPolicy::current(bundle, marked, true), test);
  EXPECT_TRUE(TelemetryPolicy::current(bundle, marked, false).postHogEnabled);
}

TEST(TelemetryPolicy, DefaultFollowsModeOverrideAndProviderDefaults) {
  struct Case {
    std::string mode;
    std::optional<std::string> override;
    std::optional<std::string> postHogDefault;
    std::optional<std::string> sentryDefault;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"disabled", "true", "true", "true", false},
      {"", "true", "true", "true", false},
      {"everything", "true", "true", "true", false},
      {"opt_in_anonymous", "true", std::nullopt, std::nullopt, true},
      {"default_on_anonymous", "true", "false", "false", true},
      {"opt_in_anonymous", "false", "true", "true", false},
      {"default_on_anonymous", "false", std::nullopt, "1", false},
      {"opt_in_anonymous", "maybe", std::nullopt, "1", true},
      {"default_on_anonymous", std::nullopt, "yes", std::nullopt, true},
      {"opt_in_anonymous", std::nullopt, "false", "no", false},
      {"default_on_anonymous", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    Environment environment{{"TELEMETRY_MODE", c.mode}};
    if (c.override) environment.emplace("DEFAULT_TELEMETRY_ENABLED", *c.override);
    if (c.postHogDefault) environment.emplace("POSTHOG_DEFAULT_ENABLED", *c.postHogDefault);
    if (c.sentryDefault) environment.emplace("SENTRY_DEFAULT_ENABLED", *c.sentryDefault);
    EXPECT_EQ(policyFrom(environment).defaultTelemetryEnabled(), c.expected)
        << c.mode << " override " << c.override.value_or("-") << " defaults " << c.postHogDefault.value_or("-") << "/"
        << c.sentryDefault.value_or("-");
  }
}

TEST(TelemetryPolicy, EffectiveStateNeedsRequestConsentAndAProviderButNotAMode) {
  TelemetryPolicy policy;  // mode disabled
  EXPECT_FALSE(policy.effectiveTelemetryEnabled(true, true));
  policy.sentryEnabled = true;
  EXPECT_TRUE(policy.effectiveTelemetryEnabled(true, true));
  EXPECT_FALSE(policy.effectiveTelemetryEnabled(true, false));
  EXPECT_FALSE(policy.effectiveTelemetryEnabled(false, true));
}

// The preference rows in a real store, read back with the sqlite3 tool.
class StoredTelemetryPreference : public ::testing::Test {
 protected:
  using Rows = std::map<std::string, std::string>;

  void seed(const Rows& rows) {
    for (const auto& [key, value] : rows) store.setSetting(key, value);
  }
  Rows rows() const {
    Rows read;
    for (const Json& row :
         test::sqlite3ToolRows(path, "SELECT key, value_json FROM app_settings WHERE key LIKE 'telemetry_%';"))
      read[row.at("key").get<std::string>()] = row.at("value_json").get<std::string>();
    return read;
  }
  static TelemetryPolicy policyWithDefault(bool on) {
    TelemetryPolicy policy;
    policy.telemetryMode = on ? TelemetryMode::optInAnonymous : TelemetryMode::disabled;
    policy.sentryDefaultEnabled = true;
    return policy;
  }

  test::TemporaryFolder folder;
  std::filesystem::path path = folder.path() / "Lanternmoss.sqlite";
  test::FakeClock clock;
  BucketStore store{path.string(), clock};
};

TEST_F(StoredTelemetryPreference, LaunchResolutionWritesThePolicyDefaultUnlessTheUserDecided) {
  struct Case {
    std::string name;
    Rows before;
    bool policyDefault;
    bool wrote;
    Rows after;
  };
  const Rows userOn{{"telemetry_enabled", "true"},
                    {"telemetry_consent_resolved", "true"},
                    {"telemetry_preference_source", "user_choice"}};
  const std::vector<Case> cases = {
      {"first launch, mode disabled",
       {},
       false,
       true,
       {{"telemetry_enabled", "false"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}}},
      {"first launch, default on",
       {},
       true,
       true,
       {{"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}}},
      {"the user's decision stays", userOn, false, false, userOn},
      {"a policy decision follows a new default",
       {{"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}},
       false,
       true,
       {{"telemetry_enabled", "false"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}}},
      {"an unchanged default writes only the missing consent",
       {{"telemetry_enabled", "false"}, {"telemetry_preference_source", "policy_default"}},
       false,
       false,
       {{"telemetry_enabled", "false"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}}},
      {"an unknown source counts as none",
       {{"telemetry_enabled", "false"}, {"telemetry_preference_source", "User_Choice"}},
       true,
       true,
       {{"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "policy_default"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.database().execute("DELETE FROM app_settings;");
    seed(c.before);
    EXPECT_EQ(resolveTelemetryPreference(store, policyWithDefault(c.policyDefault)), c.wrote);
    EXPECT_EQ(rows(), c.after);
  }
}

TEST_F(StoredTelemetryPreference, EffectiveStateOfAUserChoiceNeedsAProviderSwitch) {
  seed({{"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"},
        {"telemetry_preference_source", "user_choice"}});
  TelemetryPolicy closed;
  closed.telemetryMode = TelemetryMode::defaultOnAnonymous;
  EXPECT_FALSE(resolveTelemetryPreference(store, closed));
  EXPECT_EQ(loadTelemetryPreference(store, closed),
            (TelemetryPreference{false, true, TelemetryPreferenceSource::userChoice}));
  TelemetryPolicy open = closed;
  open.postHogEnabled = true;
  EXPECT_EQ(loadTelemetryPreference(store, open),
            (TelemetryPreference{true, true, TelemetryPreferenceSource::userChoice}));
  EXPECT_EQ(loadTelemetryPreference(store, TelemetryPolicy::testPolicy()).enabled, false);
}

TEST_F(StoredTelemetryPreference, AStoreThatRefusesTheWriteFailsTheResolution) {
  test::sqlite3Tool(path,
                    "CREATE TRIGGER refuse BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(resolveTelemetryPreference(store, policyWithDefault(true)), DatabaseError);
  EXPECT_EQ(rows(), Rows{});
}

}  // namespace
}  // namespace lanternmoss
