#include "Watchers/camera/PhoneConfidenceSmoothing.hpp"

#include <algorithm>

namespace lanternmoss {

double holdRecentPhoneConfidence(const std::vector<PhoneConfidenceSample>& samples, double raw) {
  if (raw < 0.18 || raw >= 0.4) return raw;
  const PhoneConfidenceSample* best = nullptr;
  for (const PhoneConfidenceSample& sample : samples) {
    if (sample.age < 0 || sample.age > 4 || sample.confidence < 0.4) continue;
    if (!best || sample.confidence > best->confidence) best = &sample;
  }
  if (!best) return raw;
  const double held = best->confidence * std::max(0.72, 0.94 - 0.05 * best->age);
  return raw <= held ? std::min(held, 0.99) : std::min(raw, 0.99);
}

double PhoneConfidenceHistory::smooth(Date now, double raw) {
  entries_.append(now, raw);
  entries_.prune(now, kPhoneConfidenceHistoryWindow);
  std::vector<PhoneConfidenceSample> samples;
  for (const TimedPhoneConfidence& entry : entries_.entries())
    if (entry.timestamp < now) samples.push_back({now - entry.timestamp, entry.value});
  return holdRecentPhoneConfidence(samples, raw);
}

}  // namespace lanternmoss
