#include "platform/wayland/ToplevelActivity.hpp"

#include "model/ApplicationIdentity.hpp"
#include "model/Utf8.hpp"
#include "platform/AppIdentity.hpp"

namespace lanternmoss {
namespace {

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

ToplevelActivity::ToplevelActivity(MainLoop& loop, DesktopEntries applications, Logger logger, std::string ownAppID)
    : loop_(loop), applications_(std::move(applications)), logger_(std::move(logger)), ownAppID_(std::move(ownAppID)) {}

ToplevelActivity::~ToplevelActivity() { *self_ = nullptr; }

ToplevelActivity::Toplevel* ToplevelActivity::find(Handle handle) {
  const auto it = toplevels_.find(handle);
  return it == toplevels_.end() ? nullptr : &it->second;
}

void ToplevelActivity::added(Handle toplevel) {
  if (!available_) return;
  // A handle's address may be that of one closed before: it is a new toplevel all the same.
  toplevels_.insert_or_assign(toplevel, Toplevel{nextSerial_++, {}, {}});
}

void ToplevelActivity::titleChanged(Handle toplevel, std::string_view title) {
  if (Toplevel* found = find(toplevel)) found->pending.title = std::string(title);
}

void ToplevelActivity::appIDChanged(Handle toplevel, std::string_view appID) {
  if (Toplevel* found = find(toplevel)) found->pending.appID = std::string(appID);
}

void ToplevelActivity::stateChanged(Handle toplevel, bool activated) {
  if (Toplevel* found = find(toplevel)) found->pending.activated = activated;
}

void ToplevelActivity::done(Handle toplevel) {
  Toplevel* found = find(toplevel);
  if (found == nullptr) return;
  // Only what changed is sent again; the rest carries over.
  found->current = found->pending;
  if (found->current.activated && active_ != found->serial) {
    setActive(found->serial);
  } else if (!found->current.activated && active_ == found->serial) {
    setActive(std::nullopt);
  }
}

void ToplevelActivity::closed(Handle toplevel) {
  const auto it = toplevels_.find(toplevel);
  if (it == toplevels_.end()) return;
  const std::uint64_t serial = it->second.serial;
  toplevels_.erase(it);
  if (active_ == serial) setActive(std::nullopt);
}

void ToplevelActivity::setAvailable(bool available) {
  const bool changed = available != available_;
  available_ = available;
  if (!available) {
    toplevels_.clear();
    setActive(std::nullopt);
  }
  if (changed)
    observers_.notify(
        ActiveWindowEvent{available ? ActiveWindowEvent::Kind::restored : ActiveWindowEvent::Kind::lost, {}});
}

void ToplevelActivity::setActive(std::optional<std::uint64_t> serial) {
  active_ = serial;
  if (deliveryPosted_) return;
  // Handed over after the events that came with this one: while windows flap, many changes
  // arrive together and only the window in front after them counts.
  deliveryPosted_ = true;
  loop_.post([self = self_] {
    if (ToplevelActivity* source = *self) source->deliverActivation();
  });
}

void ToplevelActivity::deliverActivation() {
  deliveryPosted_ = false;
  // Passing through "no window" and back to the same one is no activation of another; a
  // window in front again after another was is one.
  if (active_ == delivered_) return;
  delivered_ = active_;
  const Toplevel* toplevel = activeToplevel();
  if (toplevel == nullptr || observers_.empty()) return;
  observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, windowOf(*toplevel)});
}

const ToplevelActivity::Toplevel* ToplevelActivity::activeToplevel() const {
  if (!active_) return nullptr;
  for (const auto& [handle, toplevel] : toplevels_)
    if (toplevel.serial == *active_) return &toplevel;
  return nullptr;
}

void ToplevelActivity::setObservedHandler(std::function<void(bool)> handler) {
  observedHandler_ = std::move(handler);
  if (observedHandler_ && !observers_.empty()) observedHandler_(true);
}

Subscription ToplevelActivity::observe(EventHandler handler) {
  const bool first = observers_.empty();
  Subscription subscription = observers_.add(std::move(handler));
  if (first && observedHandler_) observedHandler_(true);
  return subscription;
}

std::optional<ActiveWindow> ToplevelActivity::activeWindow() {
  const Toplevel* toplevel = activeToplevel();
  if (toplevel == nullptr) return std::nullopt;
  return windowOf(*toplevel);
}

ActiveWindow ToplevelActivity::windowOf(const Toplevel& toplevel) {
  ActiveWindow window;
  const std::string appID = toplevel.current.appID.value_or("");
  if (!appID.empty() && equalsIgnoringASCIICase(appID, ownAppID_)) {
    window.bundleID = std::string(kOwnApplicationBundleID);
    window.appName = std::string(kOwnApplicationName);
  } else if (!appID.empty()) {
    // The app id is a desktop id, and often also what the same program calls its class on
    // X11, so an application keeps the identity (and the rules) it has there.
    const WindowApplicationHints hints{appID, appID, appID, 0};
    if (const auto identity = appIdentity(hints, applications_, 0)) {
      window.bundleID = identity->bundleID;
      window.appName = identity->appName;
    }
  }
  if (toplevel.current.title && !toplevel.current.title->empty()) {
    const std::string& raw = *toplevel.current.title;
    const std::string_view kept = utf8Prefix(raw, maximumTitleBytes);
    if (kept.size() < raw.size())
      logOnce(toplevel.serial, Problem::titleCut,
              "A window title longer than " + std::to_string(maximumTitleBytes) + " bytes was cut");
    if (isValidUtf8(kept)) {
      window.title = std::string(kept);
    } else {
      logOnce(toplevel.serial, Problem::titleRepaired, "A window title that was not valid UTF-8 was repaired");
      window.title = repairUtf8(kept);
    }
  }
  return window;
}

void ToplevelActivity::logOnce(std::uint64_t serial, Problem problem, std::string_view message) {
  // Windows come and go all day; the memory of what was said stays small.
  if (logged_.size() >= 256) logged_.clear();
  if (logged_.emplace(serial, problem).second) logger_.notice(message);
}

}  // namespace lanternmoss
