#pragma once

// How the desktop's answer about notifications becomes the coordinator's permission state,
// and how that state is told to telemetry. Pure functions.

#include <string_view>

#include "model/Vocabularies.hpp"
#include "platform/UserNotificationCenter.hpp"

namespace lanternmoss {

// Ephemeral permission counts as provisional; an answer the coordinator does not know
// (no notification service at all) as unsupported.
NotificationPermissionState notificationPermissionState(UserNotificationAuthorizationStatus status);

// "not_determined", "denied", "granted", "provisional" or "unsupported".
std::string_view notificationPermissionTelemetryValue(NotificationPermissionState state);

}  // namespace lanternmoss
