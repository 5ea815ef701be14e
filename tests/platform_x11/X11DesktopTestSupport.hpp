#pragma once

// Fixtures of the X11 sources' tests: an Xvfb display of the test's own, optionally
// managed by openbox, and the sources connected to it through Qt's event loop.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/x11/X11ActiveWindowSource.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {

class XDisplayOnly : public ::testing::Test {
 protected:
  // Sets a root window property as any client of the display could.
  void setRootWindowProperty(const char* name, xcb_atom_t type, std::uint32_t value) {
    xcb_connection_t* c = xcb_connect(display.name().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, type, 32, 1, &value);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has it
    xcb_disconnect(c);
  }

  void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = display.run(command);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  XvfbDisplay display;
  CapturedLog log;
  QtDescriptorWatch watch;
  QtMainLoop loop;
  std::unique_ptr<XcbConnection> connection =
      std::make_unique<XcbConnection>(watch, loop, log.logger("X11"), display.name());
};

class XDesktopWithOpenbox : public XDisplayOnly {
 protected:
  OpenboxSession manager{display};
  TemporaryFolder applications;
};

}  // namespace lanternmoss::test
