#include "ui/kit/CoordinatorObserver.hpp"

#include <QMetaObject>

namespace lanternmoss {

CoordinatorObserver::CoordinatorObserver(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh)) {}

CoordinatorObserver::~CoordinatorObserver() { subscriptions_.clear(); }

void CoordinatorObserver::schedule() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(this, &CoordinatorObserver::flush, Qt::QueuedConnection);
}

void CoordinatorObserver::flush() {
  if (!pending_) return;
  pending_ = false;
  if (refresh_) refresh_();
}

}  // namespace lanternmoss
