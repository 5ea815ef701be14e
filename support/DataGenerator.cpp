#include "support/DataGenerator.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <string_view>

#include "engine/PhonePolicyEngine.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"
#include "model/AppSettingKeys.hpp"
#include "model/SegmentTimelineChange.hpp"
#include "storage/SessionRow.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss::generated {

namespace {

constexpr std::uint64_t kSeed = 20260101;
constexpr double kCameraInterval = 3;  // the standard sampling interval
constexpr double kIdleInterval = 15;

struct AppProfile {
  std::string_view bundleID;
  std::string_view name;
  int weight;
  bool browser;
  std::array<std::string_view, 3> titles;
};

// A working day's mix: editors and terminals, browsers, chat, mail, music, the odd game.
constexpr std::array kApps{
    AppProfile{"com.microsoft.VSCode",
               "Visual Studio Code",
               18,
               false,
               {"main.cpp - lanternmoss", "README.md - notes", "Schema.cpp - lanternmoss"}},
    AppProfile{"com.google.Chrome", "Google Chrome", 20, true, {"", "", ""}},
    AppProfile{"com.apple.Safari", "Safari", 8, true, {"", "", ""}},
    AppProfile{"com.apple.Terminal", "Terminal", 9, false, {"bash - 120x40", "ssh build", "make test"}},
    AppProfile{"com.tinyspeck.slackmacgap", "Slack", 7, false, {"general - Team", "random - Team", "Threads"}},
    AppProfile{"com.apple.mail", "Mail", 4, false, {"Inbox", "Drafts", "Re: weekly plan"}},
    AppProfile{"notion.id", "Notion", 5, false, {"Reading list", "Lecture notes", "Roadmap"}},
    AppProfile{"com.spotify.client", "Spotify", 3, false, {"Focus Flow", "Deep Work", "Lo-fi beats"}},
    AppProfile{"com.apple.Preview", "Preview", 4, false, {"paper.pdf", "slides.pdf", "invoice.pdf"}},
    AppProfile{"com.adobe.Reader", "Adobe Acrobat Reader", 3, false, {"thesis.pdf", "chapter3.pdf", "exam.pdf"}},
    AppProfile{"com.hnc.Discord", "Discord", 3, false, {"#general", "#homework", "Friends"}},
    AppProfile{"com.valvesoftware.steam", "Steam", 1, false, {"Library", "Store", "Friends"}},
    AppProfile{"com.figma.Desktop", "Figma", 3, false, {"Dashboard mock", "Icons", "Onboarding"}},
    AppProfile{"com.velmora.Lanternmoss", "Lanternmoss", 1, false, {"Lanternmoss", "Lanternmoss", "Lanternmoss"}},
    AppProfile{"org.zotero.zotero", "Zotero", 2, false, {"My Library", "Thesis", "To read"}},
    AppProfile{"com.apple.finder", "Finder", 3, false, {"Downloads", "Documents", "Desktop"}},
};

struct DomainProfile {
  std::string_view domain;
  int weight;
  std::string_view title;
};

constexpr std::array kDomains{
    DomainProfile{"github.com", 14, "Pull requests"},
    DomainProfile{"stackoverflow.com", 8, "Questions"},
    DomainProfile{"docs.google.com", 8, "Untitled document"},
    DomainProfile{"developer.mozilla.org", 5, "MDN Web Docs"},
    DomainProfile{"en.wikipedia.org", 6, "Wikipedia"},
    DomainProfile{"mail.google.com", 5, "Inbox"},
    DomainProfile{"youtube.com", 6, "YouTube"},
    DomainProfile{"www.reddit.com", 4, "reddit"},
    DomainProfile{"news.ycombinator.com", 3, "Hacker News"},
    DomainProfile{"x.com", 3, "Home"},
    DomainProfile{"web.whatsapp.com", 2, "WhatsApp"},
    DomainProfile{"whatsapp.com", 1, "WhatsApp"},
    DomainProfile{"scholar.google.com", 4, "Google Scholar"},
    DomainProfile{"arxiv.org", 3, "arXiv"},
    DomainProfile{"chatgpt.com", 4, "ChatGPT"},
    DomainProfile{"www.netflix.com", 1, "Netflix"},
    DomainProfile{"www.amazon.com", 2, "Amazon"},
    DomainProfile{"cppreference.com", 4, "cppreference"},
    DomainProfile{"calendar.google.com", 2, "Calendar"},
    DomainProfile{"www.notion.so", 2, "Notion"},
};

template <class Profiles>
const auto& weightedPick(const Profiles& profiles, std::mt19937_64& random) {
  int total = 0;
  for (const auto& profile : profiles) total += profile.weight;
  int pick = static_cast<int>(random() % static_cast<std::uint64_t>(total));
  for (const auto& profile : profiles) {
    if (pick < profile.weight) return profile;
    pick -= profile.weight;
  }
  return profiles.front();
}

std::string browserName(std::string_view bundleID) { return bundleID == "com.apple.Safari" ? "Safari" : "Chrome"; }

}  // namespace

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

LocaleContext generatedLocale() { return LocaleContext::make("en_US", "Europe/Berlin"); }

// ---- sessions ----------------------------------------------------------------------------

double SessionSimulator::uniform(double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random_);
}

std::string SessionSimulator::uuid() {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
    text += digits[random_() % 16];
  }
  return text;
}

SimulatedSession SessionSimulator::simulate(const SessionShape& shape) {
  SimulatedSession result;
  FocusSessionRecord& session = result.session;
  const Date end = shape.start + shape.duration;
  session.id = uuid();
  session.startedAt = shape.start;
  session.endedAt = end;
  session.status = SessionStatus::stopped;
  session.sessionOrigin = chance(0.1) ? SessionOrigin::autoLogin : SessionOrigin::manual;
  session.goalText = chance(0.5) ? std::string("Study") : std::string("Ship the weekly report");
  session.samplingMode = SamplingMode::standard;
  session.createdAt = shape.start;
  session.updatedAt = end;
  session.sessionMode = shape.mode;
  session.cameraTrackingEnabled = shape.mode != FocusSessionMode::cameraLess;
  session.requiresAttentionForFocus =
      session.cameraTrackingEnabled && (shape.mode == FocusSessionMode::strictAccountability || chance(0.2));
  session.phoneDetectionEnabled = session.cameraTrackingEnabled && shape.phoneDetection;
  session.scoringMode = chance(0.7) ? FocusScoringMode::strict : FocusScoringMode::permissive;

  // Activity: an application every few minutes; in a browser, a new page every minute or two.
  // Now and then the user steps away for a few minutes.
  struct Away {
    Date start, end;
  };
  std::vector<Away> aways;
  for (Date t = shape.start + uniform(5, 15); t < end;) {
    const AppProfile& app = weightedPick(kApps, random_);
    const double stay = uniform(60, 330);
    const Date stop = std::min(end, t + stay);
    FrontmostAppEventPayload appPayload;
    appPayload.bundleID = std::string(app.bundleID);
    appPayload.appName = std::string(app.name);
    appPayload.processID = static_cast<std::int32_t>(400 + random_() % 60000);
    if (!app.browser) appPayload.windowTitle = std::string(app.titles[random_() % app.titles.size()]);
    result.apps.push_back(AppEvent{0, BucketID::rawFrontmostApp, session.id, t, appPayload});
    if (app.browser) {
      for (Date page = t + 0.4; page < stop; page += uniform(60, 240)) {
        const DomainProfile& domain = weightedPick(kDomains, random_);
        BrowserDomainEventPayload browserPayload;
        browserPayload.browser = browserName(app.bundleID);
        browserPayload.domain = std::string(domain.domain);
        browserPayload.urlScheme = "https";
        browserPayload.pageTitle = std::string(domain.title);
        result.browsers.push_back(BrowserEvent{0, BucketID::rawBrowserDomain, session.id, page, browserPayload});
      }
    }
    if (chance(0.05)) aways.push_back({stop, std::min(end, stop + uniform(120, 600))});
    t = aways.empty() || aways.back().start != stop ? stop : aways.back().end;
  }
  const auto awayAt = [&](Date t) {
    return std::any_of(aways.begin(), aways.end(), [t](const Away& away) { return t >= away.start && t < away.end; });
  };

  for (Date t = shape.start + kIdleInterval; t < end; t += kIdleInterval) {
    IdleEventPayload idle;
    idle.afk = awayAt(t) && awayAt(t - 60);
    idle.idleSeconds =
        idle.afk ? 60 + static_cast<std::int64_t>(uniform(0, 500)) : static_cast<std::int64_t>(uniform(0, 30));
    result.idles.push_back(IdleEvent{0, BucketID::rawIdle, session.id, t, idle});
  }

  if (session.cameraTrackingEnabled) {
    // The camera sees episodes rather than independent frames: a glance down at notes, a phone
    // picked up, a moment of low confidence.
    int lookingDown = 0;
    int phone = 0;
    const bool calibrated = shape.mode == FocusSessionMode::strictAccountability;
    for (Date t = shape.start + 1; t < end; t += kCameraInterval) {
      CameraEventPayload camera;
      camera.samplingMode = SamplingMode::standard;
      const bool away = awayAt(t);
      if (lookingDown == 0 && chance(0.004)) lookingDown = 3 + static_cast<int>(random_() % 15);
      if (phone == 0 && session.phoneDetectionEnabled && chance(0.0015)) phone = 2 + static_cast<int>(random_() % 25);
      camera.person = !away;
      camera.personConf = away ? uniform(0.05, 0.3) : uniform(0.82, 0.99);
      camera.health = chance(0.01) ? CameraHealth::confidenceLow : CameraHealth::ok;
      camera.phone = camera.person && phone > 0;
      camera.phoneConf = camera.phone ? uniform(0.6, 0.95) : uniform(0, 0.1);
      if (camera.person) {
        camera.headPose = lookingDown > 0 ? HeadPose::down : HeadPose::forward;
        camera.headPoseConf = uniform(0.7, 0.98);
        camera.displayAttention = lookingDown > 0 ? DisplayAttention::down : DisplayAttention::onDisplay;
        camera.displayAttentionConf = uniform(0.7, 0.98);
        camera.attentionMode = calibrated ? AttentionMode::calibrated : AttentionMode::uncalibrated;
        if (shape.mode == FocusSessionMode::mixedStudy && lookingDown > 0) {
          camera.studyMaterialVisible = true;
          camera.studyMaterialConfidence = uniform(0.5, 0.9);
          camera.studyMaterialKind = StudyMaterialKind::notes;
        }
      }
      if (lookingDown > 0) --lookingDown;
      if (phone > 0) --phone;
      result.cameras.push_back(CameraEvent{0, BucketID::rawCamera, session.id, t, camera});
    }
  }
  return result;
}

std::vector<InputRef> inputsInTimeOrder(const SimulatedSession& session) {
  std::vector<InputRef> inputs;
  inputs.reserve(session.inputCount());
  for (std::size_t i = 0; i < session.apps.size(); ++i)
    inputs.push_back({BucketID::rawFrontmostApp, i, session.apps[i].timestamp});
  for (std::size_t i = 0; i < session.browsers.size(); ++i)
    inputs.push_back({BucketID::rawBrowserDomain, i, session.browsers[i].timestamp});
  for (std::size_t i = 0; i < session.idles.size(); ++i)
    inputs.push_back({BucketID::rawIdle, i, session.idles[i].timestamp});
  for (std::size_t i = 0; i < session.cameras.size(); ++i)
    inputs.push_back({BucketID::rawCamera, i, session.cameras[i].timestamp});
  const auto rank = [](BucketID bucket) {
    switch (bucket) {
      case BucketID::rawFrontmostApp:
        return 0;
      case BucketID::rawBrowserDomain:
        return 1;
      case BucketID::rawIdle:
        return 2;
      default:
        return 3;
    }
  };
  std::stable_sort(inputs.begin(), inputs.end(), [&](const InputRef& a, const InputRef& b) {
    return a.timestamp != b.timestamp ? a.timestamp < b.timestamp : rank(a.bucket) < rank(b.bucket);
  });
  return inputs;
}

// ---- rules -------------------------------------------------------------------------------

std::vector<RuleRecord> userRules(BucketStore& store, std::size_t total) {
  std::vector<RuleRecord> rules = store.allRules();
  // A long-time user's own additions: domains and applications of their own world.
  SessionSimulator ids(kSeed + 1);
  for (std::size_t i = 0; rules.size() < total; ++i) {
    RuleRecord rule;
    rule.id = ids.uuid();
    switch (i % 3) {
      case 0:
        rule.kind = RuleKind::domain;
        rule.matchType = RuleMatchType::suffix;
        rule.matchValue = "site" + std::to_string(i) + ".example.org";
        break;
      case 1:
        rule.kind = RuleKind::bundleID;
        rule.matchType = RuleMatchType::exact;
        rule.matchValue = "org.example.tool" + std::to_string(i);
        break;
      default:
        rule.kind = RuleKind::appFamily;
        rule.matchType = RuleMatchType::suffix;
        rule.matchValue = "Example Studio " + std::to_string(i);
        break;
    }
    rule.classification = static_cast<RuleClassification>(i % 3);
    rules.push_back(rule);
  }
  // The real ones, classified the way this user sees them.
  const auto user = [&](RuleKind kind, RuleMatchType type, std::string value, RuleClassification classification) {
    rules.push_back(RuleRecord{ids.uuid(), kind, type, std::move(value), classification, true});
  };
  user(RuleKind::domain, RuleMatchType::suffix, "github.com", RuleClassification::productive);
  user(RuleKind::domain, RuleMatchType::suffix, "cppreference.com", RuleClassification::productive);
  user(RuleKind::bundleID, RuleMatchType::exact, "com.microsoft.VSCode", RuleClassification::productive);
  user(RuleKind::bundleID, RuleMatchType::exact, "com.apple.Terminal", RuleClassification::productive);
  return rules;
}

// ---- replay ------------------------------------------------------------------------------

std::vector<StateSegmentReplacement> replaySession(const SimulatedSession& simulated,
                                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale,
                                                   const ReplayOptions& options) {
  const FocusSessionRecord& record = simulated.session;
  FocusSessionRecord session = record;
  session.status = SessionStatus::running;
  session.lastPauseReason.reset();
  const RuleIndex overlaid(applySessionModeOverlays(rules, session.sessionMode));
  const PhonePolicyEngine phonePolicy;
  const std::vector<InputRef> inputs = inputsInTimeOrder(simulated);
  const Date sessionEnd = record.endedAt.value_or(record.updatedAt);

  StateEngineInput input;
  input.session = session;
  input.scoringMode = session.scoringMode;
  std::vector<CameraEvent> history;  // oldest first, or newest first when limited
  const AppEvent* app = nullptr;
  const BrowserEvent* browser = nullptr;
  bool resolved = false;
  std::vector<StateSegmentReplacement> timeline;

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const InputRef& ref = inputs[i];
    const Date now = ref.timestamp;
    switch (ref.bucket) {
      case BucketID::rawFrontmostApp:
        app = &simulated.apps[ref.index];
        input.frontmostApp = *app;
        resolved = false;
        break;
      case BucketID::rawBrowserDomain:
        browser = &simulated.browsers[ref.index];
        input.browserDomain = *browser;
        resolved = false;
        break;
      case BucketID::rawIdle:
        input.idle = simulated.idles[ref.index];
        break;
      default: {
        const CameraEvent& camera = simulated.cameras[ref.index];
        if (options.historyLimit) {
          history.insert(history.begin(), camera);
          if (history.size() > *options.historyLimit) history.pop_back();
        } else {
          history.push_back(camera);
        }
        if (session.cameraTrackingEnabled) input.camera = camera;
        break;
      }
    }
    if (options.resolveEveryInput || !resolved) {
      input.activityResolution =
          resolveActivity(app ? std::optional(app->payload) : std::nullopt,
                          browser ? std::optional(browser->payload) : std::nullopt, overlaid, locale);
      resolved = true;
    }
    input.now = now;
    input.phonePolicy =
        session.phoneDetectionEnabled ? phonePolicy.evaluate(now, history) : PhonePolicySnapshot::initial();
    // The input holds the history for the one call only; it is lent, not copied.
    if (session.cameraTrackingEnabled) input.cameraHistory.swap(history);
    const std::optional<StateEngineDecision> decision = StateEngine::evaluate(input);
    if (session.cameraTrackingEnabled) input.cameraHistory.swap(history);
    if (!decision) continue;
    input.violationCount = decision->nextViolationCount;

    const Date windowEnd = i + 1 < inputs.size() ? inputs[i + 1].timestamp : std::max(now, sessionEnd);
    if (!timeline.empty()) {
      StateSegmentReplacement& last = timeline.back();
      if (std::abs(now - last.endedAt) < 0.001 &&
          sameSegmentActivity({last.state, last.reason, last.payload},
                              {decision->state, decision->reason, decision->payload})) {
        last.endedAt = windowEnd;
        continue;
      }
    }
    timeline.push_back(StateSegmentReplacement{decision->state, now, windowEnd, decision->reason, decision->payload});
  }
  return timeline;
}

// ---- databases ---------------------------------------------------------------------------

std::size_t storeSessions(BucketStore& store, std::vector<SimulatedSession>& sessions,
                          const std::vector<RuleRecord>& rules, const LocaleContext& locale) {
  Transaction transaction(store.database());
  std::size_t segmentCount = 0;

  for (SimulatedSession& simulated : sessions) {
    const FocusSessionRecord& s = simulated.session;
    insertSessionRow(store.database(), s);
    store.appendEvent(BucketID::rawSession, s.id, s.startedAt, sessionStartPayload(s, "manual"));
    const auto append = [&](auto& event) {
      event.id = store.appendEvent(event.bucketID, s.id, event.timestamp, event.payload).id;
    };
    for (const InputRef& ref : inputsInTimeOrder(simulated)) {
      switch (ref.bucket) {
        case BucketID::rawFrontmostApp:
          append(simulated.apps[ref.index]);
          break;
        case BucketID::rawBrowserDomain:
          append(simulated.browsers[ref.index]);
          break;
        case BucketID::rawIdle:
          append(simulated.idles[ref.index]);
          break;
        default:
          append(simulated.cameras[ref.index]);
          break;
      }
    }
    SessionEventPayload stop;
    stop.event = SessionLifecycleEvent::stop;
    stop.reason = "manual";
    stop.samplingMode = s.samplingMode;
    store.appendEvent(BucketID::rawSession, s.id, *s.endedAt, stop);

    // The segments the live road would have left: a replay with the live camera window.
    ReplayOptions options;
    options.historyLimit = 30;
    options.resolveEveryInput = false;
    segmentCount += store.replaceStateSegments(s.id, replaySession(simulated, rules, locale, options)).size();
  }
  transaction.commit();
  return segmentCount;
}

namespace {

void storeRules(BucketStore& store, const std::vector<RuleRecord>& rules) {
  Transaction transaction(store.database());
  for (const RuleRecord& rule : rules) store.upsertRule(rule);
  transaction.commit();
}

// A heavy user's days from `first` up to `end` (both midnights, UTC): two or three sessions on
// a working day, fewer at weekends, twenty-five minutes to four hours each, in every focus mode.
std::vector<SimulatedSession> heavyUserSessions(SessionSimulator& simulator, Date first, Date end) {
  std::mt19937_64 random(kSeed + 2);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  constexpr std::array modes{FocusSessionMode::screenFocus, FocusSessionMode::screenFocus,
                             FocusSessionMode::screenFocus, FocusSessionMode::mixedStudy,
                             FocusSessionMode::mixedStudy,  FocusSessionMode::strictAccountability,
                             FocusSessionMode::cameraLess,  FocusSessionMode::cameraLess};
  std::vector<SimulatedSession> sessions;
  for (Date day = first; day < end; day += 86400) {
    const int weekday = static_cast<int>(std::floor(day / 86400)) % 7;  // 0: Thursday, as 1970-01-01 was
    const bool weekend = weekday == 2 || weekday == 3;
    const int count = weekend ? static_cast<int>(random() % 3) : 2 + static_cast<int>(random() % 2);
    Date t = day + 7 * 3600 + uniform(0, 2 * 3600);
    for (int i = 0; i < count; ++i) {
      SessionShape shape;
      shape.start = t;
      shape.duration = uniform(30 * 60, 4.5 * 3600);
      shape.mode = modes[random() % modes.size()];
      shape.phoneDetection = random() % 3 != 0;
      sessions.push_back(simulator.simulate(shape));
      t += shape.duration + uniform(20 * 60, 90 * 60);
    }
  }
  return sessions;
}

std::int64_t countRows(Database& database, const std::string& table) {
  return readInteger(database.query("SELECT COUNT(*) AS count FROM " + table + ";").front(), "count");
}

// Leaves a file as a long-lived one is (the write-ahead log folded back into the database, the
// seeding's large cache given back) and counts what it holds.
DatabaseFigures settledFigures(Database& database, std::chrono::steady_clock::time_point started) {
  database.query("PRAGMA wal_checkpoint(TRUNCATE);");
  database.query("PRAGMA cache_size = -2000;");
  DatabaseFigures figures;
  figures.sessions = static_cast<std::size_t>(countRows(database, "focus_sessions"));
  figures.rawEvents = static_cast<std::size_t>(countRows(database, "bucket_events"));
  figures.segments = static_cast<std::size_t>(countRows(database, "state_segments"));
  figures.rules = static_cast<std::size_t>(countRows(database, "rules"));
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return figures;
}

// The user's rules and a heavy user's sessions from `from` to `to`, in a large file.
DatabaseFigures storeHeavyUse(BucketStore& store, Date from, Date to, const LocaleContext& locale) {
  const auto started = std::chrono::steady_clock::now();
  Database& database = store.database();
  // Only for seeding, on this connection: the indexes of a big file are built in memory.
  database.query("PRAGMA cache_size = -262144;");
  const std::vector<RuleRecord> rules = userRules(store);
  storeRules(store, rules);
  SessionSimulator simulator(kSeed);
  std::vector<SimulatedSession> sessions = heavyUserSessions(simulator, from, to);
  storeSessions(store, sessions, rules, locale);
  return settledFigures(database, started);
}

}  // namespace

std::size_t storeRecentMonth(BucketStore& store, Date end, const LocaleContext& locale) {
  std::mt19937_64 random(kSeed + 3);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const std::vector<RuleRecord> rules = userRules(store);
  storeRules(store, rules);
  SessionSimulator simulator(kSeed + 4);
  std::vector<SimulatedSession> sessions;
  Date sessionEnd = end - 20 * 60;
  while (true) {
    SessionShape shape;
    shape.duration = uniform(30 * 60, 3 * 3600);
    shape.start = sessionEnd - shape.duration;
    if (shape.start < end - 30 * 86400) break;
    shape.mode = FocusSessionMode::cameraLess;
    shape.phoneDetection = false;
    sessions.push_back(simulator.simulate(shape));
    sessionEnd = shape.start - uniform(3600, 10 * 3600);
  }
  // Oldest first, as they were recorded.
  std::reverse(sessions.begin(), sessions.end());
  storeSessions(store, sessions, rules, locale);
  return sessions.size();
}

DatabaseFigures storeYearOfHistory(BucketStore& store, Date end, const LocaleContext& locale) {
  const Date last = std::floor(end / 86400) * 86400 - 86400;  // the day before the day of `end`
  return storeHeavyUse(store, last - 365 * 86400.0, last, locale);
}

void makeEmptyDatabase(const std::filesystem::path& path) {
  BucketStore store(path.string(), systemClock());
  storeRules(store, userRules(store));
}

DatabaseFigures storeSixMonths(BucketStore& store) {
  return storeHeavyUse(store, kDataStart, kDataEnd, generatedLocale());
}

void storeRestedProfile(BucketStore& store, Date now) {
  store.setSetting(std::string(AppSettingKey::firstOpenOnboardingCompletedVersion),
                   std::string(AppSettingKey::currentFirstOpenOnboardingVersion));
  store.setSetting(std::string(AppSettingKey::rememberedSessionStartMode), "camera_less");
  storeRecentMonth(store, now - 3600, generatedLocale());
}

}  // namespace lanternmoss::generated
