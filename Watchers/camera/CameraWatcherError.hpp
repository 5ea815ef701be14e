#pragma once

// The camera's failures. Their descriptions reach only the watcher's log: the owner hears of
// a failure as a sample or status whose health names it.

#include <stdexcept>

namespace lanternmoss {

class CameraWatcherError : public std::runtime_error {
 public:
  enum class Kind {
    cannotAddInput,
    cannotAddOutput,
    inferenceUnavailable,
    unsupportedFrame,
  };

  explicit CameraWatcherError(Kind kind);

  Kind kind() const { return kind_; }

  static const char* description(Kind kind);

 private:
  Kind kind_;
};

}  // namespace lanternmoss
