#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/Uuid.hpp"

namespace lanternmoss {
namespace {

TEST(Uuid, HasUpperCaseVersion4TextForm) {
  static const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  for (int i = 0; i < 200; ++i) {
    const std::string id = makeUuid();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_TRUE(std::regex_match(id, form)) << id;
  }
}

TEST(Uuid, SuccessiveIdsAreDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(seen.insert(makeUuid()).second);
}

}  // namespace
}  // namespace lanternmoss
