#pragma once

// The phone pipeline's two values: a place in the frame to run the model on, and a phone
// found there (one candidate, a frame's detection, or the tracker's).

#include <cstdint>
#include <string>
#include <vector>

#include "Watchers/camera/ImageRect.hpp"

namespace lanternmoss {

struct PhoneSearchRegion {
  enum class Kind {
    personProximate,  // a crop grown around the person
    contextualWide,   // a tile, band tile or column of the frame
  };

  ImageRect rect{};  // frame pixels, whole-numbered
  Kind kind = Kind::contextualWide;
  double confidenceMultiplier = 1;  // applied to the model confidence of a hit found here
  double minimumConfidence = 0;     // the weighted score a hit from here must reach

  bool operator==(const PhoneSearchRegion&) const = default;
};

struct PhoneObjectDetection {
  double confidence = 0;  // 0 to 0.99
  // Evidence in order of creation: model labels ("cell phone=0.83"), the rectangle
  // verification ("rect=0.61"), the tracker's ageing ("age=1.0").
  std::vector<std::string> labels{};
  ImageRect boundingBox{};
  bool intersectsFocusZone = false;   // it, or a member of its group, came from a person crop
  std::int64_t supportCount = 1;      // candidates merged into it
  bool isFullFrameDetection = false;  // it, or a member of its group, came from the full-frame pass

  bool operator==(const PhoneObjectDetection&) const = default;

  // A copy seen `age` seconds ago: confidence reduced, "age=" label appended.
  PhoneObjectDetection aged(double age) const;
};

}  // namespace lanternmoss
