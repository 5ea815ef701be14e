#pragma once

// The app or site the one-click classification buttons would classify: what is in front now,
// or else what the last state segment was about. Pure functions.

#include <optional>
#include <string>

#include "model/DerivedStatePayload.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"

namespace lanternmoss {

// From the live inputs: the domain of a supported browser in front (none before its first
// page), never this application itself, else the application in front.
std::optional<RuleTarget> liveClassificationTarget(const std::optional<std::string>& frontmostAppBundleID,
                                                   const std::optional<std::string>& frontmostAppName,
                                                   const std::optional<std::string>& browserDomain);

// While our own window is in front: the application that was in front before it, when the
// session watched it come and go; none while another application (or none) is in front.
std::optional<FrontmostAppEventPayload> applicationBeforeOwnWindow(
    const std::optional<std::string>& frontmostAppBundleID, const std::optional<FrontmostAppEventPayload>& lastOther);

// From a segment's payload: the source its distracting reason names, or else the snapshot
// whose label is the payload's source label (compared for the reader's locale, case
// ignored), or else the only one there is.
std::optional<RuleTarget> payloadClassificationTarget(const DerivedStatePayload& payload, const LocaleContext& locale);

}  // namespace lanternmoss
