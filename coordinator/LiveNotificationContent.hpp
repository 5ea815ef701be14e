#pragma once

// What a live notification says and whether it may go out yet: the kind of notice a decision
// calls for, the per-session cool-down, the body text, and the source (rule target) a
// distracting notice carries for its quick classification actions. Pure functions.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/RawValue.hpp"
#include "model/Records.hpp"
#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

// The raw value is the kind's part of a notification's key and its telemetry value.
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

// A session's notices are at least this far apart, unless one must not wait.
inline constexpr double kLiveNotificationCooldown = 90.0;

// The notice a decision calls for, if any. An automatic pause names its own kind first; then
// the state decides (distracting and away only for the reasons that name a cause).
std::optional<LiveNotificationKind> liveNotificationKind(const StateEngineDecision& decision);

// True while the session's last notice is less than the cool-down old. Never for another
// session's notice, without a last notice, or with `bypass`.
bool isWithinLiveNotificationCooldown(std::string_view sessionID, Date now, std::optional<Date> lastNotificationAt,
                                      const std::optional<std::string>& lastNotificationSessionID, bool bypass);

// The body of a notice of the kind; an automatic pause has its own for the phone and for
// the missing person.
std::string liveNotificationBody(LiveNotificationKind kind, const StateEngineDecision& decision);

// The app or site a distracting decision blames: a domain always (by its match value, else its
// label), an application only when a rule matched its bundle identifier.
std::optional<RuleTarget> liveNotificationSubtitle(const StateEngineDecision& decision);

}  // namespace lanternmoss
