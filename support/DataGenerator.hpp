#pragma once

// Realistic, deterministic history for the benchmarks, the end-to-end tests and the screenshot
// program: sessions of mixed focus modes with camera samples at the standard interval, idle
// samples, application and browser switches every few minutes, state segments derived by the
// real engines, and a rule set of about 770 rules, written through the store's own inserts.
// Everything comes from one fixed seed, so every run measures (and shows) the same file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/Date.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"

namespace lanternmoss::generated {

using AppEvent = BucketEventRecord<FrontmostAppEventPayload>;
using BrowserEvent = BucketEventRecord<BrowserDomainEventPayload>;
using CameraEvent = BucketEventRecord<CameraEventPayload>;
using IdleEvent = BucketEventRecord<IdleEventPayload>;

// The locale the generated sessions' activities are resolved in (and every benchmark formats
// and collates in).
LocaleContext generatedLocale();

// The clock the generated stores stamp their rows with: the real one, as in the application.
const Clock& systemClock();

// One session's raw inputs, each stream in time order. Event ids are 0 until stored.
struct SimulatedSession {
  FocusSessionRecord session;
  std::vector<AppEvent> apps;
  std::vector<BrowserEvent> browsers;
  std::vector<CameraEvent> cameras;
  std::vector<IdleEvent> idles;

  std::size_t inputCount() const { return apps.size() + browsers.size() + cameras.size() + idles.size(); }
};

// What a simulated session looks like.
struct SessionShape {
  Date start = 0;
  double duration = 4 * 3600;
  FocusSessionMode mode = FocusSessionMode::screenFocus;
  bool phoneDetection = true;
};

// Makes session after session from one random stream.
class SessionSimulator {
 public:
  explicit SessionSimulator(std::uint64_t seed) : random_(seed) {}

  // A stopped session with its inputs; camera samples every 3 s unless the mode is camera-less.
  SimulatedSession simulate(const SessionShape& shape);
  // A fresh upper-case UUID text drawn from the stream.
  std::string uuid();

 private:
  double uniform(double low, double high);
  bool chance(double probability) { return uniform(0, 1) < probability; }

  std::mt19937_64 random_;
};

// The rule set of a long-time user: the store's default catalog plus user rules, about 770.
std::vector<RuleRecord> userRules(BucketStore& store, std::size_t total = 770);

// One input of a session: which stream, and its index in that stream.
struct InputRef {
  BucketID bucket = BucketID::rawCamera;
  std::size_t index = 0;
  Date timestamp = 0;
};

// All inputs of a session in time order (ties: application, browser, idle, camera), the order
// in which they reached the store.
std::vector<InputRef> inputsInTimeOrder(const SimulatedSession& session);

// How a replay passes the camera history and resolves the rules.
struct ReplayOptions {
  // Keep only the newest samples (the live road passes 30); without it the whole history is
  // passed oldest first, as a rebuild does.
  std::optional<std::size_t> historyLimit;
  // Resolve at every input, as the road does; otherwise only when the application or domain
  // changed (the same result, for building data sets quickly).
  bool resolveEveryInput = true;
};

// Replays a session's inputs through the engines the way a rebuild does: at every input, in
// time order, the latest events of each stream, the mode's overlays and rule resolution, the
// phone policy over the camera history and one evaluation; touching windows with the same
// state, reason and activity are joined.
std::vector<StateSegmentReplacement> replaySession(const SimulatedSession& session,
                                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale,
                                                   const ReplayOptions& options);

// Writes sessions, their events in time order and their segments, in one transaction, through
// the store's own inserts. Event ids of the sessions are filled in. Returns the number of
// segments written.
std::size_t storeSessions(BucketStore& store, std::vector<SimulatedSession>& sessions,
                          const std::vector<RuleRecord>& rules, const LocaleContext& locale);

// The span of the six-month data set: 2026-01-01 to 2026-07-01 (UTC).
inline constexpr Date kDataStart = 1767225600;
inline constexpr Date kDataEnd = 1782864000;

struct DatabaseFigures {
  std::size_t sessions = 0;
  std::size_t rawEvents = 0;
  std::size_t segments = 0;
  std::size_t rules = 0;
  double seconds = 0;  // how long the build took
};

// The six-month data set (about a million raw events and 30,000 segments) of the heavy user, in
// the store: the user's rules and the sessions from kDataStart to kDataEnd, its log folded
// back into the file as a long-lived one's is.
DatabaseFigures storeSixMonths(BucketStore& store);

// The month up to `end` of the same user in the camera-less mode (quick to build): sessions of
// 30 minutes to three hours one to ten hours apart, the last one ending 20 minutes before `end`,
// the first starting after `end` minus 30 days; stored with the user's rules as storeSessions
// stores them. Returns the number of sessions.
std::size_t storeRecentMonth(BucketStore& store, Date end, const LocaleContext& locale);

// A user's profile as a program at rest meets it: the first-open onboarding done, camera-less
// sessions remembered, the recent month up to an hour before `now`, none running.
void storeRestedProfile(BucketStore& store, Date now);

// A year of the same heavy user as the six-month file, in the store: 365 days up to the day
// before the day of `end` (UTC), two or three sessions on a working day (about 750 sessions,
// 2 million raw events and 63,000 segments, about 1.2 GB), with the user's rules; seeded as
// the six-month file is, and its log folded back into the file. Takes about a minute.
DatabaseFigures storeYearOfHistory(BucketStore& store, Date end, const LocaleContext& locale);

// A new database with the same rules and no sessions.
void makeEmptyDatabase(const std::filesystem::path& path);

}  // namespace lanternmoss::generated
