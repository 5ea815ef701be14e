#include "Watchers/FrontmostAppWatcher.hpp"

#include <array>
#include <string_view>

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {
namespace {

// Overlays found by name when they carry another identifier; compared with every space
// removed, lowercased.
constexpr std::array<std::string_view, 3> kExcludedNames = {"usernotificationcenter", "notificationcenter",
                                                            "controlcenter"};

bool isExcludedName(std::string_view trimmedName) {
  std::string compact;
  for (const char c : trimmedName)
    if (c != ' ') compact += c;
  const std::string key = lowercased(compact);
  for (const std::string_view name : kExcludedNames)
    if (key == name) return true;
  return false;
}

}  // namespace

const std::set<std::string, std::less<>>& FrontmostAppWatcher::excludedBundleIDs() {
  static const std::set<std::string, std::less<>> identifiers = {
      "com.apple.UserNotificationCenter", "com.apple.notificationcenterui", "com.apple.controlcenter"};
  return identifiers;
}

FrontmostAppWatcher::FrontmostAppWatcher(ActiveWindowSource& source, MainLoop& loop, const Clock& clock,
                                         ChangeHandler onChange, UnknownHandler onUnknown)
    : source_(source),
      loop_(loop),
      clock_(clock),
      onChange_(std::move(onChange)),
      onUnknown_(std::move(onUnknown)),
      self_(std::make_shared<FrontmostAppWatcher*>(this)) {}

FrontmostAppWatcher::~FrontmostAppWatcher() {
  *self_ = nullptr;
  stop();
}

void FrontmostAppWatcher::start() {
  if (running_) return;
  running_ = true;
  activationObserver_ = source_.observe([this](const ActiveWindowEvent& event) { handleEvent(event); });
  loop_.cancel(titlePollTimer_);
  titlePollTimer_ = loop_.every(kTitleSampleIntervalSeconds, [self = self_] {
    if (FrontmostAppWatcher* watcher = *self) watcher->sampleFrontmostApp();
  });
  // A source that cannot tell now leaves whatever was in front before unknown.
  if (!sampleFrontmostApp() && !source_.accessibilityTrusted() && onUnknown_) onUnknown_(clock_.now());
}

void FrontmostAppWatcher::stop() {
  if (!running_) return;
  running_ = false;
  activationObserver_.cancel();
  loop_.cancel(titlePollTimer_);
  titlePollTimer_ = TimerHandle();
  lastSnapshot_.reset();
}

void FrontmostAppWatcher::handleEvent(const ActiveWindowEvent& event) {
  switch (event.kind) {
    case ActiveWindowEvent::Kind::activated:
      handleActivation(event.window, event.fromLoopTask);
      return;
    case ActiveWindowEvent::Kind::lost:
      handleLoss();
      return;
    case ActiveWindowEvent::Kind::restored:
      sampleFrontmostApp();
      return;
  }
}

void FrontmostAppWatcher::handleLoss() {
  // An activation that came before the loss is handed over before it.
  deliverActivation();
  // Whatever is in front once the source is back is news, even the application from before.
  lastSnapshot_.reset();
  if (onUnknown_) onUnknown_(clock_.now());
}

void FrontmostAppWatcher::handleActivation(const ActiveWindow& window, bool fromLoopTask) {
  auto snapshot = makeSnapshot(window);
  if (!snapshot) return;
  // Reported unconditionally: an activation is news even when the last sample saw the
  // same application. A task already waiting hands over this one instead of the older.
  const bool taskWaiting = pendingActivation_.has_value();
  pendingActivation_ = std::move(*snapshot);
  // Told from a task of its own after its burst, it is handed over in that task.
  if (fromLoopTask) return deliverActivation();
  if (taskWaiting) return;
  loop_.post([self = self_] {
    if (FrontmostAppWatcher* watcher = *self) watcher->deliverActivation();
  });
}

void FrontmostAppWatcher::deliverActivation() {
  if (!pendingActivation_) return;
  const FrontmostAppSnapshot snapshot = std::move(*pendingActivation_);
  pendingActivation_.reset();
  onChange_(snapshot);
}

bool FrontmostAppWatcher::sampleFrontmostApp() {
  const auto window = source_.activeWindow();
  if (!window) return false;
  if (const auto snapshot = makeSnapshot(*window)) publish(*snapshot);
  return true;
}

void FrontmostAppWatcher::publish(const FrontmostAppSnapshot& snapshot) {
  if (lastSnapshot_ && *lastSnapshot_ == snapshot) return;
  lastSnapshot_ = snapshot;
  onChange_(snapshot);
}

std::optional<FrontmostAppSnapshot> FrontmostAppWatcher::makeSnapshot(const ActiveWindow& window) {
  if (window.kind != WindowKind::normal) return std::nullopt;
  std::string name = trimmingWhitespaceAndNewlines(window.appName);
  if (name.empty() || window.bundleID.empty()) return std::nullopt;
  if (excludedBundleIDs().contains(window.bundleID)) return std::nullopt;
  if (isExcludedName(name)) return std::nullopt;
  return FrontmostAppSnapshot{window.bundleID, std::move(name), window.processID, focusedWindowTitle(window),
                              clock_.now()};
}

std::optional<std::string> FrontmostAppWatcher::focusedWindowTitle(const ActiveWindow& window) {
  if (!window.title || !source_.accessibilityTrusted()) return std::nullopt;
  std::string title = trimmingWhitespaceAndNewlines(*window.title);
  if (title.empty()) return std::nullopt;
  return title;
}

}  // namespace lanternmoss
