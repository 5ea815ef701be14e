#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/x11/X11ScreenSaverEventSource.hpp"
#include "tests/platform_x11/X11DesktopTestSupport.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

// Bytes the display has sent this client that xcb has not read yet.
int unreadBytes(const XcbConnection& connection) {
  int bytes = 0;
  if (::ioctl(xcb_get_file_descriptor(connection.get()), FIONREAD, &bytes) != 0) return -1;
  return bytes;
}

class XcbConnectionOnXvfb : public test::XDisplayOnly {
 protected:
  void SetUp() override {
    ASSERT_TRUE(connection->connected());
    connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    const char name[] = "LANTERNMOSS_TEST_MARK";
    xcb_connection_t* c = connection->get();
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    ASSERT_NE(atom, nullptr);
    mark_ = atom->atom;
    std::free(atom);
    connection->afterReplies();
    events_ = connection->observeEvents([this](const xcb_generic_event_t& event) {
      if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
      if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == mark_) ++marksSeen;
    });
  }

  // Another client changes a root property while this one is busy (the loop does not run), and
  // the event waits unread on the socket; then `send` writes to the display. The event must be
  // handed out although the socket, read by xcb while it wrote, no longer says that it came.
  void expectTheEventHandedOutAfter(const std::function<void()>& send) {
    setRootWindowProperty("LANTERNMOSS_TEST_MARK", XCB_ATOM_CARDINAL, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (unreadBytes(*connection) <= 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(unreadBytes(*connection), 0) << "the event never reached this client's socket";
    ASSERT_EQ(marksSeen, 0);
    send();
    // What the case stands for: the write took the event off the socket.
    ASSERT_EQ(unreadBytes(*connection), 0);
    EXPECT_TRUE(test::processQtEventsUntil([&] { return marksSeen == 1; }));
    EXPECT_EQ(log.text(), "");
  }

  int marksSeen = 0;

 private:
  xcb_atom_t mark_ = XCB_ATOM_NONE;
  Subscription events_;
};

TEST_F(XcbConnectionOnXvfb, AnEventReadWhileMoreRootEventsAreSelectedIsHandedOut) {
  expectTheEventHandedOutAfter([&] { connection->selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY); });
}

TEST_F(XcbConnectionOnXvfb, AnEventReadWhileTheScreenSaverIsObservedOrNoLongerIsHandedOut) {
  X11ScreenSaverEventSource blanking(*connection);
  std::optional<Subscription> observer;
  expectTheEventHandedOutAfter([&] { observer = blanking.observe([](SystemEvent) {}); });
  marksSeen = 0;
  expectTheEventHandedOutAfter([&] { observer.reset(); });
}

}  // namespace
}  // namespace lanternmoss
