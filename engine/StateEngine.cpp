#include "engine/StateEngine.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/CameraSamples.hpp"
#include "engine/EngineConstants.hpp"
#include "engine/RuleResolution.hpp"

namespace lanternmoss {
namespace {

using OptionalSample = std::optional<CameraEventRecord>;

bool studyMaterialCounts(const CameraEventPayload& sample) {
  return sample.studyMaterialConfidence >= kStudyMaterialMinConfidence || sample.studyMaterialKind.has_value();
}

bool isCameraUnavailable(CameraHealth health) {
  return health == CameraHealth::unavailable || health == CameraHealth::permissionDenied;
}

// One evaluation of one input whose session is present. Everything derived from the input
// (the ordered camera history, the effective sample) is computed once up front.
class Evaluation {
 public:
  explicit Evaluation(const StateEngineInput& input)
      : input_(input),
        session_(*input.session),
        timing_(cameraTiming(session_.samplingMode)),
        history_(recentHistory(input)),
        effective_(effectiveCameraSample(input.camera)) {}

  // The state of a running (or stopped) session.
  StateEngineDecision deriveRunningState() const {
    if (session_.cameraTrackingEnabled) {
      if (!input_.camera) {
        if (isWarmingUp(nullptr)) return unknownDecision(reason::cameraWarmup, std::nullopt);
        if (isIdleAway()) return idleAwayDecision();
        return unknownDecision(reason::cameraMissing, std::nullopt);
      }
      if (age(input_.camera->timestamp) > timing_.cameraStaleness) {
        if (isIdleAway()) return idleAwayDecision();
        return unknownDecision(reason::cameraStale, input_.camera);
      }
      // A newest sample exists, so the smoothing always yields one.
      const CameraEventRecord& judged = *effective_;
      if (isHealthy(judged.payload)) {
        if (judged.payload.person) return classifyActivity(judged, true);
        return awayDecision(reason::personMissing);
      }
      if (isWarmingUp(&judged.payload)) return unknownDecision(reason::cameraWarmup, judged);
      if (isIdleAway()) return idleAwayDecision();
      // Without a working camera the session is judged by its activity alone.
      if (isCameraUnavailable(judged.payload.health)) return classifyActivity(input_.camera, false);
      return unknownDecision(rawValue(judged.payload.health), judged);
    }
    if (isIdleAway()) return idleAwayDecision();
    if (hasActivity()) return classifyActivity(std::nullopt, false);
    return unknownDecision(reason::activityMissing, std::nullopt);
  }

  // The state implied by the pause reason of a paused session.
  StateEngineDecision pausedState() const {
    const std::string pauseReason = session_.lastPauseReason.value_or(std::string(reason::manual));
    struct Mapping {
      SessionState state;
      std::optional<std::string> rawState;
      std::optional<std::string> rawReason;
    };
    const auto mapping = [&]() -> Mapping {
      if (pauseReason == reason::sleep || pauseReason == reason::screenInactive ||
          pauseReason == reason::personMissing || pauseReason == reason::autoPausePersonMissing)
        return {SessionState::away, std::nullopt, std::nullopt};
      if (pauseReason == reason::autoPausePhoneVisible)
        return {SessionState::phoneDistraction, rawText(SessionState::phoneDistraction),
                std::string(reason::phoneVisible)};
      if (pauseReason == reason::autoPauseDistractingDomain || pauseReason == reason::autoPauseDistractingApp)
        return {SessionState::digitalDistraction, rawText(SessionState::digitalDistraction),
                pauseReason.substr(reason::autoPausePrefix.size())};
      return {SessionState::unknown, std::nullopt, std::nullopt};  // "manual" and any other text
    }();
    return decision(mapping.state, pauseReason, makePayload(effective_, mapping.rawState, mapping.rawReason));
  }

 private:
  double age(Date timestamp) const { return input_.now - timestamp; }

  static std::string rawText(SessionState state) { return std::string(rawValue(state)); }

  // Newest first without repeated ids, the newest sample in front. Points into the input
  // and copies no record: a rebuild passes a whole session's history at every evaluation.
  static std::vector<const CameraEventRecord*> recentHistory(const StateEngineInput& input) {
    std::vector<const CameraEventRecord*> ordered = orderedNewestFirst(input.cameraHistory);
    if (input.camera) ordered.insert(ordered.begin(), &*input.camera);
    // Stored samples get growing ids, so a time-ordered history has its ids in strict order
    // and can repeat only the newest sample put in front; anything else is checked in full.
    const std::size_t from = input.camera ? 1 : 0;
    const auto idsInStrictOrder = [&](auto before) {
      for (std::size_t index = from + 1; index < ordered.size(); ++index)
        if (!before(ordered[index - 1]->id, ordered[index]->id)) return false;
      return true;
    };
    if (idsInStrictOrder(std::less<>()) || idsInStrictOrder(std::greater<>())) {
      if (input.camera) {
        const auto repeat = std::find_if(ordered.begin() + 1, ordered.end(), [&](const CameraEventRecord* record) {
          return record->id == input.camera->id;
        });
        if (repeat != ordered.end()) ordered.erase(repeat);
      }
      return ordered;
    }
    std::vector<const CameraEventRecord*> history;
    history.reserve(ordered.size());
    std::unordered_set<std::int64_t> seen;
    for (const CameraEventRecord* record : ordered)
      if (seen.insert(record->id).second) history.push_back(record);
    return history;
  }

  // The camera has not produced a usable sample yet since the session started.
  bool isWarmingUp(const CameraEventPayload* sample) const {
    if (input_.now - session_.startedAt >= timing_.warmUp) return false;
    for (const CameraEventRecord* record : history_)
      if (isHealthy(record->payload)) return false;
    return sample == nullptr || sample->health == CameraHealth::confidenceLow;
  }

  bool isIdleAway() const {
    return input_.idle && age(input_.idle->timestamp) <= timing_.idleFreshness && input_.idle->payload.afk;
  }

  bool hasActivity() const {
    const ActivityResolution& resolution = input_.activityResolution;
    return input_.frontmostApp || input_.browserDomain || resolution.appLabel || resolution.domainLabel ||
           resolution.sourceLabel;
  }

  // Credits of the run at the front of the history whose records all pass the test.
  template <class Test>
  double frontRunCredit(Test test) const {
    double credit = 0;
    for (const CameraEventRecord* record : history_) {
      if (!test(record->payload)) break;
      credit += perSampleCredit(*record);
    }
    return credit;
  }

  template <class Test>
  OptionalSample firstRecentSample(std::size_t from, Test test) const {
    for (std::size_t index = from; index < history_.size(); ++index) {
      const CameraEventRecord& record = *history_[index];
      if (test(record.payload) && age(record.timestamp) <= timing_.smoothingWindow) return record;
    }
    return std::nullopt;
  }

  // Short dropouts of the person or of the camera are smoothed over with a recent good sample.
  OptionalSample effectiveCameraSample(const OptionalSample& newest) const {
    if (!newest) return std::nullopt;
    const CameraEventPayload& sample = newest->payload;
    if (isHealthy(sample)) {
      if (sample.person) return newest;
      const double missing = frontRunCredit([](const CameraEventPayload& p) { return isHealthy(p) && !p.person; });
      if (missing >= timing_.absenceGrace) return newest;
      OptionalSample substitute =
          firstRecentSample(1, [](const CameraEventPayload& p) { return isHealthy(p) && p.person; });
      return substitute ? substitute : newest;
    }
    if (OptionalSample absence = confirmedAbsenceSample(*newest)) return absence;
    OptionalSample substitute =
        session_.requiresAttentionForFocus
            ? firstRecentSample(0,
                                [](const CameraEventPayload& p) {
                                  return isHealthy(p) && p.displayAttention == DisplayAttention::onDisplay;
                                })
            : firstRecentSample(0, [](const CameraEventPayload& p) { return isHealthy(p); });
    return substitute ? substitute : newest;
  }

  // An unhealthy sample after a long enough run without a person counts as a healthy
  // sample without a person.
  OptionalSample confirmedAbsenceSample(const CameraEventRecord& newest) const {
    if (newest.payload.person) return std::nullopt;
    if (isWarmingUp(&newest.payload)) return std::nullopt;
    const double missing = frontRunCredit([](const CameraEventPayload& p) {
      return !p.person && (p.health == CameraHealth::ok || p.health == CameraHealth::confidenceLow);
    });
    if (missing < timing_.absenceGrace) return std::nullopt;
    CameraEventRecord absence = newest;
    absence.payload.person = false;
    absence.payload.health = CameraHealth::ok;
    return absence;
  }

  bool isLookingAway(const CameraEventPayload& sample) const {
    if (sample.displayAttention != DisplayAttention::down && sample.displayAttention != DisplayAttention::away)
      return false;
    // Reading notes or a book in a study session is not looking away; looking away is never excused.
    const bool excused = session_.sessionMode == FocusSessionMode::mixedStudy &&
                         sample.displayAttention == DisplayAttention::down && sample.studyMaterialVisible &&
                         studyMaterialCounts(sample);
    if (excused) return false;
    return !sample.displayAttentionConf || *sample.displayAttentionConf >= kDisplayAttentionMinConfidence;
  }

  bool attentionRequiredViolation(const CameraEventPayload& sample) const {
    const auto lookingAwayWithPerson = [&](const CameraEventPayload& p) {
      return isHealthy(p) && p.person && isLookingAway(p);
    };
    if (!lookingAwayWithPerson(sample)) return false;
    // A calibrated reading in strict accountability is trusted on its own; others need a second sample.
    const bool singleSampleSuffices = session_.sessionMode == FocusSessionMode::strictAccountability &&
                                      sample.attentionMode == AttentionMode::calibrated &&
                                      sample.displayAttentionConf.value_or(1.0) >= kCalibratedAttentionMinConfidence;
    const std::size_t confirming = singleSampleSuffices ? 1 : 2;
    if (history_.size() < confirming) return false;
    for (std::size_t index = 0; index < confirming; ++index)
      if (!lookingAwayWithPerson(history_[index]->payload)) return false;
    return true;
  }

  bool isStudyMaterialFocus(const OptionalSample& sample, bool checksOn) const {
    if (!checksOn || session_.sessionMode != FocusSessionMode::mixedStudy || !sample) return false;
    const CameraEventPayload& p = sample->payload;
    if (!isHealthy(p) || !p.person || !p.studyMaterialVisible || !studyMaterialCounts(p)) return false;
    const ActivityResolution& resolution = input_.activityResolution;
    return input_.phonePolicy.phase == PhonePolicyPhase::clear &&
           resolution.appClassification != RuleClassification::distracting &&
           resolution.domainClassification != RuleClassification::distracting;
  }

  StateEngineDecision classifyActivity(const OptionalSample& sample, bool checksOn) const {
    const ActivityResolution& resolution = input_.activityResolution;
    const OptionalSample& sampleOrEffective = sample ? sample : effective_;
    const PhonePolicyPhase phase = input_.phonePolicy.phase;

    if (checksOn && (phase == PhonePolicyPhase::pending || phase == PhonePolicyPhase::confirmed))
      return decision(SessionState::phoneDistraction, reason::phoneVisible,
                      rawPayload(sampleOrEffective, SessionState::phoneDistraction, reason::phoneVisible), 0,
                      phase == PhonePolicyPhase::pending);
    if (resolution.domainClassification == RuleClassification::distracting)
      return violationDecision(SessionState::digitalDistraction, reason::distractingDomain, sampleOrEffective);
    if (resolution.appClassification == RuleClassification::distracting)
      return violationDecision(SessionState::digitalDistraction, reason::distractingApp, sampleOrEffective);
    if (checksOn && session_.requiresAttentionForFocus && sample && attentionRequiredViolation(sample->payload))
      return decision(SessionState::attentionRequired, reason::hardModeAttentionRequired,
                      rawPayload(sample, SessionState::attentionRequired, reason::hardModeAttentionRequired));
    if (isStudyMaterialFocus(sample, checksOn))
      return decision(SessionState::focused, reason::studyMaterialVisible, plainPayload(sample));
    if (input_.frontmostApp && input_.frontmostApp->payload.bundleID == kOwnApplicationBundleID &&
        session_.sessionMode != FocusSessionMode::mixedStudy)
      return neutralMatchDecision(sampleOrEffective);
    if (session_.scoringMode == FocusScoringMode::strict) {
      if (resolution.effectiveClassification == RuleClassification::neutral)
        return neutralMatchDecision(sampleOrEffective);
      if (resolution.effectiveClassification == RuleClassification::productive)
        return decision(SessionState::focused, reason::productiveMatch, plainPayload(sample));
      if (hasActivity())
        return violationDecision(SessionState::neutral, reason::strictRequiresProductiveMatch, sampleOrEffective);
      return unknownDecision(reason::strictRequiresProductiveMatch, sample);
    }
    return decision(SessionState::focused, reason::notDistracting, plainPayload(sample));
  }

  StateEngineDecision neutralMatchDecision(const OptionalSample& sample) const {
    return decision(SessionState::neutral, reason::neutralMatch,
                    rawPayload(sample, SessionState::neutral, reason::neutralMatch));
  }

  // The first of a run of violations warns; the caller carries the count.
  StateEngineDecision violationDecision(SessionState state, std::string_view code, const OptionalSample& sample) const {
    return decision(state, code, rawPayload(sample, state, code), 1, input_.violationCount == 0);
  }

  StateEngineDecision awayDecision(std::string_view code) const {
    return decision(SessionState::away, code, rawPayload(effective_, SessionState::away, code));
  }

  StateEngineDecision idleAwayDecision() const { return awayDecision(reason::idleAfk); }

  StateEngineDecision unknownDecision(std::string_view code, const OptionalSample& sample) const {
    return decision(SessionState::unknown, code, plainPayload(sample));
  }

  DerivedStatePayload rawPayload(const OptionalSample& sample, SessionState rawState,
                                 std::string_view rawReason) const {
    return makePayload(sample, rawText(rawState), std::string(rawReason));
  }

  DerivedStatePayload plainPayload(const OptionalSample& sample) const {
    return makePayload(sample, std::nullopt, std::nullopt);
  }

  DerivedStatePayload makePayload(const OptionalSample& sample, std::optional<std::string> rawState,
                                  std::optional<std::string> rawReason) const {
    const ActivityResolution& resolution = input_.activityResolution;
    const auto classificationText = [](const std::optional<RuleClassification>& classification) {
      return classification ? std::string(rawValue(*classification)) : std::string(kUncategorizedClassification);
    };
    DerivedStatePayload payload;
    if (resolution.appLabel)
      payload.app = ActivityClassificationSnapshot{
          *resolution.appLabel, classificationText(resolution.appClassification), resolution.appMatchValue};
    // A supported browser in front shows the domain it reports, whatever the resolution labelled.
    const bool browserInFront =
        input_.frontmostApp && isSupportedBrowserBundleID(input_.frontmostApp->payload.bundleID);
    const std::optional<std::string> domainLabel = browserInFront && input_.browserDomain
                                                       ? std::optional(input_.browserDomain->payload.domain)
                                                       : resolution.domainLabel;
    if (domainLabel)
      payload.domain = ActivityClassificationSnapshot{*domainLabel, classificationText(resolution.domainClassification),
                                                      resolution.domainMatchValue.value_or(*domainLabel)};
    if (sample) payload.camera = makeCameraStateSnapshot(sample->payload);
    if (rawReason == reason::phoneVisible)
      payload.sourceLabel = std::string(kPhoneVisibleSourceLabel);
    else if (rawReason != reason::hardModeAttentionRequired)
      payload.sourceLabel = resolution.sourceLabel;
    payload.rawState = std::move(rawState);
    payload.rawReason = std::move(rawReason);
    return payload;
  }

  static StateEngineDecision decision(SessionState state, std::string_view code, DerivedStatePayload payload,
                                      std::int64_t nextViolationCount = 0, bool shouldWarn = false) {
    return StateEngineDecision{
        .state = state,
        .reason = std::string(code),
        .payload = std::move(payload),
        .nextViolationCount = nextViolationCount,
        .shouldWarn = shouldWarn,
        .shouldAutoPause = false,
        .autoPauseReason = std::nullopt,
    };
  }

  const StateEngineInput& input_;
  const FocusSessionRecord& session_;
  CameraTiming timing_;
  std::vector<const CameraEventRecord*> history_;
  OptionalSample effective_;
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// An automatic pause whose cause can still be judged from fresh inputs reports the live
// state, so the caller can tell whether the session may resume.
std::optional<StateEngineDecision> liveStateWhileAutoPaused(const StateEngineInput& input) {
  const std::optional<std::string>& pauseReason = input.session->lastPauseReason;
  if (!pauseReason || !startsWith(*pauseReason, reason::autoPausePrefix) ||
      *pauseReason == reason::autoPausePersonMissing)
    return std::nullopt;
  StateEngineInput running = input;
  running.session->status = SessionStatus::running;
  running.session->lastPauseReason.reset();
  running.violationCount = 0;
  running.ignoreOnceUntil.reset();
  StateEngineDecision live = Evaluation(running).deriveRunningState();
  if (live.reason == reason::cameraMissing || live.reason == reason::cameraStale || live.reason == reason::cameraWarmup)
    return std::nullopt;
  live.nextViolationCount = 0;
  live.shouldWarn = false;
  return live;
}

}  // namespace

std::optional<StateEngineDecision> StateEngine::evaluate(const StateEngineInput& input) {
  if (!input.session) return std::nullopt;
  if (input.session->status != SessionStatus::paused) return Evaluation(input).deriveRunningState();
  if (std::optional<StateEngineDecision> live = liveStateWhileAutoPaused(input)) return live;
  return Evaluation(input).pausedState();
}

}  // namespace lanternmoss
