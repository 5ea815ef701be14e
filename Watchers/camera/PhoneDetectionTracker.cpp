#include "Watchers/camera/PhoneDetectionTracker.hpp"

#include "Watchers/camera/PhoneCandidates.hpp"

namespace lanternmoss {

std::optional<PhoneObjectDetection> PhoneDetectionTracker::ingest(const std::optional<PhoneObjectDetection>& detection,
                                                                  Date now) {
  recentDetections_.prune(now, historyWindow_);
  const std::vector<TimedDetection>& entries = recentDetections_.entries();
  if (!detection) {
    if (entries.empty()) return std::nullopt;
    const TimedDetection* latest = &entries.front();
    for (const TimedDetection& entry : entries)
      if (entry.timestamp > latest->timestamp) latest = &entry;
    return latest->value.aged(now - latest->timestamp);
  }
  std::vector<PhoneObjectDetection> candidates{*detection};
  for (const TimedDetection& entry : entries) {
    const double age = now - entry.timestamp;
    if (age > 0 && boxesOverlap(entry.value.boundingBox, detection->boundingBox))
      candidates.push_back(entry.value.aged(age));
  }
  std::optional<PhoneObjectDetection> result = groupPhoneDetections(candidates);
  recentDetections_.append(now, *detection);
  return result;
}

}  // namespace lanternmoss
