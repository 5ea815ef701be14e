#pragma once

// A view's two roads: a change of what it shows refreshes it whole, once per event-loop turn
// however many fields were written in it; the clock's second moves only what ticks. A view nobody
// can see (closed, minimised, covered, on a screen that is off) takes neither, and refreshes whole
// when it can be seen again.

#include <QObject>
#include <functional>

#include "platform/Property.hpp"
#include "ui/kit/CoordinatorObserver.hpp"

class QWidget;

namespace lanternmoss {

// Owned by the view it refreshes.
class SightedRefresh : public QObject {
 public:
  // `refresh` refreshes the view whole. `second` shows one second; it returns false when the time
  // decided more than what ticks (whether a session may resume, say), and the view is then
  // refreshed whole.
  SightedRefresh(QWidget& view, std::function<void()> refresh, std::function<bool()> second);
  ~SightedRefresh() override;

  // What the view shows; schedule() on it asks for a refresh of the view's own.
  CoordinatorObserver& changes() const { return *changes_; }
  template <class T>
  void observeClock(const Property<T>& clock) {
    clock_->observe(clock);
  }
  void stopObserving();

  // The view refreshed itself whole: nothing held back is owed any more.
  void refreshed() { held_ = false; }
  // From the view's showEvent: the refresh held back while it could not be seen.
  void shown();

 private:
  bool canBeSeen() const;
  void refreshNow();
  void change();
  void seenAgain();
  void tick();

  QWidget& view_;
  std::function<void()> refresh_;
  std::function<bool()> second_;
  CoordinatorObserver* changes_ = nullptr;
  CoordinatorObserver* clock_ = nullptr;
  bool held_ = false;
};

}  // namespace lanternmoss
