#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/X11IdleTimeSource.hpp"
#include "platform/x11/X11ScreenSaverEventSource.hpp"
#include "tests/platform_x11/X11DesktopTestSupport.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

class X11IdleTimeOnXvfb : public test::XDisplayOnly {};

TEST_F(X11IdleTimeOnXvfb, GrowsWhileNothingHappensAndDropsAfterAPointerMove) {
  X11IdleTimeSource idle(*connection);
  ASSERT_TRUE(idle.idleSeconds().has_value());
  const double start = *idle.idleSeconds();
  double grown = start;
  ASSERT_TRUE(test::processQtEventsUntil([&] { return (grown = idle.idleSeconds().value_or(0)) >= start + 0.3; }));

  xdotool({"mousemove", "17", "23"});
  EXPECT_LT(idle.idleSeconds(), grown);
  EXPECT_EQ(log.text(), "");
}

class X11ScreenSaverOnXvfb : public test::XDisplayOnly {};

TEST_F(X11ScreenSaverOnXvfb, TheServerBlankingAndUnblankingAreScreensSleepingAndWaking) {
  X11ScreenSaverEventSource source(*connection);
  std::vector<SystemEvent> events;
  Subscription observer = source.observe([&](SystemEvent e) { events.push_back(e); });

  ASSERT_EQ(display.run({"xset", "s", "activate"}).exitStatus, 0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 1; }));
  ASSERT_EQ(display.run({"xset", "s", "reset"}).exitStatus, 0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::screensDidSleep, SystemEvent::screensDidWake}));

  // Unobserved, the source stops selecting the events; another observer starts again.
  observer.cancel();
  Subscription again = source.observe([&](SystemEvent e) { events.push_back(e); });
  ASSERT_EQ(display.run({"xset", "s", "activate"}).exitStatus, 0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events.back(), SystemEvent::screensDidSleep);
}

}  // namespace
}  // namespace lanternmoss
