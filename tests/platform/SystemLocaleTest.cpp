#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemLocale.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

TEST(SystemLocale, PosixLocaleNamesBecomeIcuLocaleIds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de_DE.UTF-8", "de_DE"},
      {"en_US.utf8", "en_US"},
      {"en_GB", "en_GB"},
      {"fr", "fr"},
      {"de_DE@euro", "de_DE"},
      {"de_DE.ISO-8859-15@euro", "de_DE"},
      {"sr_RS.UTF-8@latin", "sr_Latn_RS"},
      {"uz_UZ@cyrillic", "uz_Cyrl_UZ"},
      {"C", "en_US_POSIX"},
      {"C.UTF-8", "en_US_POSIX"},
      {"POSIX", "en_US_POSIX"},
      {"", "en_US_POSIX"},
  };
  for (const auto& [posix, icu] : cases) EXPECT_EQ(icuLocaleIDFromPosix(posix), icu) << posix;
}

TEST(SystemLocale, TimeZoneValuesNameKnownZonesOnly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":Europe/Berlin", "Europe/Berlin"},
      {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
      {":/usr/share/zoneinfo/Etc/UTC", "Etc/UTC"},
      {"UTC", "UTC"},
      {"Mars/Olympus_Mons", std::nullopt},
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},  // a POSIX rule, not a zone name
      {"", std::nullopt},
  };
  for (const auto& [tz, zone] : cases) EXPECT_EQ(ianaZoneFromTZ(tz), zone) << tz;
}

TEST(SystemLocale, LocaleComesFromTheFirstSetOfLcAllLcTimeAndLang) {
  const std::filesystem::path noLink = "/nonexistent/localtime";
  struct Case {
    SystemLocaleSources sources;
    std::string locale;
  };
  const std::vector<Case> cases = {
      {{"de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", std::nullopt, noLink}, "de_DE"},
      {{std::nullopt, "fr_FR.UTF-8", "en_GB.UTF-8", std::nullopt, noLink}, "fr_FR"},
      {{"", "", "en_GB.UTF-8", std::nullopt, noLink}, "en_GB"},  // empty means unset
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, noLink}, "en_US_POSIX"},
  };
  for (const auto& c : cases) {
    const LocaleContext context = localeContextFrom(c.sources);
    EXPECT_EQ(context.localeID, c.locale);
    EXPECT_EQ(context.timeZoneID, "UTC");
  }
}

TEST(SystemLocale, TimeZoneComesFromTzThenTheLocaltimeLinkThenUtc) {
  test::TemporaryFolder folder;
  const auto link = folder.path() / "localtime";
  std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", link);
  const auto plainFile = folder.path() / "plain";
  std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Tokyo", plainFile);

  const auto zone = [](std::optional<std::string> tz, const std::filesystem::path& localtime) {
    return localeContextFrom({std::nullopt, std::nullopt, "de_DE.UTF-8", std::move(tz), localtime}).timeZoneID;
  };
  EXPECT_EQ(zone("Europe/Berlin", link), "Europe/Berlin");
  EXPECT_EQ(zone("Nowhere/Special", link), "Asia/Tokyo");
  EXPECT_EQ(zone("", link), "Asia/Tokyo");
  EXPECT_EQ(zone(std::nullopt, link), "Asia/Tokyo");
  EXPECT_EQ(zone(std::nullopt, plainFile), "UTC");  // a copied zone file does not say its name
  EXPECT_EQ(zone(std::nullopt, folder.path() / "missing"), "UTC");
}

TEST(SystemLocale, TheProcessContextIsChosenOnceFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where nothing has chosen yet
  EXPECT_EXIT(
      {
        ::unsetenv("LC_ALL");
        ::setenv("LC_TIME", "de_DE.UTF-8", 1);
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::setenv("TZ", ":Europe/Berlin", 1);
        const LocaleContext& first = systemLocaleContext();
        ::setenv("LC_TIME", "fr_FR.UTF-8", 1);
        ::setenv("TZ", "Asia/Tokyo", 1);
        const LocaleContext& second = systemLocaleContext();
        const bool chosenOnce = &first == &second && second == LocaleContext::make("de_DE", "Europe/Berlin");
        std::exit(chosenOnce ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lanternmoss
