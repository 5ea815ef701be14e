// The coordinator's side of three remote services: the copy bundle refreshed once per launch,
// the exposures of the experiment sheets on screen, and the install attribution kept in the
// settings table.

#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/AppSettingKeys.hpp"

namespace lanternmoss {

void SessionCoordinator::saveInstallAttribution(const InstallAttributionRecord& record) {
  installAttribution_ = record;
  BucketStore& store = *store_;
  store.setSetting(AppSettingKey::installAttributionDistributionChannel, rawValue(record.distributionChannel));
  store.setSetting(AppSettingKey::installAttributionAcquisitionHint, record.acquisitionHint);
  store.setSetting(AppSettingKey::installAttributionDecisionID, record.decisionID);
  // An absent field deletes its row, so that nothing of an older link survives.
  store.setInstallAttributionUTMSource(record.utmSource);
  store.setInstallAttributionUTMMedium(record.utmMedium);
  store.setInstallAttributionUTMCampaign(record.utmCampaign);
  store.setInstallAttributionUTMContent(record.utmContent);
  store.setDateSetting(AppSettingKey::installAttributionReceivedAt, live.now.get());
  store.setDateSetting(AppSettingKey::installAttributionIssuedAt, record.issuedAt);
  store.setDateSetting(AppSettingKey::installAttributionExpiresAt, record.expiresAt);
}

void SessionCoordinator::savePendingInstallAttributionLinks() {
  // Links of another kind are passed over here; the shell opens them once the coordinator exists.
  for (const std::string& url : dependencies_.launchContext.pendingExternalURLs) {
    try {
      const std::optional<InstallAttributionRecord> record =
          verifyInstallAttributionLink(url, live.now.get(), *dependencies_.bundle, dependencies_.environment);
      if (record) saveInstallAttribution(*record);
    } catch (const std::exception& error) {
      // The first failure ends the walk: later links are not looked at.
      reportError(error);
      return;
    }
  }
}

bool SessionCoordinator::handleInstallAttributionURL(const std::string& url) {
  const std::optional<InstallAttributionRecord> record =
      verifyInstallAttributionLink(url, live.now.get(), *dependencies_.bundle, dependencies_.environment);
  if (!record) return false;
  saveInstallAttribution(*record);
  return true;
}

void SessionCoordinator::handleOpenedInstallAttributionURL(const std::string& url) {
  std::optional<Date> firstLaunchAt;
  try {
    if (!handleInstallAttributionURL(url)) return;
    firstLaunchAt = store_->dateSetting(AppSettingKey::firstLaunchAt);
  } catch (const std::exception& error) {
    reportError(error);
    return;
  }
  telemetry_->capture(TelemetryEventName::appOpened,
                      {{TelemetryPropertyKey::launchContext, std::string("external_url")}}, firstLaunchAt);
  refreshVisibleExperimentExposures();
}

void SessionCoordinator::refreshVisibleExperimentExposures() {
  // Forced: an exposure already reported in this process goes out again, now carrying the
  // new acquisition properties or the new consent.
  if (interface.showsBrowserSetupOnboarding.get())
    experimentService_->resolveAssignment(ExperimentKey::browserSetupCopyV1, interface.browserSetupSurfaceID, true);
  if (interface.showsSessionStartPrompt.get())
    experimentService_->resolveAssignment(ExperimentKey::sessionStartCopyV1,
                                          experimentDefinition(ExperimentKey::sessionStartCopyV1).defaultSurfaceID,
                                          true);
}

void SessionCoordinator::bumpExperimentCopyRefreshToken() {
  interface.experimentCopyRefreshToken.set(interface.experimentCopyRefreshToken.get() + 1);
}

void SessionCoordinator::startAppCopyBundleRefreshTask() {
  mainLoop_.post([weak = weak_from_this()] {
    if (const auto coordinator = weak.lock()) coordinator->refreshAppCopyBundle();
  });
}

void SessionCoordinator::refreshAppCopyBundle() {
  if (!dependencies_.telemetryPolicy.experimentsEnabled) return;
  // The download and its checks run on the fetcher's own queue; the answer comes back here.
  appCopyBundleFetcher_->fetchLatestBundle([weak = weak_from_this()](ServiceResult<std::optional<std::string>> result) {
    const auto coordinator = weak.lock();
    if (!coordinator) return;
    if (!result.ok()) {
      try {
        std::rethrow_exception(result.error());
      } catch (const std::exception& error) {
        coordinator->reportError(error);
      }
      return;
    }
    // No download address is configured.
    if (!result.value()) return;
    AppCopyBundleStore& store = *coordinator->appCopyBundleStore_;
    // Compared with what the main loop held until now, not with what it held when this
    // fetch was asked for: a later fetch may already have saved the new bundle, and its
    // answer must not raise the token a second time for it.
    const std::optional<std::string> known = store.activeBundleVersion();
    store.reload();
    if (store.activeBundleVersion() != known) coordinator->bumpExperimentCopyRefreshToken();
  });
}

}  // namespace lanternmoss
