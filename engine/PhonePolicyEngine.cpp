#include "engine/PhonePolicyEngine.hpp"

namespace lanternmoss {

PhonePolicyEngine::PhonePolicyEngine() : configuration() {}

PhonePolicyEngine::PhonePolicyEngine(const Configuration& configuration_) : configuration(configuration_) {}

PhonePolicyEngine::SampleClass PhonePolicyEngine::classify(const CameraEventPayload& sample) {
  if (!isHealthy(sample) || !sample.person) return SampleClass::unusable;
  return sample.phone ? SampleClass::phoneVisible : SampleClass::clean;
}

namespace {

const CameraEventRecord& recordOf(const CameraEventRecord& record) { return record; }
const CameraEventRecord& recordOf(const CameraEventRecord* record) { return *record; }

// Over records or over pointers to them, so that evaluate need not copy the samples.
template <class Element>
PhonePolicyEngine::RunMeasurement measure(std::span<const Element> newestFirst,
                                          PhonePolicyEngine::SampleClass sampleClass) {
  PhonePolicyEngine::RunMeasurement run;
  for (const Element& element : newestFirst) {
    const CameraEventRecord& record = recordOf(element);
    if (PhonePolicyEngine::classify(record.payload) != sampleClass) break;
    run.duration += perSampleCredit(record);
    run.count += 1;
    if (!run.newest) run.newest = record.timestamp;
    run.oldest = record.timestamp;
  }
  return run;
}

}  // namespace

PhonePolicyEngine::RunMeasurement PhonePolicyEngine::measureRun(std::span<const CameraEventRecord> newestFirst,
                                                                SampleClass sampleClass) {
  return measure(newestFirst, sampleClass);
}

PhonePolicySnapshot PhonePolicyEngine::evaluate(Date now, const std::vector<CameraEventRecord>& samples) const {
  const std::vector<const CameraEventRecord*> ordered = orderedNewestFirst(samples);
  if (ordered.empty()) return PhonePolicySnapshot::initial();
  const std::span<const CameraEventRecord* const> all{ordered};

  switch (classify(ordered.front()->payload)) {
    case SampleClass::unusable:
      return PhonePolicySnapshot::initial();

    case SampleClass::phoneVisible: {
      const RunMeasurement visible = measure(all, SampleClass::phoneVisible);
      const bool confirmed = visible.duration >= configuration.confirmationDuration &&
                             visible.count >= configuration.minimumSamplesForConfirmation;
      return PhonePolicySnapshot{
          .phase = confirmed ? PhonePolicyPhase::confirmed : PhonePolicyPhase::pending,
          .visibleDuration = visible.duration,
          .cleanDuration = 0,
          .streakStartedAt = visible.oldest,
          .lastPhoneSeenAt = visible.newest,
          .penaltyUntil = *visible.oldest + configuration.minimumPenaltyDuration,
      };
    }

    case SampleClass::clean: {
      const RunMeasurement clean = measure(all, SampleClass::clean);
      const RunMeasurement visible =
          measure(all.subspan(static_cast<std::size_t>(clean.count)), SampleClass::phoneVisible);
      // A phone run that never reached confirmation leaves no trace behind a clean sample.
      if (visible.count == 0 || visible.duration < configuration.confirmationDuration ||
          visible.count < configuration.minimumSamplesForConfirmation)
        return PhonePolicySnapshot::initial();
      const Date penaltyEnd = *visible.oldest + configuration.minimumPenaltyDuration;
      if (now < penaltyEnd || clean.duration < configuration.recoveryDuration)
        return PhonePolicySnapshot{
            .phase = PhonePolicyPhase::confirmed,
            .visibleDuration = visible.duration,
            .cleanDuration = clean.duration,
            .streakStartedAt = visible.oldest,
            .lastPhoneSeenAt = visible.newest,
            .penaltyUntil = penaltyEnd,
        };
      return PhonePolicySnapshot::initial();
    }
  }
  return PhonePolicySnapshot::initial();
}

}  // namespace lanternmoss
