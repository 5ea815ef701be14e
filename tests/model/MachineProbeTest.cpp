#include <gtest/gtest.h>

#include "model/MachineProbe.hpp"

namespace lanternmoss {
namespace {

using namespace std::string_literals;

TEST(MachineProbe, TextStopsAtTheFirstZeroByteAndRepairsInvalidUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MacBookPro18,3\0"s, "MacBookPro18,3"},
      {"no terminator", "no terminator"},
      {"", ""},
      {"\0after"s, ""},
      {"a\0\xFF"s, "a"},
      {"ab\xFF"
       "cd",
       "ab\uFFFD"
       "cd"},
      {"\xC3\x28", "\uFFFD("},
      {"Café", "Café"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(systemValueText(bytes), expected);
  }
}

TEST(MachineProbe, Int32ReadsUpToFourBytesSignExtended) {
  EXPECT_EQ(systemValueInt32(systemValueBytes(1)), 1);
  EXPECT_EQ(systemValueInt32(systemValueBytes(0)), 0);
  EXPECT_EQ(systemValueInt32(systemValueBytes(-1)), std::int64_t{-1});
  EXPECT_EQ(systemValueInt32(systemValueBytes(INT32_MIN)), std::int64_t{INT32_MIN});
  EXPECT_EQ(systemValueInt32(""), 0);  // nothing read leaves the zero it started with
  EXPECT_EQ(systemValueInt32(std::string(5, '\0')), std::nullopt);
  EXPECT_EQ(systemValueInt32("Mac14,2\0"s), std::nullopt);
}

TEST(MachineProbe, DefaultSamplingModeIsStandardOnlyWhenArm64ReadsOne) {
  const std::vector<std::pair<std::optional<std::int64_t>, SamplingMode>> cases = {
      {1, SamplingMode::standard},
      {0, SamplingMode::batterySaver},
      {std::nullopt, SamplingMode::batterySaver},
      {2, SamplingMode::batterySaver},
      {-1, SamplingMode::batterySaver},
      {std::int64_t{1} << 32, SamplingMode::batterySaver},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(defaultSamplingMode(value), expected);
}

}  // namespace
}  // namespace lanternmoss
