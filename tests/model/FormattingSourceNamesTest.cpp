#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/FormattingSourceNames.hpp"

namespace lanternmoss {
namespace {

struct SourceNameCase {
  std::string input;
  std::string expected;
};

TEST(FormattingSourceNames, SourceLabelPartIsTrimmedAndTheLoginWindowIsTheLockScreen) {
  const std::vector<SourceNameCase> cases = {
      {"  LoginWindow \n", "Lock Screen"},
      {"COM.APPLE.LOGINWINDOW", "Lock Screen"},
      {"loginwindow2", "loginwindow2"},
      {"  Xcode ", "Xcode"},
      {"   ", ""},
      {" Safari · loginwindow ", "Safari · loginwindow"},  // a part is not split again
  };
  for (const auto& c : cases) EXPECT_EQ(normalizedSourceLabelPart(c.input), c.expected) << c.input;
}

TEST(FormattingSourceNames, SourceLabelIsCleanedPartByPartAroundMiddleDots) {
  const std::vector<SourceNameCase> cases = {
      {"  loginWINDOW  ", "Lock Screen"},
      {"  Safari \t", "Safari"},
      {"Safari · loginwindow", "Safari \u00B7 Lock Screen"},
      {" Safari ·LOGINWINDOW ", "Safari \u00B7 Lock Screen"},
      {"Safari·github.com", "Safari \u00B7 github.com"},
      {"\u00B7", " \u00B7 "},  // empty pieces are kept
      {"a\u00B7\u00B7b", "a \u00B7  \u00B7 b"},
      {"a\u00B7 \u00B7b", "a \u00B7  \u00B7 b"},
      {"", ""},
      {"Mail \u2022 Inbox", "Mail \u2022 Inbox"},  // a bullet is not a middle dot
  };
  for (const auto& c : cases) EXPECT_EQ(normalizedSourceLabel(c.input), c.expected) << c.input;
}

TEST(FormattingSourceNames, DisplayNamePrefersTheApplicationsOwnName) {
  EXPECT_EQ(displayNameForBundleID("org.mozilla.firefox", std::string(" Firefox Nightly\n")), "Firefox Nightly");
  EXPECT_EQ(displayNameForBundleID("org.mozilla.firefox", std::string("")), "Firefox");
  EXPECT_EQ(displayNameForBundleID("org.mozilla.firefox", std::string(" \t")), "Firefox");
}

TEST(FormattingSourceNames, DisplayNameComesFromTheMostTellingIdentifierPart) {
  const std::vector<SourceNameCase> cases = {
      {"com.apple.Safari", "Safari"},
      {"com.tinyspeck.slackmacgap", "Slackmacgap"},
      {"com.acme.Notes.mac", "Notes"},               // a stop word is skipped
      {"com.acme.Player.RendererHelper", "Player"},  // so is a helper
      {"com.acme.pdfviewer", "Acme"},                // and a viewer
      {"com.whatsapp.WhatsApp", "WhatsApp"},         // nothing chosen: the last part
      {"com.app.mac", "Mac"},                        // only stop words: the last part humanised
      {"com.acme.photo_editor-2go", "Photo Editor 2 Go"},
      {"com..acme..MyTool2", "MyTool 2"},  // empty parts are dropped
      {"io.acme.ios", "iOS"},
      {"com.acme. ", "Acme"},  // a blank part is never chosen
      {"com. ", "com. "},      // a blank last part humanises to nothing
      {"...", "..."},
      {"", ""},
      {"Terminal", "Terminal"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayNameForBundleID(c.input, std::nullopt), c.expected) << c.input;
}

TEST(FormattingSourceNames, HumanisedIdentifiersAreTitleCasedWords) {
  const std::vector<SourceNameCase> cases = {
      {"photo_editor-2go", "Photo Editor 2 Go"},
      {"pdfviewer", "Pdfviewer"},
      {"ios", "iOS"},
      {"MyTool2", "MyTool 2"},  // camel case is not split
      {"abc123def", "Abc 123 Def"},
      {"2fa", "2 Fa"},
      {"  many   blanks_", "Many Blanks"},
      {"macos-vpn_ui", "macOS VPN UI"},
      {"émile2", "Émile 2"},
      {"é2", "É2"},  // only ASCII letters are parted from digits
      {"straße", "Straße"},
      {"", ""},
      {"-_-", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(humaniseIdentifier(c.input), c.expected) << c.input;
}

TEST(FormattingSourceNames, TitleCaseTokenHasFixedSpellingsAndKeepsCapitals) {
  const std::vector<SourceNameCase> cases = {
      {"ios", "iOS"},
      {"IOS", "iOS"},
      {"ipn", "IPN"},
      {"MacOS", "macOS"},
      {"osx", "OSX"},
      {"Pdf", "PDF"},
      {"rdc", "RDC"},
      {"tv", "TV"},
      {"ui", "UI"},
      {"url", "URL"},
      {"vpn", "VPN"},
      {"mail", "Mail"},
      {"iPhone", "iPhone"},
      {"42", "42"},
      {"ßtest", "SStest"},
      {"\u01C6ungla", "\u01C4ungla"},
      {"e\u0301clair", "E\u0301clair"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(titleCaseToken(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace lanternmoss
