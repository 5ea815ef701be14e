#include <gtest/gtest.h>
#include <sys/stat.h>

#include "services/AppLaunchContext.hpp"
#include "services/DeploymentConfiguration.hpp"
#include "services/SupportDirectories.hpp"
#include "services/TelemetryConfiguration.hpp"
#include "services/TelemetryPolicy.hpp"
#include "tests/services/InformationFiles.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

TEST(DeploymentConfiguration, ValidatedHttpUrlNeedsAnHttpSchemeInAnyCase) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"https://api.example.invalid/api/v1", "https"},
      {"HTTP://API.example.invalid", "http"},
      {" \t https://api.example.invalid/ \n", "https"},
      {"https:", "https"},
      {"ftp://files.example.invalid/", std::nullopt},
      {"api.example.invalid/api/v1", std::nullopt},
      {"https://api example.invalid", std::nullopt},
      {"  ", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [text, scheme] : cases) {
    SCOPED_TRACE(text.value_or("(none)"));
    const std::optional<Url> url = validatedHTTPURL(text);
    EXPECT_EQ(url ? std::optional<std::string>(url->scheme) : std::nullopt, scheme);
  }
}

TEST(DeploymentConfiguration, ChallengeBaseUrlFallsBackToTheShippedValueThenToNowhere) {
  struct Case {
    std::string name;
    std::optional<std::string> environment;
    std::string info;
    std::string expected;
  };
  const std::string shipped = R"({"CHALLENGE_API_BASE_URL":"https://shipped.example.invalid/api/v1"})";
  const std::vector<Case> cases = {
      {"configured", "https://mine.example.invalid/api/v1", shipped, "https://mine.example.invalid/api/v1"},
      {"scheme in capitals", " HTTP://mine.example.invalid/api/v1\n", shipped, "HTTP://mine.example.invalid/api/v1"},
      {"ftp is ignored", "ftp://mine.example.invalid/api/v1", shipped, "https://shipped.example.invalid/api/v1"},
      {"no scheme is ignored", "mine.example.invalid/api/v1", "{}", std::string(kFallbackChallengeAPIBaseURL)},
      {"unfilled setting falls through", "$(CHALLENGE_API_BASE_URL)", shipped,
       "https://shipped.example.invalid/api/v1"},
      {"nothing anywhere", std::nullopt, R"x({"CHALLENGE_API_BASE_URL":"$(CHALLENGE_API_BASE_URL)"})x",
       std::string(kFallbackChallengeAPIBaseURL)},
  };
  test::InformationFiles files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment;
    if (c.environment) environment.emplace("CHALLENGE_API_BASE_URL", *c.environment);
    EXPECT_EQ(challengeAPIBaseURL(files.bundle(c.info), environment).text, c.expected);
  }
  const Url fallback = *parseUrl(kFallbackChallengeAPIBaseURL);
  EXPECT_EQ(fallback.scheme, "https");
  EXPECT_EQ(fallback.path, "/api/v1");
  EXPECT_TRUE(fallback.host.ends_with(".invalid"));
}

TEST(DeploymentConfiguration, UpdaterNeedsTheWebsiteChannelAFeedUrlAndASigningKey) {
  struct Case {
    std::string name;
    Environment environment;
    bool enabled;
  };
  const Environment complete{{"DISTRIBUTION_CHANNEL", "website"},
                             {"SUFeedURL", "https://updates.example.invalid/appcast.xml"},
                             {"SUPublicEDKey", "c2lnbmluZy1rZXk="}};
  const auto with = [&](const std::string& key, const std::string& value) {
    Environment changed = complete;
    changed[key] = value;
    return changed;
  };
  const auto without = [&](const std::string& key) {
    Environment changed = complete;
    changed.erase(key);
    return changed;
  };
  const std::vector<Case> cases = {
      {"all three", complete, true},
      {"channel with a capital", with("DISTRIBUTION_CHANNEL", "Website"), false},
      {"app store channel", with("DISTRIBUTION_CHANNEL", "app_store"), false},
      {"no channel", without("DISTRIBUTION_CHANNEL"), false},
      {"blank signing key", with("SUPublicEDKey", "  "), false},
      {"unfilled signing key", with("SUPublicEDKey", "$(SUPublicEDKey)"), false},
      {"feed over ftp", with("SUFeedURL", "ftp://updates.example.invalid/appcast.xml"), false},
      {"no feed", without("SUFeedURL"), false},
  };
  test::InformationFiles files;
  const BundleInfo bundle = files.bundle("{}");
  for (const Case& c : cases) EXPECT_EQ(shouldEnableUpdater(bundle, c.environment), c.enabled) << c.name;
}

TEST(DeploymentConfiguration, ChromeExtensionOriginsOnePerDistinctLowercasedIdentifier) {
  using Origins = std::set<std::string>;
  const std::string a(32, 'a');
  const std::string b(32, 'b');
  const std::string c(32, 'c');
  const auto origin = [](const std::string& id) { return "chrome-extension://" + id; };
  struct Case {
    std::string name;
    std::optional<std::string> environment;
    std::string info;
    std::string config;
    Origins expected;
  };
  const std::vector<Case> cases = {
      {"mixed case, blanks, an empty entry, a repeat and a line break",
       " AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA , ," + b + "\n" + a,
       "{}",
       "{}",
       {origin(a), origin(b)}},
      {"every separator",
       a + ";" + b + "\t" + c + "\r\n" + a + " " + b + "," + c,
       "{}",
       "{}",
       {origin(a), origin(b), origin(c)}},
      {"a configured list that yields nothing allows nothing",
       ",",
       R"({"CHROME_EXTENSION_IDS":")" + a + R"("})",
       "{}",
       {}},
      {"a blank value is absent: the shipped list applies",
       " \n",
       R"({"CHROME_EXTENSION_IDS":")" + a + R"("})",
       "{}",
       {origin(a)}},
      {"an unfilled shipped setting leaves it to the user's file",
       std::nullopt,
       R"x({"CHROME_EXTENSION_IDS":"$(CHROME_EXTENSION_IDS)"})x",
       R"({"CHROME_EXTENSION_IDS":")" + c + R"("})",
       {origin(c)}},
      {"nothing anywhere", std::nullopt, R"x({"CHROME_EXTENSION_IDS":"$(CHROME_EXTENSION_IDS)"})x", "{}", {}},
      // Only 32 letters a to p are an identifier; anything else allows nothing, and the
      // identifiers beside it still count.
      {"an opaque origin's name", "null", "{}", "{}", {}},
      {"a wildcard", "*", "{}", "{}", {}},
      {"a whole origin", origin(a), "{}", "{}", {}},
      {"one letter short", std::string(31, 'a'), "{}", "{}", {}},
      {"one letter long", std::string(33, 'a'), "{}", "{}", {}},
      {"a letter after p", std::string(31, 'a') + "q", "{}", "{}", {}},
      {"a digit", std::string(31, 'a') + "1", "{}", "{}", {}},
      {"a letter that lowercases to k elsewhere", std::string(31, 'a') + "\u212a", "{}", "{}", {}},
      {"a path after it", a + "/x", "{}", "{}", {}},
      {"good and bad together", "null " + b + ",*;" + a + "@evil", "{}", "{}", {origin(b)}},
  };
  test::InformationFiles files;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.name);
    Environment environment;
    if (x.environment) environment.emplace("CHROME_EXTENSION_IDS", *x.environment);
    EXPECT_EQ(allowedChromeExtensionOrigins(files.bundle(x.info, x.config), environment), x.expected);
  }
}

TEST(DeploymentConfiguration, TheShippedInformationFileSendsNothingAnywhere) {
  const BundleInfo shipped({BundleInfo::programFolder() / "Info.json"});
  ASSERT_TRUE(fs::is_regular_file(shipped.files().front()));
  const TelemetryConfiguration telemetry = TelemetryConfiguration::current(shipped, {});
  EXPECT_FALSE(telemetry.isConfigured());
  EXPECT_TRUE(parseUrl(telemetry.postHogHost)->host.ends_with(".invalid"));
  EXPECT_TRUE(challengeAPIBaseURL(shipped, {}).host.ends_with(".invalid"));
  EXPECT_FALSE(shouldEnableUpdater(shipped, {}));
  EXPECT_TRUE(allowedChromeExtensionOrigins(shipped, {}).empty());
  const TelemetryPolicy policy = TelemetryPolicy::current(shipped, {}, false);
  EXPECT_FALSE(policy.defaultTelemetryEnabled()) << "telemetry waits for the user's consent";
}

TEST(AppLaunchContext, DefaultIsAnOrdinaryLaunchWithoutUrlsAndEqualityKeepsOrder) {
  EXPECT_EQ(AppLaunchContext{}, (AppLaunchContext{false, {}}));
  EXPECT_NE((AppLaunchContext{false, {"lanternmoss://a", "lanternmoss://b"}}),
            (AppLaunchContext{false, {"lanternmoss://b", "lanternmoss://a"}}));
  EXPECT_NE((AppLaunchContext{true, {}}), AppLaunchContext{});
}

mode_t permissions(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(SupportDirectories, LiveInTheDataHomeAndAreMadeWhereThePartsSay) {
  test::TemporaryFolder data;
  const test::ScopedEnvironment home("XDG_DATA_HOME", (data.path() / "deep" / "share").string());
  const fs::path support = data.path() / "deep" / "share" / "Lanternmoss";

  EXPECT_EQ(applicationSupportDirectory(), support);
  EXPECT_TRUE(fs::is_directory(support));
  EXPECT_EQ(permissions(support), 0700u);

  EXPECT_EQ(automationFeedDirectory(), support / "AutomationFeed" / "v1");
  EXPECT_FALSE(fs::exists(support / "AutomationFeed"));

  const fs::path bundles = copyBundleDirectory();
  EXPECT_EQ(bundles, support / "Optimizer" / "CopyBundles");
  EXPECT_TRUE(fs::is_directory(bundles));
  EXPECT_EQ(copyBundleDirectory(), bundles);
}

TEST(SupportDirectories, AFolderThatCannotBeMadeIsStillNamed) {
  test::TemporaryFolder data;
  test::writeFileBytes(data.path() / "share", "a file where the folder should be");
  const test::ScopedEnvironment home("XDG_DATA_HOME", (data.path() / "share").string());
  EXPECT_EQ(applicationSupportDirectory(), data.path() / "share" / "Lanternmoss");
  EXPECT_EQ(copyBundleDirectory(), data.path() / "share" / "Lanternmoss" / "Optimizer" / "CopyBundles");
}

TEST(SupportDirectories, WithoutAHomeTheTemporaryFolderServesButOnlyAPrivateFolderOfOurOwn) {
  test::TemporaryFolder temporary;
  const test::ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());

  const fs::path own = applicationSupportDirectoryIn(std::nullopt);
  EXPECT_EQ(own, temporary.path() / "Lanternmoss");
  EXPECT_EQ(permissions(own), 0700u);

  // A folder of that name that others may write into is passed over for a fresh private one.
  ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
  const fs::path fresh = applicationSupportDirectoryIn(std::nullopt);
  EXPECT_NE(fresh, own);
  EXPECT_EQ(fresh.parent_path(), temporary.path());
  EXPECT_TRUE(fresh.filename().string().starts_with("Lanternmoss-"));
  EXPECT_EQ(permissions(fresh), 0700u);
  EXPECT_EQ(applicationSupportDirectoryIn(std::nullopt), fresh);
}

}  // namespace
}  // namespace lanternmoss
