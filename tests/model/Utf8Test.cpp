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

// Long ASCII runs are checked a word at a time; a sequence after such a run, at any offset and
// cut off at the end or not, must be judged as on its own.
TEST(Utf8, ValidityHoldsWhereverTheSequenceFallsInALongText) {
  struct Case {
    std::string sequence;
    bool valid;
  };
  for (const Case& c : {Case{"", true}, Case{"\xC3\xA9", true}, Case{"\xF0\x9F\x98\x80", true}, Case{"\xC3", false},
                        Case{"\x80", false}, Case{"\xED\xA0\x80", false}, Case{"\xF0\x9F\x98", false}}) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::string& after : {std::string(), std::string("0123456789abcdef")}) {
        const std::string text = std::string(before, 'a') + c.sequence + after;
        EXPECT_EQ(isValidUtf8(text), c.valid)
            << before << " ASCII bytes, then " << c.sequence.size() << " bytes, then " << after.size();
      }
    }
  }
}

TEST(Utf8, APrefixNeverSplitsACharacterAtTheCut) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string prefix;
  };
  const std::string euro = "\xE2\x82\xAC";
  const std::string face = "\xF0\x9F\x98\x80";
  for (const Case& c : {Case{"short", 10, "short"}, Case{"exact", 5, "exact"}, Case{"abcdef", 3, "abc"},
                        Case{"ab" + euro, 3, "ab"}, Case{"ab" + euro, 4, "ab"}, Case{"ab" + euro + "c", 5, "ab" + euro},
                        Case{face + face, 7, face}, Case{face, 0, ""},
                        // Stray continuation bytes are no character to keep whole: cut where asked.
                        Case{"a\x80\x80\x80\x80\x80", 3, "a\x80\x80"}}) {
    EXPECT_EQ(utf8Prefix(c.text, c.limit), c.prefix) << c.text << " / " << c.limit;
  }
}

}  // namespace
}  // namespace lanternmoss
