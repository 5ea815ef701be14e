// Taking data out and wiping it: the three export files, the telemetry identity reset, and
// deleting every local row so that the application starts over as on its first launch.

#include <set>

#include "coordinator/SessionCoordinator.hpp"
#include "model/ExportTexts.hpp"
#include "platform/AtomicFile.hpp"
#include "services/TelemetryPreference.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kExportSurface = "settings";
constexpr std::string_view kIdentityResetBanner = "Reset the anonymous telemetry identity for this computer.";
constexpr std::string_view kDeletedBanner = "Deleted local Lanternmoss data and reset the app.";

}  // namespace

std::string SessionCoordinator::refreshExportText(ExportFileKind kind) {
  switch (kind) {
    case ExportFileKind::sessionsCSV:
      history.sessionCSVExportText.set(sessionSummaryCSV(history.recentSessions.get()));
      return history.sessionCSVExportText.get();
    case ExportFileKind::timelineCSV:
      history.segmentCSVExportText.set(stateTimelineCSV(interface.selectedSessionSegments.get()));
      return history.segmentCSVExportText.get();
    case ExportFileKind::archiveJSON:
      break;
  }
  // The store's archive re-printed for reading, written as the re-print would write it.
  std::string text;
  store_->writeArchive(archiveScope(), BucketStore::ArchiveLayout::readable,
                       [&text](std::string_view piece) { text += piece; });
  history.rawExportText.set(std::move(text));
  return history.rawExportText.get();
}

std::optional<std::string> SessionCoordinator::archiveScope() const {
  // The session shown in detail, else the current one, else the whole store.
  std::optional<std::string> scope = interface.selectedSessionID.get();
  if (const std::optional<FocusSessionRecord>& current = live.currentSession.get(); !scope && current)
    scope = current->id;
  return scope;
}

void SessionCoordinator::saveExportFile(ExportFileKind kind) {
  const ExportFileTexts texts = exportFileTexts(kind);
  succeedsOrShowsFailure([&] {
    // The archive of a long history runs to gigabytes: it is not kept as a text but written
    // to the file as its rows are read, once the file is chosen. The two tables' texts are
    // computed before the panel opens, so the kept text is fresh even when the user cancels.
    const bool archive = kind == ExportFileKind::archiveJSON;
    const std::string text = archive ? std::string() : refreshExportText(kind);
    // Without panels (a run with no window) the save counts as cancelled.
    if (!dependencies_.fileDialogs) return;
    const std::optional<std::filesystem::path> destination = dependencies_.fileDialogs->chooseFileToSave(
        std::string(texts.panelTitle), std::string(texts.suggestedFileName));
    if (!destination) return;
    removeLeftoverExports(destination->parent_path(), destination->filename().string());
    if (archive) {
      // Nothing reaches the chosen file unless the whole archive was written.
      AtomicFileWriter file(*destination);
      store_->writeArchive(archiveScope(), BucketStore::ArchiveLayout::readable,
                           [&file](std::string_view piece) { file.write(piece); });
      file.commit();
    } else {
      writeFileAtomically(*destination, text);
    }
    showConfirmation("Exported " + std::string(texts.bannerWord) + " to " + destination->filename().string() + ".");
    // Whichever screen asked, the save is counted as the settings screen's.
    trackExportUsed(texts.telemetryType, kExportSurface);
  });
}

void SessionCoordinator::removeLeftoverExports(const std::filesystem::path& folder, const std::string& chosenName) {
  std::set<std::string> names = {ruleSetExportFileName(FocusScoringMode::permissive),
                                 ruleSetExportFileName(FocusScoringMode::strict)};
  for (const ExportFileKind kind :
       {ExportFileKind::archiveJSON, ExportFileKind::sessionsCSV, ExportFileKind::timelineCSV})
    names.insert(std::string(exportFileTexts(kind).suggestedFileName));
  if (!chosenName.empty()) names.insert(chosenName);
  for (const std::string& name : names) removeLeftoverTemporaryFiles(folder, name);
}

void SessionCoordinator::resetAnalyticsIdentity() {
  PostHogTracking& postHog = *postHog_;
  postHog.setupIfNeeded();
  if (!postHog.didSetup()) return;
  postHog.resetIdentity();
  if (!postHog.isEnabled()) postHog.optOut();
}

void SessionCoordinator::resetTelemetryIdentity() {
  resetAnalyticsIdentity();
  showConfirmation(std::string(kIdentityResetBanner));
}

void SessionCoordinator::deleteAllLocalData() {
  // The browser-domain watcher, the bridge server, the sleep watcher and the timer keep running.
  frontmostAppWatcher_->stop();
  idleWatcher_->stop();
  cameraWatcher_->stop();
  resetAnalyticsIdentity();
  if (!succeedsOrShowsFailure([&] {
        store_->deleteAllData();
        forgetPeriodFigures();
        resolveTelemetryPreference(*store_, dependencies_.telemetryPolicy);
        // The consent now stored may be off while the clients still run on the user's earlier
        // "on": nothing may leave the machine against what the settings now say. (An earlier
        // "off" stays in force until the next launch reads the new default.)
        if (!loadTelemetryPreference(*store_, dependencies_.telemetryPolicy).enabled) {
          postHog_->setEnabled(false);
          postHog_->optOut();
          sentry_->setEnabled(false);
        }
      }))
    return;

  interface.selectedDestination.set(AppDestination::home);
  interface.selectedSessionID.set(std::nullopt);
  interface.showsSelectedSessionDetail.set(false);
  interface.showsSessionStartPrompt.set(false);
  interface.showsBrowserSetupOnboarding.set(false);
  interface.showsFirstOpenOnboarding.set(true);
  settings.browserOnboardingCompleted.set(false);
  showConfirmation(std::string(kDeletedBanner));
  live.violationCount.set(0);
  live.ignoreOnceUntil.set(std::nullopt);
  inputs.liveBrowserName.set(std::nullopt);
  inputs.liveBrowserDomain.set(std::nullopt);
  inputs.liveBrowserURLScheme.set(std::nullopt);
  inputs.liveBrowserPageTitle.set(std::nullopt);
  inputs.lastBrowserExtensionMessageAt.set(std::nullopt);
  resetLiveNotificationState(true);

  succeedsOrShowsFailure([&] {
    reloadFromStore();
    loadRememberedStartMode();
  });
}

}  // namespace lanternmoss
