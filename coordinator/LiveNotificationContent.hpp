#pragma once

// What a live notification says and when it may be said: the kind a decision calls for, its
// title, body and source, its key, and the cool-down between two notices of one session.
// Pure functions, no state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/RawValue.hpp"
#include "model/Records.hpp"
#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

// The raw value is the kind's part of a notification key and its telemetry value.
enum class LiveNotificationKind { phoneVisible, attentionRequired, distracting, away };

template <>
struct RawValues<LiveNotificationKind> {
  static constexpr std::string_view typeName = "LiveNotificationKind";
  static constexpr std::array table{rawCase(LiveNotificationKind::phoneVisible, "phone_visible"),
                                    rawCase(LiveNotificationKind::attentionRequired, "attention_required"),
                                    rawCase(LiveNotificationKind::distracting, "distracting"),
                                    rawCase(LiveNotificationKind::away, "away")};
  static constexpr bool withoutJsonCoding = true;
};

// A second notice of a session waits this long after the session's last one.
inline constexpr double kLiveNotificationCooldown = 90.0;

// The kind of notice the decision calls for, by its state (and, for a digital distraction or
// absence, its reason); none when it calls for none.
std::optional<LiveNotificationKind> liveNotificationKind(const StateEngineDecision& decision);

// "Session auto-paused" for a decision that pauses, else the kind's own title.
std::string liveNotificationTitle(LiveNotificationKind kind, const StateEngineDecision& decision);

std::string liveNotificationBody(LiveNotificationKind kind);

// The app or site a distracting notice is about, when the user can classify it: a domain
// always (by its label when no rule matched it), an app only when a rule value matched.
std::optional<RuleTarget> liveNotificationSubtitle(const StateEngineDecision& decision);

// Whether a notice of the session must still wait: less than the cool-down since the last
// notice of that same session, unless bypassed.
bool isWithinLiveNotificationCooldown(const std::string& sessionID, Date now, std::optional<Date> lastNotificationAt,
                                      const std::optional<std::string>& lastNotificationSessionID, bool bypass);

// "<session id>:<kind>:<segment id>": the notice's identity, and its request's identifier.
std::string liveNotificationKey(const std::string& sessionID, LiveNotificationKind kind, std::int64_t segmentID);

}  // namespace lanternmoss
