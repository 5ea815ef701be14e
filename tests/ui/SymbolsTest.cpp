// Every symbol name the interface's code spells ("…"_symbol), and every name the coordinator
// hands the shell, resolves to artwork; an unknown name is an error, never a blank.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ui/kit/Palette.hpp"
#include "ui/kit/Symbols.hpp"

namespace lanternmoss::test {
namespace {

std::set<std::string> symbolNamesInSources() {
  std::set<std::string> names;
  const std::regex literal(R"re("([^"\\]+)"_symbol)re");
  for (const char* folder : {"app", "ui"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(LM_SOURCE_DIR) / folder)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".hpp") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator match(source.begin(), source.end(), literal), end; match != end; ++match)
        names.insert((*match)[1].str());
    }
  }
  return names;
}

TEST(Symbols, EveryNameTheInterfaceSpellsResolves) {
  const std::set<std::string> names = symbolNamesInSources();
  // The scan itself must see the names, or this test proves nothing.
  ASSERT_TRUE(names.contains("house"));
  ASSERT_TRUE(names.contains("exclamationmark.triangle.fill"));
  for (const std::string& name : names) EXPECT_TRUE(Symbols::exists(name)) << name;
}

TEST(Symbols, EveryNameTheCoordinatorHandsTheMenuBarResolves) {
  for (const char* name : {"checkmark.circle.fill", "pause.circle.fill", "camera.aperture", "minus.circle.fill",
                           "eyes.inverse", "exclamationmark.triangle.fill", "iphone.gen3.circle.fill",
                           "person.crop.circle.badge.exclamationmark", "questionmark.circle.fill"})
    EXPECT_TRUE(Symbols::exists(name)) << name;
}

TEST(Symbols, AnUnknownNameIsAnError) {
  EXPECT_FALSE(Symbols::exists("no.such.symbol"));
  EXPECT_FALSE(Symbols::exists(""));
  EXPECT_THROW(Symbols::resourcePath("no.such.symbol"), UnknownSymbolError);
  EXPECT_THROW(Symbols::pixmap("no.such.symbol", Qt::black, 16), UnknownSymbolError);
}

TEST(Symbols, ArePaintedInTheTintOnly) {
  const QColor tint = Palette::color(NamedColor::green, Appearance::light);
  const QImage image = Symbols::pixmap("checkmark.circle.fill", tint, 32).toImage();
  ASSERT_EQ(image.size(), QSize(32, 32));
  int tinted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 255) continue;
      ++tinted;
      EXPECT_EQ(pixel.rgb(), tint.rgb()) << x << "," << y;
    }
  }
  EXPECT_GT(tinted, 200);
  // Transparent around the circle.
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
