#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Json.hpp"

namespace lanternmoss {

// A window of sway's (a view: a container with a shell; splits, workspaces and outputs have
// none) as its IPC tells it. Every field is read as the type it must be: a message with one of
// another type fails the whole read with JsonError, and is left out by its reader.
struct SwayIpcWindow {
  std::int64_t id = 0;
  // A native window's app id; an X window has none, and its class is what is told instead.
  std::string appID;
  std::string title;
  bool focused = false;

  bool operator==(const SwayIpcWindow&) const = default;

  // Parses an IPC payload: JSON, with UTF-8 that is not valid repaired first (a title is what a
  // client set, bytes and all). Throws JsonError.
  static Json parsePayload(std::string_view payload);
  // Every window in a tree (GET_TREE's answer), in the tree's order.
  static std::vector<SwayIpcWindow> inTree(const Json& tree);
  // Whether the X window `xWindow` is in the tree and shown: none when it is not in it.
  static std::optional<bool> xWindowVisible(const Json& tree, std::int64_t xWindow);
};

// A window event: what changed ("new", "focus", "title", "close", ...) and the window it
// concerns, none when its container is no window.
struct SwayIpcWindowEvent {
  std::string change;
  std::optional<SwayIpcWindow> window;

  bool operator==(const SwayIpcWindowEvent&) const = default;

  static SwayIpcWindowEvent read(const Json& event);
};

}  // namespace lanternmoss
