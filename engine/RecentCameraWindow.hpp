#pragma once

// The newest camera samples of a running session, kept in memory between evaluations so the
// phone policy and the state engine need not read them back from the store at every input.
// Loaded once from the store's newest-first read, then fed every camera event as the store
// returns it on append; it always holds what that read would give (newest by time, then by
// row id, at most `limit` of them).

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/CameraSamples.hpp"
#include "engine/EngineConstants.hpp"

namespace lanternmoss {

class RecentCameraWindow {
 public:
  explicit RecentCameraWindow(std::vector<CameraEventRecord> newestFirst = {},
                              std::size_t limit = static_cast<std::size_t>(kRecentCameraSampleLimit))
      : samples_(std::move(newestFirst)), limit_(limit) {
    if (samples_.size() > limit_) samples_.resize(limit_);
  }

  // Places an appended record where the store's order puts it: a clock stepped back may make
  // it older than samples already held, and older than all of a full window it falls out.
  void push(CameraEventRecord record) {
    auto position = samples_.begin();
    while (position != samples_.end() && !newer(record, *position)) ++position;
    samples_.insert(position, std::move(record));
    if (samples_.size() > limit_) samples_.pop_back();
  }

  // Newest first.
  const std::vector<CameraEventRecord>& samples() const { return samples_; }

  // Lends the samples to a holder that needs them by value (an engine input) without copying
  // them: swap them out, and swap them back before the window is used again.
  void swapSamples(std::vector<CameraEventRecord>& holder) { samples_.swap(holder); }

 private:
  static bool newer(const CameraEventRecord& lhs, const CameraEventRecord& rhs) {
    return lhs.timestamp != rhs.timestamp ? lhs.timestamp > rhs.timestamp : lhs.id > rhs.id;
  }

  std::vector<CameraEventRecord> samples_;
  std::size_t limit_;
};

}  // namespace lanternmoss
