#pragma once

#include <filesystem>
#include <functional>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// Whether this user may use the camera.
class CameraPermission {
 public:
  virtual ~CameraPermission() = default;

  // Read afresh at every call: cameras come and go, and so do access rights.
  virtual CameraPermissionState currentState() const = 0;

  // Asks the user for camera access. `answered` runs once, on any thread, when the question has
  // been answered, whatever the answer; the caller reads the state again.
  virtual void requestAccess(std::function<void()> answered) = 0;
};

// Linux asks nobody: the access rights of the video device nodes are the permission. The first
// video node (video0, video1, ... in number order) that either refuses this user or is a video
// capture device decides: refused (EACCES, EPERM) is `denied`, a capture device that opens is
// `authorized`; without such a node the camera is `unavailable`. Nodes that open but capture
// nothing (metadata nodes) and nodes that fail for other reasons are passed over.
class DeviceNodeCameraPermission final : public CameraPermission {
 public:
  // `deviceFolder` stands for "/dev" so that tests can point it elsewhere.
  explicit DeviceNodeCameraPermission(std::filesystem::path deviceFolder = "/dev");

  CameraPermissionState currentState() const override;
  // Nothing to ask here: `answered` runs at once, on the calling thread.
  void requestAccess(std::function<void()> answered) override;

 private:
  std::filesystem::path deviceFolder_;
};

}  // namespace lanternmoss
