#pragma once

// Small helpers over recent camera samples that both decision engines apply the same way.

#include <algorithm>
#include <vector>

#include "engine/EngineConstants.hpp"
#include "model/Records.hpp"

namespace lanternmoss {

using CameraEventRecord = BucketEventRecord<CameraEventPayload>;

inline bool isHealthy(const CameraEventPayload& sample) { return sample.health == CameraHealth::ok; }

// The duration one sample stands for, by its own sampling mode.
inline double perSampleCredit(const CameraEventRecord& record) { return perSampleCredit(record.payload.samplingMode); }

// Callers usually hand samples newest first already; only a list whose first record is
// older than its second is sorted (stably, newest first). Other orders are taken as given.
inline std::vector<CameraEventRecord> orderedNewestFirst(std::vector<CameraEventRecord> samples) {
  if (samples.size() >= 2 && samples[0].timestamp < samples[1].timestamp)
    std::stable_sort(samples.begin(), samples.end(),
                     [](const CameraEventRecord& lhs, const CameraEventRecord& rhs) { return lhs.timestamp > rhs.timestamp; });
  return samples;
}

}  // namespace lanternmoss
