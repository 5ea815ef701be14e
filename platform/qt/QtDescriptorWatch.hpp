#pragma once

#include <memory>

#include "platform/DescriptorWatch.hpp"

namespace lanternmoss {

// Descriptors watched by Qt's event loop (QSocketNotifier) on the main thread. Create it
// on the main thread after the QCoreApplication; watches still running when it is
// destroyed end with it.
class QtDescriptorWatch final : public DescriptorWatch {
 public:
  QtDescriptorWatch();
  QtDescriptorWatch(const QtDescriptorWatch&) = delete;
  QtDescriptorWatch& operator=(const QtDescriptorWatch&) = delete;
  ~QtDescriptorWatch() override;

  Subscription watchReadable(int descriptor, std::function<void()> onReadable) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
