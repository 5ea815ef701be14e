#include "platform/qt/QtDescriptorWatch.hpp"

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <map>

namespace lanternmoss {

struct QtDescriptorWatch::Impl {
  // Parent of every notifier, so destroying the watch destroys them.
  QObject owner;
  std::map<std::uint64_t, QSocketNotifier*> notifiers;
  std::uint64_t nextID = 1;
};

QtDescriptorWatch::QtDescriptorWatch() : impl_(std::make_shared<Impl>()) {}

QtDescriptorWatch::~QtDescriptorWatch() = default;

Subscription QtDescriptorWatch::watchReadable(int descriptor, std::function<void()> onReadable) {
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &impl_->owner);
  const std::uint64_t id = impl_->nextID++;
  impl_->notifiers.emplace(id, notifier);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(onReadable)] { handler(); });
  return Subscription([weak = std::weak_ptr(impl_), id] {
    const auto impl = weak.lock();
    if (!impl) return;
    const auto it = impl->notifiers.find(id);
    if (it == impl->notifiers.end()) return;
    // It may be the notifier whose signal is being handled.
    it->second->setEnabled(false);
    it->second->deleteLater();
    impl->notifiers.erase(it);
  });
}

}  // namespace lanternmoss
