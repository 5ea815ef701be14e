#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/FormattingDates.hpp"

namespace lanternmoss {
namespace {

// ICU 72 (CLDR 42) puts a narrow no-break space between the time and AM/PM in English.
#define NNBSP "\u202F"

const LocaleContext kEnglishBerlin = LocaleContext::make("en_US", "Europe/Berlin");
const LocaleContext kGermanBerlin = LocaleContext::make("de_DE", "Europe/Berlin");
const LocaleContext kEnglishUTC = LocaleContext::make("en_US", "UTC");
const LocaleContext kBritishNewYork = LocaleContext::make("en_GB", "America/New_York");

struct DateCase {
  const char* what;
  const LocaleContext& context;
  Date date;
  std::string mediumDate;
  std::string shortDateTime;
  std::string shortTime;
};

TEST(FormattingDates, SharedFormattersUseTheLocaleAndTimeZoneAcrossDaylightSavingChanges) {
  const std::vector<DateCase> cases = {
      // Berlin springs forward at 2024-03-31 01:00 UTC: 01:59:59 CET is followed by 03:00 CEST.
      {"last second of winter time", kEnglishBerlin, 1711846799, "Mar 31, 2024", "3/31/24, 1:59" NNBSP "AM",
       "1:59" NNBSP "AM"},
      {"first second of summer time", kEnglishBerlin, 1711846800, "Mar 31, 2024", "3/31/24, 3:00" NNBSP "AM",
       "3:00" NNBSP "AM"},
      {"afternoon", kEnglishBerlin, 1711846800 + 13.5 * 3600, "Mar 31, 2024", "3/31/24, 4:30" NNBSP "PM",
       "4:30" NNBSP "PM"},
      {"last second of winter time", kGermanBerlin, 1711846799, "31.03.2024", "31.03.24, 01:59", "01:59"},
      {"first second of summer time", kGermanBerlin, 1711846800, "31.03.2024", "31.03.24, 03:00", "03:00"},
      // Berlin falls back at 2024-10-27 01:00 UTC: 02:59:59 CEST is followed by 02:00 CET.
      {"last second of summer time", kGermanBerlin, 1729990799, "27.10.2024", "27.10.24, 02:59", "02:59"},
      {"first second of winter time", kGermanBerlin, 1729990800, "27.10.2024", "27.10.24, 02:00", "02:00"},
      // 23:30 UTC on the 30th is already the 31st in Berlin and still the 30th in UTC.
      {"local day differs from UTC", kGermanBerlin, 1711841400, "31.03.2024", "31.03.24, 00:30", "00:30"},
      {"local day differs from UTC", kEnglishUTC, 1711841400, "Mar 30, 2024", "3/30/24, 11:30" NNBSP "PM",
       "11:30" NNBSP "PM"},
      {"British English in New York", kBritishNewYork, 1711841400, "30 Mar 2024", "30/03/2024, 19:30", "19:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " in " + c.context.localeID + " " + c.context.timeZoneID);
    EXPECT_EQ(mediumDateFormatter(c.context).string(c.date), c.mediumDate);
    EXPECT_EQ(shortDateTimeFormatter(c.context).string(c.date), c.shortDateTime);
    EXPECT_EQ(shortTimeFormatter(c.context).string(c.date), c.shortTime);
  }
}

TEST(FormattingDates, SharedFormattersAreMadeOncePerContext) {
  EXPECT_EQ(&shortTimeFormatter(kGermanBerlin), &shortTimeFormatter(LocaleContext::make("de_DE", "Europe/Berlin")));
  EXPECT_NE(&shortTimeFormatter(kGermanBerlin), &shortTimeFormatter(kEnglishBerlin));
  EXPECT_NE(&shortTimeFormatter(kGermanBerlin), &shortTimeFormatter(LocaleContext::make("de_DE", "UTC")));
  EXPECT_NE(&shortTimeFormatter(kGermanBerlin), &mediumDateFormatter(kGermanBerlin));
}

TEST(FormattingDates, CalendarFromTheLocaleIsUsed) {
  const auto buddhist = LocaleContext::make("th_TH@calendar=buddhist", "Asia/Bangkok");
  EXPECT_EQ(shortDateTimeFormatter(buddhist).string(1711846800), "31/3/67 08:00");
}

TEST(FormattingDates, TemplateFormattersPickTheLocalePattern) {
  EXPECT_EQ(LocalizedDateFormatter(kEnglishBerlin, "EEEE").string(1711846800), "Sunday");
  EXPECT_EQ(LocalizedDateFormatter(kGermanBerlin, "EEEE").string(1711846800), "Sonntag");
  EXPECT_EQ(LocalizedDateFormatter(kEnglishBerlin, "MMMM yyyy").string(1711846800), "March 2024");
  EXPECT_EQ(LocalizedDateFormatter(kGermanBerlin, "MMMM yyyy").string(1711846800), "März 2024");
  // The zone decides the day: Sunday 00:30 in Berlin is Saturday evening in New York.
  EXPECT_EQ(LocalizedDateFormatter(kBritishNewYork, "EEEE").string(1711841400), "Saturday");
}

TEST(FormattingDates, NonFiniteDatesGiveTheEmptyText) {
  EXPECT_EQ(mediumDateFormatter(kEnglishBerlin).string(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(shortTimeFormatter(kEnglishBerlin).string(std::numeric_limits<double>::infinity()), "");
}

TEST(FormattingDates, DatesOutsideTheFourDigitYearsGiveTheEmptyText) {
  for (const Date date : {253402300800.0, 1e12, -62167219201.0, 1e300}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(mediumDateFormatter(kEnglishUTC).string(date), "");
    EXPECT_EQ(shortDateTimeFormatter(kGermanBerlin).string(date), "");
    EXPECT_EQ(iso8601FractionalFormatter.string(date), "");
  }
  EXPECT_EQ(mediumDateFormatter(kEnglishUTC).string(253402300799.0), "Dec 31, 9999");
}

TEST(FormattingDates, IsoFormatterWritesUtcWithMillisecondsWhateverTheLocale) {
  EXPECT_EQ(iso8601FractionalFormatter.string(1772355903.12), "2026-03-01T09:05:03.120Z");
  EXPECT_EQ(iso8601FractionalFormatter.string(1711846799.9996), "2024-03-31T01:00:00.000Z");
  EXPECT_EQ(iso8601FractionalFormatter.string(0), "1970-01-01T00:00:00.000Z");
}

}  // namespace
}  // namespace lanternmoss
