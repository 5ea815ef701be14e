// What the X server shows of the real program's window is what the program drew: every
// destination and the sheets over them, in the light and the dark scheme, read back from the
// server with GetImage and compared with the program's own picture of the window (the test
// hook's screenshot). A frame path that leaves the screen different from the drawing (a partial
// repaint, a widget left where it was made, a frame sent past Qt) fails here, though the
// program's own pictures are right.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The screen's pixels in `area` (root coordinates, on the screen), as the server shows them.
QImage serverPicture(xcb_connection_t* connection, xcb_window_t root, const QRect& area) {
  QImage picture(area.size(), QImage::Format_RGB32);
  // In bands, each well within the largest request the server takes.
  constexpr int kRows = 64;
  for (int top = 0; top < area.height(); top += kRows) {
    const int rows = std::min(kRows, area.height() - top);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(area.x()),
                      static_cast<std::int16_t>(area.y() + top), static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(rows), ~0u),
        nullptr);
    if (!reply) return {};
    const std::uint8_t* data = xcb_get_image_data(reply);
    const bool whole = xcb_get_image_data_length(reply) >= area.width() * rows * 4;
    for (int y = 0; whole && y < rows; ++y)
      std::memcpy(picture.scanLine(top + y), data + static_cast<std::ptrdiff_t>(y) * area.width() * 4,
                  static_cast<std::size_t>(area.width()) * 4);
    std::free(reply);
    if (!whole) return {};
  }
  return picture;
}

// The 16-point tiles where a fair share of the pixels (not a caret's line, not a glyph's edge)
// differ plainly between the two pictures.
std::vector<QRect> differingTiles(const QImage& a, const QImage& b) {
  constexpr int kTile = 16;
  std::vector<QRect> tiles;
  if (a.size() != b.size()) return {QRect(QPoint(0, 0), a.size())};
  for (int top = 0; top < a.height(); top += kTile)
    for (int left = 0; left < a.width(); left += kTile) {
      const QRect tile = QRect(left, top, kTile, kTile) & a.rect();
      int differing = 0;
      for (int y = tile.top(); y <= tile.bottom(); ++y)
        for (int x = tile.left(); x <= tile.right(); ++x) {
          const QRgb p = a.pixel(x, y);
          const QRgb q = b.pixel(x, y);
          if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
            ++differing;
        }
      if (differing * 10 > tile.width() * tile.height()) tiles.push_back(tile);
    }
  return tiles;
}

std::string describe(const std::vector<QRect>& tiles) {
  QRect bounds;
  for (const QRect& tile : tiles) bounds |= tile;
  std::ostringstream text;
  text << tiles.size() << " tiles within " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x"
       << bounds.height();
  return text.str();
}

class ScreenPictures {
 public:
  explicit ScreenPictures(const ShellDesktop& desktop) : desktop_(desktop) {
    connection_ = xcb_connect(desktop.display.name().c_str(), nullptr);
    if (const xcb_setup_t* setup = xcb_get_setup(connection_)) {
      const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
      root_ = screen->root;
      screen_ = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }
  }
  ~ScreenPictures() { xcb_disconnect(connection_); }
  ScreenPictures(const ScreenPictures&) = delete;
  ScreenPictures& operator=(const ScreenPictures&) = delete;

  // Compares what the server shows of the main window with the program's picture of it until they
  // agree, for as long as a change on the way (an easing, a sheet coming) may take; what moves
  // between two readings of the server is left out. Empty when they agree, else where they differ.
  std::string differences(const std::string& place) {
    std::string last;
    for (int attempt = 0; attempt < 30; ++attempt) {
      const std::filesystem::path own = pictures_.path() / (place + ".png");
      if (hook({"screenshot", "mainWindow", own.string()}).exitStatus != 0) {
        last = "no picture from the program";
        std::this_thread::sleep_for(200ms);
        continue;
      }
      const QImage drawn = QImage(QString::fromStdString(own.string())).convertToFormat(QImage::Format_RGB32);
      // The part of the window on the server's screen, and the same part of the program's picture.
      const std::optional<QRect> shown = shownPart(drawn.size());
      const QImage before = shown ? serverPicture(connection_, root_, *shown) : QImage();
      const QImage after = shown ? serverPicture(connection_, root_, *shown) : QImage();
      if (before.isNull() || after.isNull()) {
        last = "the main window was not found";
        std::this_thread::sleep_for(200ms);
        continue;
      }
      std::vector<QRect> differing;
      const std::vector<QRect> moving = differingTiles(before, after);
      const QImage ownPart = shown ? drawn.copy(QRect(shown->topLeft() - origin_, shown->size())) : QImage();
      for (const QRect& tile : differingTiles(before, ownPart))
        if (std::find(moving.begin(), moving.end(), tile) == moving.end()) differing.push_back(tile);
      if (differing.empty()) return "";
      last = describe(differing);
      std::this_thread::sleep_for(200ms);
    }
    return last;
  }

 private:
  // Where the program's shown window of the picture's size (the tray's icon is one of its windows
  // too) lies on the screen, as far as it does; none when there is no such window.
  std::optional<QRect> shownPart(QSize size) {
    const ProcessResult found =
        desktop_.display.run({"xdotool", "search", "--onlyvisible", "--classname", "lanternmoss"});
    if (found.exitStatus != 0) return std::nullopt;
    std::istringstream ids(found.output);
    for (unsigned long id = 0; ids >> id;) {
      const auto window = static_cast<xcb_window_t>(id);
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
      const bool fits = geometry && geometry->width == size.width() && geometry->height == size.height();
      std::free(geometry);
      if (!fits) continue;
      xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
          connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
      if (!at) return std::nullopt;
      origin_ = QPoint(at->dst_x, at->dst_y);
      std::free(at);
      const QRect part = QRect(origin_, size) & screen_;
      if (part.isEmpty()) return std::nullopt;
      return part;
    }
    return std::nullopt;
  }

  const ShellDesktop& desktop_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  QRect screen_;
  QPoint origin_;
  TemporaryFolder pictures_;
};

std::function<bool(const Json&)> showing(const char* name) {
  return [name](const Json& dump) { return mainShows(dump, name); };
}

void everyScreenAndSheetAsTheProgramDrewIt(const char* appearance) {
  ShellDesktop desktop;
  // One rule of the user's own, so that a catalog asks before it replaces it.
  seedFinishedProfile(desktop, {{"own-rule", RuleKind::domain, RuleMatchType::exact, "own.example",
                                 RuleClassification::productive, true}});
  RunningShell shell({}, {{"LANTERNMOSS_APPEARANCE", appearance}});
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  ScreenPictures pictures(desktop);
  // Below the tray at the screen's top edge, so that nothing stands over the window's part on the
  // screen (which is all the server reads back).
  ASSERT_EQ(
      desktop.display
          .run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Home$", "windowmove", "--sync", "0", "40"})
          .exitStatus,
      0);
  for (const auto& [row, title] : std::vector<std::pair<std::string, std::string>>{{"sidebar.sessions", "Sessions"},
                                                                                   {"sidebar.challenges", "Challenges"},
                                                                                   {"sidebar.analytics", "Analytics"},
                                                                                   {"sidebar.rules", "Rules"},
                                                                                   {"sidebar.privacy", "Privacy"},
                                                                                   {"sidebar.settings", "Settings"},
                                                                                   {"sidebar.home", "Home"}}) {
    SCOPED_TRACE(title);
    ASSERT_EQ(hook({"click", row}).exitStatus, 0);
    ASSERT_TRUE(hasTitle(dumpUntil([&](const Json& dump) { return hasTitle(dump, title); }), title));
    EXPECT_EQ(pictures.differences(title), "");
  }

  // The sheets, each over the screen that raises it, and that screen again once it has gone.
  struct Sheet {
    const char* destination;
    const char* title;
    const char* opener;
    const char* shows;
    const char* closer;
  };
  for (const Sheet& sheet :
       {Sheet{"sidebar.home", "Home", "startCustomizeButton", "sessionStartConfirm", "sessionStartCancel"},
        Sheet{"sidebar.settings", "Settings", "deleteLocalDataButton", "localDataResetConfirm", "localDataResetCancel"},
        Sheet{"sidebar.rules", "Rules", "ruleTemplate.minimal", "ruleTemplateConfirmationReplace",
              "ruleTemplateConfirmationCancel"}}) {
    SCOPED_TRACE(sheet.shows);
    ASSERT_EQ(hook({"click", sheet.destination}).exitStatus, 0);
    ASSERT_TRUE(hasTitle(dumpUntil([&](const Json& dump) { return hasTitle(dump, sheet.title); }), sheet.title));
    ASSERT_EQ(hook({"click", sheet.opener}).exitStatus, 0);
    ASSERT_TRUE(mainShows(dumpUntil(showing(sheet.shows)), sheet.shows));
    EXPECT_EQ(pictures.differences(sheet.shows), "");
    ASSERT_EQ(hook({"click", sheet.closer}).exitStatus, 0);
    ASSERT_FALSE(mainShows(dumpUntil([&](const Json& dump) { return !mainShows(dump, sheet.shows); }), sheet.shows));
    EXPECT_EQ(pictures.differences(std::string(sheet.shows) + ".closed"), "");
  }

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(ScreenPicturesEndToEnd, EveryScreenAndSheetOnTheServerIsWhatTheProgramDrewInTheLightScheme) {
  everyScreenAndSheetAsTheProgramDrewIt("light");
}

TEST(ScreenPicturesEndToEnd, EveryScreenAndSheetOnTheServerIsWhatTheProgramDrewInTheDarkScheme) {
  everyScreenAndSheetAsTheProgramDrewIt("dark");
}

}  // namespace
}  // namespace lanternmoss::test
