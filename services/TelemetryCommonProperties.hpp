#pragma once

// The properties every telemetry event carries.

#include <functional>
#include <optional>
#include <string>

#include "model/Date.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/SystemInfo.hpp"
#include "services/TelemetryEvents.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

// What the caller knows at the moment of the event.
struct TelemetryCommonInputs {
  DistributionChannel distributionChannel = DistributionChannel::debug;
  TelemetryMode telemetryMode = TelemetryMode::disabled;
  std::string releaseTrack;
  std::optional<Date> firstLaunchDate;
  Date now = 0;
  // From the stored install attribution, when there is one.
  std::optional<std::string> acquisitionDecisionID;
  std::optional<std::string> acquisitionHint;
  std::optional<std::string> utmSource;
  std::optional<std::string> utmMedium;
  std::optional<std::string> utmCampaign;
  std::optional<std::string> utmContent;
  // hasArm64Machine and operatingSystemMajorVersion below.
  bool arm64Machine = false;
  int osMajorVersion = 0;

  bool operator==(const TelemetryCommonInputs&) const = default;
};

// The first moment of the calendar day that holds a date, in the user's calendar; none
// when the calendar cannot place it.
using StartOfDay = std::function<std::optional<Date>(Date)>;

// Whole calendar days from the install date's day to now's day; 0 when either day cannot
// be placed or the install lies ahead (a clock set back).
int daysSinceInstall(Date installDate, Date now, const StartOfDay& startOfDay);

struct AppVersionAndBuild {
  std::optional<std::string> version;
  std::optional<std::string> build;

  bool operator==(const AppVersionAndBuild&) const = default;
};

// "CFBundleShortVersionString" and "CFBundleVersion" of the information files: text only,
// trimmed, an empty text counting as absent.
AppVersionAndBuild appVersionAndBuild(const BundleInfo& bundle);

// "machine_arch": the ARM value for a 64-bit ARM machine ("hw.optional.arm64" reads 1),
// the x86 value for every other; a failed read counts as not ARM.
bool hasArm64Machine(const SystemInfo& system);
// "os_major_version": the leading number of the distribution's version ("12", "22.04"
// gives 22); 0 when there is none.
int operatingSystemMajorVersion(const SystemInfo& system);

// days_since_install, distribution_channel, machine_arch, os_major_version, release_track
// and telemetry_mode always; app_version, app_build and the six acquisition and UTM keys
// only when their source is present and non-empty.
TelemetryPropertyValues telemetryCommonProperties(const TelemetryCommonInputs& inputs, const StartOfDay& startOfDay,
                                                  const BundleInfo& bundle);

}  // namespace lanternmoss
