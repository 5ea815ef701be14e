#pragma once

// The commands the single-instance socket answers with LANTERNMOSS_TEST_HOOKS=1, so that a
// test drives the real program as a person would:
//   dump-ui                        every visible widget of every window, and the tray, as JSON
//   click <objectName>             clicks the button (or triggers the menu action) of that name
//   type <objectName> <text>       types into the text field of that name
//   choose <objectName> <item>     picks the item of that text in the picker of that name
//   key <sequence>                 a key press: a menu shortcut ("Ctrl+Q") or a key sent to the
//                                  widget with the focus ("Escape", "Return")
//   show-panel                     opens the menu-bar panel
//   screenshot <objectName> <file> writes a PNG of that window
//   settle                         runs what is queued (a click's work, the layouts and updates
//                                  it asks for) and draws every shown window at once, so that
//                                  its reply comes when the result is on the screen

#include <string>
#include <vector>

#include "app/SingleInstance.hpp"

namespace lanternmoss {

class LanternmossApp;

class TestHook {
 public:
  // Whether this process answers hook commands.
  static bool isEnabled();

  explicit TestHook(LanternmossApp& app) : app_(app) {}

  InstanceReply handle(const std::vector<std::string>& command);
  // The JSON of dump-ui.
  std::string dumpUI() const;

 private:
  LanternmossApp& app_;
};

}  // namespace lanternmoss
