#pragma once

// Decides from a session's recent camera samples whether a phone in view is no problem yet
// (`clear`), a suspicion (`pending`) or a confirmed distraction (`confirmed`), and how long
// that verdict outlasts the phone. Recomputed from the samples on every call; keeps nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/CameraSamples.hpp"
#include "engine/EngineConstants.hpp"
#include "model/Date.hpp"
#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

class PhonePolicyEngine {
 public:
  struct Configuration {
    // A phone-visible run must reach this credited duration and sample count to be confirmed.
    double confirmationDuration = kPhoneConfirmationDuration;
    std::int64_t minimumSamplesForConfirmation = kPhoneMinimumSamplesForConfirmation;
    // A confirmed phone stays confirmed at least until its run's start plus this.
    double minimumPenaltyDuration = kPhoneMinimumPenaltyDuration;
    // After the phone disappears, confirmed lasts until a clean run reaches this credit.
    double recoveryDuration = kPhoneRecoveryDuration;

    bool operator==(const Configuration&) const = default;
  };

  // Every sample falls into exactly one class.
  enum class SampleClass {
    unusable,      // unhealthy, or nobody in view
    phoneVisible,  // healthy, a person, a phone
    clean,         // healthy, a person, no phone
  };

  // A run of same-class samples at the front of a newest-first list.
  struct RunMeasurement {
    double duration = 0;  // credited, not measured between timestamps
    std::int64_t count = 0;
    std::optional<Date> oldest;
    std::optional<Date> newest;

    bool operator==(const RunMeasurement&) const = default;
  };

  PhonePolicyEngine();
  explicit PhonePolicyEngine(const Configuration& configuration);

  // The phase at `now`; samples may come in any order the engines accept (see orderedNewestFirst).
  PhonePolicySnapshot evaluate(Date now, const std::vector<CameraEventRecord>& samples) const;

  static SampleClass classify(const CameraEventPayload& sample);
  static RunMeasurement measureRun(std::span<const CameraEventRecord> newestFirst, SampleClass sampleClass);

  Configuration configuration;
};

}  // namespace lanternmoss
