#pragma once

#include <functional>
#include <vector>

#include "platform/CameraPermission.hpp"

namespace lanternmoss::test {

// A permission whose state the test sets, and whose access question stays open until the
// test answers it.
class FakeCameraPermission final : public CameraPermission {
 public:
  explicit FakeCameraPermission(CameraPermissionState initial = CameraPermissionState::authorized) : state(initial) {}

  CameraPermissionState state;
  int requests = 0;

  CameraPermissionState currentState() const override { return state; }
  void requestAccess(std::function<void()> answered) override;

  // The user answers: the state becomes `newState` and every open question is answered.
  void answer(CameraPermissionState newState);

 private:
  std::vector<std::function<void()>> pending_;
};

}  // namespace lanternmoss::test
