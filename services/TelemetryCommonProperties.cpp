#include "services/TelemetryCommonProperties.hpp"

#include <cmath>
#include <limits>

#include "model/MachineProbe.hpp"
#include "services/TelemetryKeys.hpp"

namespace lanternmoss {

int daysSinceInstall(Date installDate, Date now, const StartOfDay& startOfDay) {
  const std::optional<Date> installDay = startOfDay(installDate);
  const std::optional<Date> today = startOfDay(now);
  if (!installDay || !today || *today <= *installDay) return 0;
  // Day starts lie whole days apart but for daylight-saving shifts of an hour or two.
  const double days = std::round((*today - *installDay) / 86400.0);
  return days > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(days);
}

AppVersionAndBuild appVersionAndBuild(const BundleInfo& bundle) {
  const Environment none;
  return {telemetryKeyValue("CFBundleShortVersionString", none, bundle),
          telemetryKeyValue("CFBundleVersion", none, bundle)};
}

bool hasArm64Machine(const SystemInfo& system) { return system.sysctlInt32(kArm64SystemValue) == 1; }

int operatingSystemMajorVersion(const SystemInfo& system) {
  const std::optional<std::string> version = system.sysctlString(kOSProductVersionSystemValue);
  if (!version) return 0;
  long long major = 0;
  for (const char c : *version) {
    if (c < '0' || c > '9') break;
    major = std::min<long long>(major * 10 + (c - '0'), std::numeric_limits<int>::max());
  }
  return static_cast<int>(major);
}

TelemetryPropertyValues telemetryCommonProperties(const TelemetryCommonInputs& inputs, const StartOfDay& startOfDay,
                                                  const BundleInfo& bundle) {
  using Key = TelemetryPropertyKey;
  TelemetryPropertyValues properties;
  properties[Key::daysSinceInstall] =
      daysSinceInstall(inputs.firstLaunchDate.value_or(inputs.now), inputs.now, startOfDay);
  properties[Key::distributionChannel] = std::string(rawValue(inputs.distributionChannel));
  properties[Key::machineArch] = inputs.arm64Machine ? "apple_silicon" : "intel";
  properties[Key::osMajorVersion] = inputs.osMajorVersion;
  properties[Key::releaseTrack] = inputs.releaseTrack;
  properties[Key::telemetryMode] = std::string(rawValue(inputs.telemetryMode));

  const auto putPresent = [&](Key key, const std::optional<std::string>& text) {
    if (text && !text->empty()) properties[key] = *text;
  };
  const AppVersionAndBuild application = appVersionAndBuild(bundle);
  putPresent(Key::appVersion, application.version);
  putPresent(Key::appBuild, application.build);
  putPresent(Key::acquisitionDecisionID, inputs.acquisitionDecisionID);
  putPresent(Key::acquisitionHint, inputs.acquisitionHint);
  putPresent(Key::utmSource, inputs.utmSource);
  putPresent(Key::utmMedium, inputs.utmMedium);
  putPresent(Key::utmCampaign, inputs.utmCampaign);
  putPresent(Key::utmContent, inputs.utmContent);
  return properties;
}

}  // namespace lanternmoss
