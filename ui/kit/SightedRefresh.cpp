#include "ui/kit/SightedRefresh.hpp"

#include <QWidget>

#include "ui/kit/AmbientMotion.hpp"

namespace lanternmoss {

SightedRefresh::SightedRefresh(QWidget& view, std::function<void()> refresh, std::function<bool()> second)
    : QObject(&view), view_(view), refresh_(std::move(refresh)), second_(std::move(second)) {
  changes_ = new CoordinatorObserver([this] { change(); }, this);
  clock_ = new CoordinatorObserver([this] { tick(); }, this);
  connect(&AmbientMotion::instance(), &AmbientMotion::changed, this, &SightedRefresh::seenAgain);
}

SightedRefresh::~SightedRefresh() { stopObserving(); }

void SightedRefresh::stopObserving() {
  changes_->stopObserving();
  clock_->stopObserving();
}

bool SightedRefresh::canBeSeen() const { return view_.isVisible() && AmbientMotion::instance().canBeSeen(view_); }

void SightedRefresh::refreshNow() {
  held_ = false;
  refresh_();
}

void SightedRefresh::change() {
  // Not at every change while nobody can see the view, but once when it can be seen again.
  if (!canBeSeen()) {
    held_ = true;
    return;
  }
  refreshNow();
}

void SightedRefresh::seenAgain() {
  if (held_ && canBeSeen()) refreshNow();
}

void SightedRefresh::shown() {
  if (held_) refreshNow();
}

void SightedRefresh::tick() {
  // A refresh already due this turn shows the second too, as does the one when the view can be
  // seen again.
  if (changes_->isPending()) return;
  if (!canBeSeen()) {
    held_ = true;
    return;
  }
  if (!second_()) refreshNow();
}

}  // namespace lanternmoss
