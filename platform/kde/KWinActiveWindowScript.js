// Lanternmoss: tells the program which window is active. Loaded and unloaded by the program.
(function () {
  /* global service, path, iface, method, load */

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
