#include "coordinator/NotificationPermission.hpp"

namespace lanternmoss {

NotificationPermissionState notificationPermissionState(UserNotificationAuthorizationStatus status) {
  switch (status) {
    case UserNotificationAuthorizationStatus::notDetermined:
      return NotificationPermissionState::notDetermined;
    case UserNotificationAuthorizationStatus::denied:
      return NotificationPermissionState::denied;
    case UserNotificationAuthorizationStatus::authorized:
      return NotificationPermissionState::authorized;
    case UserNotificationAuthorizationStatus::provisional:
    case UserNotificationAuthorizationStatus::ephemeral:
      return NotificationPermissionState::provisional;
    case UserNotificationAuthorizationStatus::unavailable:
      return NotificationPermissionState::unsupported;
  }
  return NotificationPermissionState::unsupported;
}

std::string_view notificationPermissionTelemetryValue(NotificationPermissionState state) {
  switch (state) {
    case NotificationPermissionState::notDetermined:
      return "not_determined";
    case NotificationPermissionState::denied:
      return "denied";
    case NotificationPermissionState::authorized:
      return "granted";
    case NotificationPermissionState::provisional:
      return "provisional";
    case NotificationPermissionState::unsupported:
      return "unsupported";
  }
  return "unsupported";
}

}  // namespace lanternmoss
