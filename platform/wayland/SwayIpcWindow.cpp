#include "platform/wayland/SwayIpcWindow.hpp"

#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

bool isWindow(const JsonObjectReader& node) { return node.has("shell"); }

SwayIpcWindow windowOf(const JsonObjectReader& node) {
  SwayIpcWindow window;
  window.id = node.required<std::int64_t>("id");
  window.focused = node.required<bool>("focused");
  window.title = node.valueOr<std::string>("name", {});
  window.appID = node.valueOr<std::string>("app_id", {});
  // Their types are checked even where they are not used.
  std::string className;
  if (const Json* properties = node.find("window_properties"))
    className = JsonObjectReader(*properties, node.coding(), "window_properties").valueOr<std::string>("class", {});
  if (window.appID.empty()) window.appID = className;
  (void)node.optional<std::string>("shell");
  return window;
}

// Calls `visit` with each container of the tree, depth first, until it returns true.
template <class Visit>
bool walk(const Json& node, const Visit& visit) {
  const JsonObjectReader reader(node, {}, "node");
  if (visit(reader)) return true;
  for (const char* children : {"nodes", "floating_nodes"}) {
    const Json* found = reader.find(children);
    if (!found) continue;
    if (!found->is_array()) detail::throwTypeMismatch(children, "an array", *found);
    for (const Json& child : *found)
      if (walk(child, visit)) return true;
  }
  return false;
}

}  // namespace

Json SwayIpcWindow::parsePayload(std::string_view payload) {
  return parseJson(isValidUtf8(payload) ? std::string(payload) : repairUtf8(payload));
}

std::vector<SwayIpcWindow> SwayIpcWindow::inTree(const Json& tree) {
  std::vector<SwayIpcWindow> windows;
  walk(tree, [&](const JsonObjectReader& node) {
    if (isWindow(node)) windows.push_back(windowOf(node));
    return false;
  });
  return windows;
}

std::optional<bool> SwayIpcWindow::xWindowVisible(const Json& tree, std::int64_t xWindow) {
  std::optional<bool> visible;
  walk(tree, [&](const JsonObjectReader& node) {
    if (node.optional<std::int64_t>("window") != xWindow) return false;
    visible = node.valueOr<bool>("visible", true);
    return true;
  });
  return visible;
}

SwayIpcWindowEvent SwayIpcWindowEvent::read(const Json& event) {
  const JsonObjectReader reader(event, {}, "event");
  SwayIpcWindowEvent read;
  read.change = reader.required<std::string>("change");
  if (const Json* container = reader.find("container")) {
    const JsonObjectReader node(*container, {}, "container");
    if (isWindow(node)) read.window = windowOf(node);
  }
  return read;
}

}  // namespace lanternmoss
