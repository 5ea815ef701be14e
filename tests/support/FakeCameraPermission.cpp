#include "tests/support/FakeCameraPermission.hpp"

#include <utility>

namespace lanternmoss::test {

void FakeCameraPermission::requestAccess(std::function<void()> answered) {
  ++requests;
  pending_.push_back(std::move(answered));
}

void FakeCameraPermission::answer(CameraPermissionState newState) {
  state = newState;
  std::vector<std::function<void()>> answers = std::move(pending_);
  pending_.clear();
  for (const auto& answered : answers)
    if (answered) answered();
}

}  // namespace lanternmoss::test
