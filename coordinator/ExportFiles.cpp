#include "coordinator/ExportFiles.hpp"

#include <set>

#include "coordinator/SessionCoordinator.hpp"
#include "model/ExportTexts.hpp"
#include "platform/AtomicFile.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kExportSurface = "settings";

}  // namespace

std::string ExportFiles::refreshExportText(ExportFileKind kind) {
  SessionCoordinator& c = coordinator_;
  switch (kind) {
    case ExportFileKind::sessionsCSV:
      c.history.sessionCSVExportText.set(sessionSummaryCSV(c.history.recentSessions.get()));
      return c.history.sessionCSVExportText.get();
    case ExportFileKind::timelineCSV:
      c.history.segmentCSVExportText.set(stateTimelineCSV(c.interface.selectedSessionSegments.get()));
      return c.history.segmentCSVExportText.get();
    case ExportFileKind::archiveJSON:
      break;
  }
  // The store's archive re-printed for reading, written as the re-print would write it.
  std::string text;
  c.store().writeArchive(archiveScope(), BucketStore::ArchiveLayout::readable,
                         [&text](std::string_view piece) { text += piece; });
  c.history.rawExportText.set(std::move(text));
  return c.history.rawExportText.get();
}

std::optional<std::string> ExportFiles::archiveScope() const {
  const SessionCoordinator& c = coordinator_;
  // The session shown in detail, else the current one, else the whole store.
  std::optional<std::string> scope = c.interface.selectedSessionID.get();
  if (const std::optional<FocusSessionRecord>& current = c.live.currentSession.get(); !scope && current)
    scope = current->id;
  return scope;
}

void ExportFiles::saveExportFile(ExportFileKind kind) {
  SessionCoordinator& c = coordinator_;
  const ExportFileTexts texts = exportFileTexts(kind);
  c.succeedsOrShowsFailure([&] {
    // The archive of a long history runs to gigabytes: it is not kept as a text but written
    // to the file as its rows are read, once the file is chosen. The two tables' texts are
    // computed before the panel opens, so the kept text is fresh even when the user cancels.
    const bool archive = kind == ExportFileKind::archiveJSON;
    const std::string text = archive ? std::string() : refreshExportText(kind);
    // Without panels (a run with no window) the save counts as cancelled.
    const std::shared_ptr<FileDialogs>& dialogs = c.dependencies().fileDialogs;
    if (!dialogs) return;
    const std::optional<std::filesystem::path> destination =
        dialogs->chooseFileToSave(std::string(texts.panelTitle), std::string(texts.suggestedFileName));
    if (!destination) return;
    removeLeftoverExports(destination->parent_path(), destination->filename().string());
    if (archive) {
      // Nothing reaches the chosen file unless the whole archive was written.
      AtomicFileWriter file(*destination);
      c.store().writeArchive(archiveScope(), BucketStore::ArchiveLayout::readable,
                             [&file](std::string_view piece) { file.write(piece); });
      file.commit();
    } else {
      writeFileAtomically(*destination, text);
    }
    c.showConfirmation("Exported " + std::string(texts.bannerWord) + " to " + destination->filename().string() + ".");
    // Whichever screen asked, the save is counted as the settings screen's.
    c.trackExportUsed(texts.telemetryType, kExportSurface);
  });
}

void ExportFiles::removeLeftoverExports(const std::filesystem::path& folder, const std::string& chosenName) {
  std::set<std::string> names = {ruleSetExportFileName(FocusScoringMode::permissive),
                                 ruleSetExportFileName(FocusScoringMode::strict)};
  for (const ExportFileKind kind :
       {ExportFileKind::archiveJSON, ExportFileKind::sessionsCSV, ExportFileKind::timelineCSV})
    names.insert(std::string(exportFileTexts(kind).suggestedFileName));
  if (!chosenName.empty()) names.insert(chosenName);
  for (const std::string& name : names) removeLeftoverTemporaryFiles(folder, name);
}

}  // namespace lanternmoss
