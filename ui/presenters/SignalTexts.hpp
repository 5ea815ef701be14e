#pragma once

// The titles and detail sentences that explain each live signal (camera, browser,
// notifications, telemetry, attention, app activity) on the panel, the home, privacy and
// settings screens, and the live read-outs of the current session.

#include <optional>
#include <string>

namespace lanternmoss {

class SessionView;

// ---- camera
std::string cameraStatusTitle(const SessionView& session);
std::string cameraSignalQualityText(const SessionView& session);
std::string cameraDetailText(const SessionView& session);
// ---- browser
std::string browserStatusTitle(const SessionView& session);
std::string browserStatusDetail(const SessionView& session);
std::string browserChecksDetail(const SessionView& session);
// ---- notifications and telemetry
std::string notificationStatusTitle(const SessionView& session);
// The sentence under it, worded from the facts of the last refresh, not the live ones.
std::string notificationStatusDetail(const SessionView& session);
std::string telemetryStatusTitle(const SessionView& session);
std::string telemetryStatusDetail(const SessionView& session);
// ---- attention
std::string attentionStatusTitle(const SessionView& session);
std::string attentionChecksDetail(const SessionView& session);
std::string attentionSignalDetail(const SessionView& session);
std::string attentionBaselineText(const SessionView& session);
// ---- app activity
std::string activityTrackingStatusTitle(const SessionView& session);
std::string activityTrackingDetail(const SessionView& session);
std::string currentActivityLine(const SessionView& session);
// ---- the current session's configuration: its mode titles joined by " • "; none without any
std::optional<std::string> currentSessionModeTitles(const SessionView& session);

}  // namespace lanternmoss
