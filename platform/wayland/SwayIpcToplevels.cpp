#include "platform/wayland/SwayIpcToplevels.hpp"

#include <set>
#include <vector>

#include "platform/wayland/SwayIpcWindow.hpp"

namespace lanternmoss {
namespace {

ToplevelActivity::Handle handleOf(const SwayIpcWindow& window) {
  return static_cast<ToplevelActivity::Handle>(window.id);
}

// A change the activity is told of: each window's arrival, focus, title and end.
bool isTold(const std::string& change) {
  return change == "new" || change == "focus" || change == "title" || change == "close";
}

}  // namespace

SwayIpcToplevels::SwayIpcToplevels(SwayIpcAddress address, MainLoop& loop, DescriptorWatch& watch,
                                   ToplevelActivity& activity, Logger logger)
    : SwayIpcToplevels(SwayIpcClient::Connector([address = std::move(address)](std::string& why) {
                         return SwayIpcClient::connectTo(address, why);
                       }),
                       loop, watch, activity, std::move(logger)) {}

SwayIpcToplevels::SwayIpcToplevels(SwayIpcClient::Connector connector, MainLoop& loop, DescriptorWatch& watch,
                                   ToplevelActivity& activity, Logger logger)
    : activity_(activity),
      logger_(logger),
      client_(std::move(connector), loop, watch, std::move(logger),
              {[this] { subscribe(); }, [this](const std::vector<SwayIpcFrame>& frames) { take(frames); },
               [this] { connectionLost(); }}) {
  start();
}

SwayIpcToplevels::~SwayIpcToplevels() {
  observation_.cancel();
  client_.close();
}

void SwayIpcToplevels::start() {
  observation_ = activity_.whileObserved([this](bool observed) {
    if (observed) {
      client_.open();
    } else {
      client_.close();
      focused_.reset();
      treeAnswered_ = false;
      activity_.stoppedListening();
    }
  });
}

void SwayIpcToplevels::subscribe() {
  treeAnswered_ = false;
  treesAsked_ = 0;
  focused_.reset();
  // Subscribed before the tree is asked for: no change after its answer is missed.
  if (client_.send(SwayIpcType::subscribe, R"(["window","workspace"])")) askTree();
}

void SwayIpcToplevels::connectionLost() {
  focused_.reset();
  treeAnswered_ = false;
  activity_.setOffered(false);
}

void SwayIpcToplevels::askTree() {
  if (client_.send(SwayIpcType::getTree)) ++treesAsked_;
}

void SwayIpcToplevels::take(const std::vector<SwayIpcFrame>& frames) {
  // The newest tree answer that is not followed by another one asked for: what came before it
  // is in it. The answer to a tree asked before a later change is older than that change's
  // event, which the next answer has.
  std::optional<std::size_t> newestTree;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].is(SwayIpcType::getTree)) continue;
    if (treesAsked_ > 0) --treesAsked_;
    if (treesAsked_ == 0) newestTree = i;
  }
  if (newestTree) takeTree(frames[*newestTree].payload);
  // Before the tree, the events are older than it.
  if (!treeAnswered_) return;

  std::vector<SwayIpcWindowEvent> events;
  bool workspaceChanged = false;
  for (std::size_t i = newestTree ? *newestTree + 1 : 0; i < frames.size(); ++i) {
    if (frames[i].is(SwayIpcType::workspaceEvent)) workspaceChanged = true;
    if (!frames[i].is(SwayIpcType::windowEvent)) continue;
    try {
      SwayIpcWindowEvent event = SwayIpcWindowEvent::read(SwayIpcWindow::parsePayload(frames[i].payload));
      if (event.window && isTold(event.change)) events.push_back(std::move(event));
    } catch (const JsonError& error) {
      logger_.notice(std::string("sway's IPC sent a window event that cannot be read (") + error.what() +
                     "); it is left out");
    }
  }

  // Only the newest state is told: a window's retitle that a later event of the same window
  // tells again is left out, and a focus that a later one takes away is told as the window's
  // names alone.
  std::vector<bool> kept(events.size(), true);
  std::vector<bool> focuses(events.size(), false);
  std::set<std::int64_t> toldLater;
  bool focusLater = false;
  for (std::size_t i = events.size(); i-- > 0;) {
    const SwayIpcWindowEvent& event = events[i];
    const std::int64_t id = event.window->id;
    if (event.change == "focus") {
      focuses[i] = !focusLater;
      focusLater = true;
    }
    if ((event.change == "title" || (event.change == "focus" && !focuses[i])) && toldLater.contains(id))
      kept[i] = false;
    toldLater.insert(id);
  }
  for (std::size_t i = 0; i < events.size(); ++i)
    if (kept[i]) takeChange(events[i], focuses[i]);

  // A workspace without windows may have taken the focus, which no window event tells: the tree
  // says where the focus is.
  if (workspaceChanged) askTree();
}

void SwayIpcToplevels::takeTree(const std::string& payload) {
  std::vector<SwayIpcWindow> windows;
  try {
    windows = SwayIpcWindow::inTree(SwayIpcWindow::parsePayload(payload));
  } catch (const JsonError& error) {
    logger_.notice(std::string("sway's IPC sent a tree that cannot be read (") + error.what() + "); it is left out");
    return;
  }
  // The first tree is taken in before the activity is offered: the window in front then was
  // there before, no activation.
  if (!treeAnswered_) {
    treeAnswered_ = true;
    activity_.offerWith([&] { takeWindows(windows); });
    return;
  }
  takeWindows(windows);
}

void SwayIpcToplevels::takeWindows(const std::vector<SwayIpcWindow>& windows) {
  // What the tree no longer holds has closed; what it holds is as it says.
  std::set<ToplevelActivity::Handle> present;
  for (const SwayIpcWindow& window : windows) present.insert(handleOf(window));
  activity_.closedAllBut(present);
  focused_.reset();
  for (const SwayIpcWindow& window : windows) {
    const ToplevelActivity::Handle handle = handleOf(window);
    activity_.present(handle);
    activity_.appIDChanged(handle, window.appID);
    activity_.titleChanged(handle, window.title);
    activity_.stateChanged(handle, window.focused);
    if (window.focused) focused_ = handle;
  }
  // Taken away first, then given: the window that loses the focus is done before the one that
  // gets it.
  for (const SwayIpcWindow& window : windows)
    if (handleOf(window) != focused_) activity_.done(handleOf(window));
  if (focused_) activity_.done(*focused_);
}

void SwayIpcToplevels::takeChange(const SwayIpcWindowEvent& event, bool focuses) {
  const ToplevelActivity::Handle handle = handleOf(*event.window);
  if (event.change == "close") {
    if (focused_ == handle) focused_.reset();
    activity_.closed(handle);
    return;
  }
  activity_.present(handle);
  activity_.appIDChanged(handle, event.window->appID);
  activity_.titleChanged(handle, event.window->title);
  if (focuses) {
    if (focused_ && *focused_ != handle) {
      activity_.stateChanged(*focused_, false);
      activity_.done(*focused_);
    }
    focused_ = handle;
    activity_.stateChanged(handle, true);
  }
  activity_.done(handle);
}

}  // namespace lanternmoss
