#include "platform/wayland/ToplevelActivity.hpp"

#include <vector>

#include "model/ApplicationIdentity.hpp"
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
    : applications_(std::move(applications)),
      ownAppID_(std::move(ownAppID)),
      tracker_(std::move(logger), observers_,
               {[this] { return std::optional<ActiveWindowTracker::Focus>(focus()); },
                [this](const WindowKey& window) -> std::optional<WindowReport> {
                  const Toplevel* toplevel = toplevelWithSerial(std::get<std::uint64_t>(window));
                  if (toplevel == nullptr) return std::nullopt;
                  return reportOf(*toplevel);
                }},
               &loop, ActiveWindowTracker::Trust::untilRestored) {}

ToplevelActivity::~ToplevelActivity() = default;

ToplevelActivity::Toplevel* ToplevelActivity::find(Handle handle) {
  const auto it = toplevels_.find(handle);
  return it == toplevels_.end() ? nullptr : &it->second;
}

ActiveWindowTracker::Focus ToplevelActivity::focus() const {
  return active_ ? ActiveWindowTracker::Focus(*active_) : ActiveWindowTracker::Focus();
}

void ToplevelActivity::added(Handle toplevel) {
  if (!tracker_.trusted() && !takingFirstState_) return;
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

void ToplevelActivity::present(Handle toplevel) {
  if ((tracker_.trusted() || takingFirstState_) && !toplevels_.contains(toplevel)) added(toplevel);
}

void ToplevelActivity::closedAllBut(const std::set<Handle>& present) {
  std::vector<Handle> gone;
  for (const auto& [handle, toplevel] : toplevels_)
    if (!present.contains(handle)) gone.push_back(handle);
  for (const Handle handle : gone) closed(handle);
}

void ToplevelActivity::setOffered(bool offered) {
  // Told while the toplevels are still known: a window that came just before a loss is told
  // before it.
  tracker_.setTrusted(offered);
  if (offered) return;
  toplevels_.clear();
  active_.reset();
}

void ToplevelActivity::offerWith(const std::function<void()>& fill) {
  if (tracker_.trusted()) return fill();
  takingFirstState_ = true;
  fill();
  takingFirstState_ = false;
  tracker_.reset(focus());
  setOffered(true);
}

void ToplevelActivity::stoppedListening() {
  // Whatever is in front when it is listened to again is where the next observer starts from.
  toplevels_.clear();
  active_.reset();
}

void ToplevelActivity::setActive(std::optional<std::uint64_t> serial) {
  active_ = serial;
  // Passing through "no window" and back to the same one in one burst is no activation of
  // another; a window in front again after another was is one.
  tracker_.focusChanged();
}

const ToplevelActivity::Toplevel* ToplevelActivity::toplevelWithSerial(std::uint64_t serial) const {
  for (const auto& [handle, toplevel] : toplevels_)
    if (toplevel.serial == serial) return &toplevel;
  return nullptr;
}

Subscription ToplevelActivity::whileObserved(std::function<void(bool)> handler) {
  if (!observers_.empty()) handler(true);
  return observedHandlers_.add(std::move(handler));
}

Subscription ToplevelActivity::observe(EventHandler handler) {
  if (observers_.empty()) {
    // The list is listened to from here, its first state in (or on its way, if the compositor
    // is slow): the window in front was there before the observer came, no activation for it.
    observedHandlers_.notify(true);
    tracker_.reset(focus());
  }
  return observers_.add(std::move(handler));
}

std::optional<ActiveWindow> ToplevelActivity::activeWindow() { return tracker_.activeWindow(); }

WindowReport ToplevelActivity::reportOf(const Toplevel& toplevel) const {
  WindowReport report;
  ActiveWindow& window = report.window;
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
  window.title = toplevel.current.title;
  return report;
}

}  // namespace lanternmoss
