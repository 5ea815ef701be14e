#include <gtest/gtest.h>

#include <string>

#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

TEST(Utf8, ValidityAndRepair) {
  struct Case {
    std::string input;
    bool valid;
    std::string repaired;
  };
  const std::string bad = "\xEF\xBF\xBD";
  for (const Case& c : {Case{"plain", true, "plain"}, Case{"\xC3\xA9", true, "\xC3\xA9"}, Case{"\xC3", false, bad},
                        Case{"a\xC0\xAF"
                             "b",
                             false, "a" + bad + bad + "b"},
                        Case{"\xED\xA0\x80", false, bad + bad + bad},
                        // A cut-off character is one ill-formed sequence, so one replacement.
                        Case{"log\xE2\x82", false, "log" + bad}, Case{"\xE2\x82(", false, bad + "("},
                        Case{"\xF0\x9F\x98"
                             "a\x80",
                             false, bad + "a" + bad},
                        Case{"\xF0\x8F\xBF\xBF", false, bad + bad + bad + bad},  // overlong: no valid subpart
                        Case{"\xF4\x90\x80\x80", false, bad + bad + bad + bad},  // beyond U+10FFFF
                        Case{"\xE0\xA0", false, bad}, Case{"\xFF\xFE", false, bad + bad},
                        Case{"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
                        // A zero byte is a character like any other, not the end of the text.
                        Case{std::string("a\0\xFF", 3), false, std::string("a\0", 2) + bad}}) {
    EXPECT_EQ(isValidUtf8(c.input), c.valid) << c.input;
    EXPECT_EQ(repairUtf8(c.input), c.repaired);
  }
}

}  // namespace
}  // namespace lanternmoss
