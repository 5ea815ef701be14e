#include "platform/CameraPermission.hpp"

#include <cerrno>
#include <utility>

#include "platform/CameraDeviceProbe.hpp"

namespace lanternmoss {

DeviceNodeCameraPermission::DeviceNodeCameraPermission(std::filesystem::path deviceFolder)
    : deviceFolder_(std::move(deviceFolder)) {}

CameraPermissionState DeviceNodeCameraPermission::currentState() const {
  for (const std::filesystem::path& node : videoDeviceNodes(deviceFolder_)) {
    const VideoNodeProbe probe = probeVideoNode(node);
    if (probe.device) return CameraPermissionState::authorized;
    if (probe.openError == EACCES || probe.openError == EPERM) return CameraPermissionState::denied;
  }
  return CameraPermissionState::unavailable;
}

void DeviceNodeCameraPermission::requestAccess(std::function<void()> answered) {
  if (answered) answered();
}

}  // namespace lanternmoss
