#include "Watchers/camera/CameraWatcherError.hpp"

namespace lanternmoss {

CameraWatcherError::CameraWatcherError(Kind kind) : std::runtime_error(description(kind)), kind_(kind) {}

const char* CameraWatcherError::description(Kind kind) {
  switch (kind) {
    case Kind::cannotAddInput:
      return "Could not add the camera input.";
    case Kind::cannotAddOutput:
      return "Could not add the camera output.";
    case Kind::inferenceUnavailable:
      return "Could not determine a camera inference orientation.";
    case Kind::unsupportedFrame:
      return "The camera frame is not an 8-bit gray, BGR or BGRA image.";
  }
  return "";
}

}  // namespace lanternmoss
