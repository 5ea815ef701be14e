// Frames sent to a real X server (Xvfb) through shared memory, and small ones through the
// connection: they land pixel for pixel, what cannot go so is left to the caller, and a slot whose
// last frame the server has not read is not written again (the server stopped: no frame waits for
// it).

#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gui/X11SharedFrames.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {
namespace {

class X11SharedFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = xcb_connect(display_.name().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t white = screen->white_pixel;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &white);
    xcb_map_window(connection_, window_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  void TearDown() override {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  // A buffer as the window's, every pixel telling its place and the frame it belongs to.
  static QImage buffer(int frame) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (frame * 40) % 256));
    return image;
  }

  // The window's pixels in `rect`, as the server holds them, in the buffer's layout.
  QImage windowPixels(const QRect& rect) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, static_cast<std::int16_t>(rect.x()),
                      static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                      static_cast<std::uint16_t>(rect.height()), ~0u),
        nullptr);
    if (reply == nullptr) return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < rect.height(); ++y)
      std::memcpy(image.scanLine(y), data + y * rect.width() * 4, rect.width() * 4);
    std::free(reply);
    return image;
  }

  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;
  XvfbDisplay display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};

TEST_F(X11SharedFramesTest, AFrameLandsInTheWindowPixelForPixelAndNothingElseChanges) {
  X11SharedFrames frames(connection_);
  ASSERT_TRUE(frames.ready()) << "Xvfb offers shared memory";
  const QImage pixels = buffer(1);
  const QRect area(37, 50, 400, 90);  // about 140 KiB
  ASSERT_TRUE(frames.put(window_, pixels, area));
  EXPECT_EQ(windowPixels(area), pixels.copy(area));
  // Beyond the frame the window is as it was.
  EXPECT_EQ(windowPixels(QRect(36, 49, 1, 1)).pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(windowPixels(QRect(437, 140, 1, 1)).pixel(0, 0), qRgb(255, 255, 255));

  // A larger frame than any before takes a larger segment and lands as well.
  const QImage next = buffer(2);
  ASSERT_TRUE(frames.put(window_, next, next.rect()));
  EXPECT_EQ(windowPixels(next.rect()), next);
  EXPECT_EQ(frames.framesSent(), 2);

  // A frame the socket takes at once is written into the connection, and lands as well.
  const QImage small = buffer(3);
  const QRect digits(101, 7, 60, 40);
  ASSERT_TRUE(frames.put(window_, small, digits));
  EXPECT_EQ(windowPixels(digits), small.copy(digits));
  EXPECT_EQ(windowPixels(QRect(100, 7, 1, 1)), next.copy(100, 7, 1, 1));
  EXPECT_EQ(windowPixels(QRect(161, 46, 1, 1)), next.copy(161, 46, 1, 1));
  EXPECT_EQ(frames.framesSent(), 2);
  EXPECT_EQ(frames.framesWritten(), 1);
}

// Frames put one after another (the labels that tick in the same second) reach the server
// together at the flush: another client of the server sees them all then.
TEST_F(X11SharedFramesTest, FramesPutTogetherReachTheServerAtTheFlush) {
  X11SharedFrames frames(connection_);
  ASSERT_TRUE(frames.ready());
  const QImage pixels = buffer(4);
  const std::vector<QRect> areas = {QRect(10, 10, 60, 30), QRect(200, 100, 80, 40), QRect(0, 0, 400, 90)};
  for (const QRect& area : areas) ASSERT_TRUE(frames.put(window_, pixels, area));
  frames.flush();
  xcb_connection_t* other = xcb_connect(display_.name().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  std::swap(other, connection_);
  for (const QRect& area : areas) EXPECT_EQ(windowPixels(area), pixels.copy(area)) << area.x();
  std::swap(other, connection_);
  xcb_disconnect(other);
}

TEST_F(X11SharedFramesTest, WhatCannotBeSentIsLeftToTheCaller) {
  X11SharedFrames frames(connection_);
  ASSERT_TRUE(frames.ready());
  const QImage pixels = buffer(1);
  struct Case {
    const char* what;
    QImage image;
    QRect area;
    xcb_window_t window;
  };
  const Case cases[] = {
      {"an area beyond the buffer", pixels, QRect(200, 100, 400, 100), window_},
      {"pixels of another layout", pixels.convertToFormat(QImage::Format_RGB888), QRect(0, 0, 400, 100), window_},
      {"a window that is not there", pixels, QRect(0, 0, 400, 100), window_ + 1000},
  };
  for (const Case& c : cases) EXPECT_FALSE(frames.put(c.window, c.image, c.area)) << c.what;
  EXPECT_EQ(frames.framesSent(), 0);
  EXPECT_EQ(frames.framesWritten(), 0);
  EXPECT_EQ(xcb_connection_has_error(connection_), 0);
  EXPECT_TRUE(frames.put(window_, pixels, QRect(0, 0, 400, 100)));
}

TEST_F(X11SharedFramesTest, ASlotIsWrittenAgainOnlyOnceTheServerHasReadItsFrame) {
  X11SharedFrames frames(connection_);
  ASSERT_TRUE(frames.ready());
  const QRect area(0, 0, 400, 100);
  // Known to the frames before the server stops: the window's depth is asked once.
  ASSERT_TRUE(frames.put(window_, buffer(0), area));
  ASSERT_EQ(::kill(display_.pid(), SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{display_.pid()};

  // The rest of the ring goes out without an answer; then a frame whose slot the server may not
  // have read yet goes the ordinary way, at once.
  for (int frame = 1; frame < X11SharedFrames::kSlots; ++frame)
    ASSERT_TRUE(frames.put(window_, buffer(frame), area)) << frame;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(frames.put(window_, buffer(X11SharedFrames::kSlots), area));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "it waited for the server";

  ::kill(display_.pid(), SIGCONT);
  // The server reads the puts in order and answers; the slot is free again.
  bool sent = false;
  for (int attempt = 0; attempt < 200 && !sent; ++attempt) {
    sent = frames.put(window_, buffer(7), area);
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(sent);
  EXPECT_EQ(windowPixels(area), buffer(7).copy(area));
}

}  // namespace
}  // namespace lanternmoss::test
