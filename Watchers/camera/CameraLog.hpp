#pragma once

// Where the camera pipeline's log lines go. The owner connects the sink to the program's
// logger; the pipeline never writes anywhere else, and never a frame or a part of one.

#include <functional>
#include <string>

namespace lanternmoss {

enum class CameraLogLevel { debug, notice, error };

struct CameraLogLine {
  CameraLogLevel level = CameraLogLevel::notice;
  std::string category;  // "CameraWatcher" or "PhoneObjectDetector"
  std::string message;

  bool operator==(const CameraLogLine&) const = default;
};

// An empty sink drops the lines.
using CameraLogSink = std::function<void(const CameraLogLine&)>;

inline void emit(const CameraLogSink& sink, CameraLogLevel level, const char* category, std::string message) {
  if (sink) sink({level, category, std::move(message)});
}

}  // namespace lanternmoss
