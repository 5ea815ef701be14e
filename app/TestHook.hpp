#pragma once

// The commands the single-instance socket answers with LANTERNMOSS_TEST_HOOKS=1, so that a
// test drives the real program as a person would:
//   dump-ui                        every visible widget of every window, and the tray, as JSON,
//                                  with the control that has the focus and the one ringed
//   click <target>                 clicks the button (or triggers the menu action) of that name
//   type <target> <text>           types into the text field of that name
//   choose <target> <item>         picks the item of that text in the picker of that name
//   key <sequence>                 a key press: a menu shortcut ("Ctrl+Q") or a key sent to the
//                                  widget with the focus ("Escape", "Return", "Tab")
//   show-panel                     opens the menu-bar panel, as --show-panel does
//   click-tray                     what a click on the tray icon does (opens the panel)
//   close-window                   closes the main window as its close button does
//   show-window                    brings the main window back, as starting the program again does
//   screenshot <objectName> <file> writes a PNG of that window
//   settle                         runs what is queued (a click's work, the layouts and updates
//                                  it asks for) and draws every shown window at once, so that
//                                  its reply comes when the result is on the screen
// A target is an objectName, or "sheet/<objectName>" for the sheet in front, or
// "<window's objectName>/<objectName>". A widget in the sheet in front wins over others of the
// same name, and one under a sheet's backdrop cannot be reached, as for a user.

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
