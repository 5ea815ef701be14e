#pragma once

// Small helpers over recent camera samples that both decision engines apply the same way.

#include <algorithm>
#include <span>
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
// The result points into `samples` and copies no record: a rebuild hands over a whole
// session's history, oldest first, at every evaluation, and such a list is read backwards
// instead of sorted (samples with equal times keep their order, as in the stable sort).
inline std::vector<const CameraEventRecord*> orderedNewestFirst(std::span<const CameraEventRecord> samples) {
  std::vector<const CameraEventRecord*> ordered;
  ordered.reserve(samples.size());
  const auto older = [](const CameraEventRecord& lhs, const CameraEventRecord& rhs) {
    return lhs.timestamp < rhs.timestamp;
  };
  if (samples.size() < 2 || !older(samples[0], samples[1])) {
    for (const CameraEventRecord& sample : samples) ordered.push_back(&sample);
  } else if (std::is_sorted(samples.begin(), samples.end(), older)) {
    for (std::size_t end = samples.size(); end > 0;) {
      std::size_t begin = end - 1;
      while (begin > 0 && !older(samples[begin - 1], samples[end - 1])) --begin;
      for (std::size_t index = begin; index < end; ++index) ordered.push_back(&samples[index]);
      end = begin;
    }
  } else {
    for (const CameraEventRecord& sample : samples) ordered.push_back(&sample);
    std::stable_sort(ordered.begin(), ordered.end(), [](const CameraEventRecord* lhs, const CameraEventRecord* rhs) {
      return lhs->timestamp > rhs->timestamp;
    });
  }
  return ordered;
}

}  // namespace lanternmoss
