#include "Watchers/camera/AttentionSmoothing.hpp"

#include <algorithm>

namespace lanternmoss {
namespace {

bool isClearLook(const AttentionInferenceSnapshot& snapshot) {
  return snapshot.displayAttention == DisplayAttention::onDisplay && snapshot.headPose == HeadPose::forward;
}

}  // namespace

std::optional<AttentionInferenceSnapshot> combineAttentionSamples(
    const std::optional<AttentionInferenceSnapshot>& current, const std::vector<AttentionInferenceSnapshot>& earlier) {
  const auto lastGood = std::find_if(earlier.begin(), earlier.end(), isClearLook);
  if (!current) {
    if (lastGood == earlier.end()) return std::nullopt;
    return *lastGood;
  }
  const bool undecided =
      current->displayAttention == DisplayAttention::unknown || current->headPose == HeadPose::unknown;
  if (!undecided || lastGood == earlier.end()) return current;
  AttentionInferenceSnapshot carried = *lastGood;
  carried.headPoseConfidence = std::max(current->headPoseConfidence, 0.9 * lastGood->headPoseConfidence);
  carried.displayAttentionConfidence =
      std::max(current->displayAttentionConfidence, 0.9 * lastGood->displayAttentionConfidence);
  carried.evidence += " carried";
  return carried;
}

std::optional<AttentionInferenceSnapshot> AttentionHistory::smooth(
    const std::optional<AttentionInferenceSnapshot>& attention, Date now) {
  if (attention) samples_.append(now, *attention);
  samples_.prune(now, kAttentionHistoryWindow);
  std::vector<const TimedAttentionInference*> earlierEntries;
  for (const TimedAttentionInference& entry : samples_.entries())
    if (entry.timestamp < now) earlierEntries.push_back(&entry);
  std::stable_sort(earlierEntries.begin(), earlierEntries.end(),
                   [](const auto* a, const auto* b) { return a->timestamp > b->timestamp; });
  std::vector<AttentionInferenceSnapshot> earlier;
  earlier.reserve(earlierEntries.size());
  for (const TimedAttentionInference* entry : earlierEntries) earlier.push_back(entry->value);
  return combineAttentionSamples(attention, earlier);
}

}  // namespace lanternmoss
