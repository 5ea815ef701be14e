#include "platform/kde/KWinActiveWindowScript.hpp"

#include "model/Json.hpp"

namespace lanternmoss {
namespace {

// A JSON string is a JavaScript string literal: whatever the text holds stays data.
std::string literal(std::string_view text) { return Json(std::string(text)).dump(); }

// Runs inside KWin, after the lines that name where to report and the load.
constexpr std::string_view kBody = R"JS(
  // Plasma 6 calls windows what Plasma 5 called clients.
  var activated = workspace.windowActivated || workspace.clientActivated;
  var removed = workspace.windowRemoved || workspace.clientRemoved;
  var watched = {};

  function text(value) {
    return value === undefined || value === null ? "" : String(value);
  }

  function kind(window) {
    if (window.dock) return "dock";
    if (window.desktopWindow) return "desktop";
    if (window.notification || window.criticalNotification || window.onScreenDisplay) return "notification";
    return "normal";
  }

  function report(window) {
    var description = {script: load};
    if (window) {
      description.id = text(window.internalId);
      description.resourceClass = text(window.resourceClass);
      description.resourceName = text(window.resourceName);
      description.desktopFileName = text(window.desktopFileName);
      description.caption = text(window.caption);
      description.pid = typeof window.pid === "number" && window.pid > 0 ? window.pid : 0;
      description.kind = kind(window);
    }
    callDBus(service, path, iface, method, description);
  }

  // A title changes without any activation; only the active window's matters.
  function watch(window) {
    var id = text(window.internalId);
    if (watched[id]) return;
    watched[id] = true;
    window.captionChanged.connect(function () {
      if (window.active) report(window);
    });
  }

  function onActivated(window) {
    if (window) watch(window);
    report(window);
  }

  activated.connect(onActivated);
  removed.connect(function (window) {
    if (window) delete watched[text(window.internalId)];
  });
  onActivated(workspace.activeWindow || workspace.activeClient);
})();
)JS";

}  // namespace

std::string kwinActiveWindowScript(std::string_view service, std::string_view load) {
  std::string script =
      "// Lanternmoss: tells the program which window is active. Loaded and unloaded by the program.\n"
      "(function () {\n";
  const auto define = [&](std::string_view name, std::string_view value) {
    script += "  var " + std::string(name) + " = " + literal(value) + ";\n";
  };
  define("service", service);
  define("path", kKWinReportPath);
  define("iface", kKWinReportInterface);
  define("method", kKWinReportMethod);
  define("load", load);
  return script + std::string(kBody);
}

}  // namespace lanternmoss
