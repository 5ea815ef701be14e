#pragma once

// The window's quick frames (the pulse's glow, the clock's roll) sent to an X server through
// shared memory rather than through the connection. A frame written into the connection waits
// while the server reads it whenever it is larger than the socket's buffer (the pulse's glow near
// its peak is about 300 KiB, the buffer 208 KiB): a sleep or two of the program's main thread at
// every frame. Through shared memory the connection carries a request of a few bytes.
//
// Frames go into a ring of slots of one segment, and a slot is written again only once the
// server is known to have read what was put from it before: every few frames a request with an
// answer follows the puts (the server answers in order), and a frame whose slot is not known to
// be read yet goes the ordinary way instead of waiting. A small frame (a clock's digits), which
// the socket takes at once, is written into the connection as one request to the window.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace lanternmoss {

class X11SharedFrames {
 public:
  // Frames smaller than this fit the connection's buffer and are written into it.
  static constexpr std::size_t kSmallestFrameBytes = 64 * 1024;
  static constexpr int kSlots = 6;
  // A request with an answer after this many frames.
  static constexpr int kFramesPerAnswer = kSlots / 2;

  explicit X11SharedFrames(xcb_connection_t* connection);
  ~X11SharedFrames();
  X11SharedFrames(const X11SharedFrames&) = delete;
  X11SharedFrames& operator=(const X11SharedFrames&) = delete;

  // Whether the server offers shared memory and takes the buffer's pixels as they are (32 bits
  // each, in this machine's byte order).
  bool ready() const { return ready_; }
  // Puts `pixels` (a rectangle of the buffer, in its pixels) of the window's buffer at the same
  // place in `window`; false where it is not sent (a slot not yet read, a window or buffer this
  // cannot send), for the caller to send it its own way.
  bool put(xcb_window_t window, const QImage& buffer, const QRect& pixels);
  // Sends what was put since the last time to the server. Frames are not sent one by one: the
  // labels that tick together in a second (the clock, the toolbar's timer, a figure) go to the
  // server in one write when the program's loop has nothing more to do.
  void flush();
  // Frames sent through shared memory, and small ones written into the connection.
  int framesSent() const { return framesSent_; }
  int framesWritten() const { return framesWritten_; }

  // An instance on Qt's own X connection, for the frames of the program's windows; none where Qt
  // does not draw on X11 or the server cannot take them.
  static std::unique_ptr<X11SharedFrames> onQtConnection();

 private:
  struct Target {
    std::uint8_t depth = 0;
    xcb_gcontext_t gc = 0;
    bool usable = false;
  };
  struct Answer {
    xcb_get_input_focus_cookie_t cookie;
    std::uint64_t covers;  // frames put before it was asked
  };

  const Target& target(xcb_window_t window);
  bool makeSegment(std::size_t slotBytes);
  void dropSegment();
  void takeAnswers();
  // How many frames the last answer asked for will cover.
  std::uint64_t asked() const;
  void ask();

  xcb_connection_t* connection_;
  bool ready_ = false;
  bool unflushed_ = false;
  std::map<xcb_window_t, Target> targets_;
  xcb_shm_seg_t segment_ = 0;
  std::uint8_t* memory_ = nullptr;
  std::size_t slotBytes_ = 0;
  // Frames put since the segment was made, and how many of them the server has surely read.
  std::uint64_t put_ = 0;
  std::uint64_t read_ = 0;
  std::deque<Answer> answers_;
  int framesSent_ = 0;
  int framesWritten_ = 0;
  // A small frame's rows, one after another as the request carries them.
  std::vector<std::uint8_t> written_;
};

}  // namespace lanternmoss
