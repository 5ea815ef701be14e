// Rules management: one-click classification, saving and deleting one rule, catalog
// templates, and the rule-set file. Every change goes through the store and is then
// reloaded; the outcome is the banner's text.

#include "coordinator/ExportFiles.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "engine/RuleSetTransferService.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/VocabularyTexts.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/Uuid.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kImportPanelTitle = "Import Lanternmoss Rule Set";
constexpr std::string_view kRuleSetQueueLabel = "com.velmora.Lanternmoss.ruleSet";
// How long an import runs before it says so: a small file is in before anyone would notice.
constexpr double kImportNoticeDelay = 0.3;
constexpr std::string_view kExportPanelTitle = "Export Lanternmoss Rule Set";
// Refused before it is read: far above the largest rule set that can be imported (the most
// rules, each with the longest value, take about 5 MB), low enough that a wrong file cannot
// exhaust the memory or hold the main thread for long.
constexpr std::size_t kRuleSetFileLimit = 16 * 1024 * 1024;

std::string fileName(const std::filesystem::path& path) { return path.filename().string(); }

// The whole rule-set file, or the reason it cannot be had.
std::string readRuleSetFile(const std::filesystem::path& path) {
  RegularFileRead read = readRegularFile(path, kRuleSetFileLimit);
  switch (read.outcome) {
    case RegularFileRead::Outcome::read:
      return std::move(read.bytes);
    case RegularFileRead::Outcome::missing:
      throw SessionCoordinatorError(201, "Could not read " + fileName(path) + ": it does not exist.");
    case RegularFileRead::Outcome::unusable:
    case RegularFileRead::Outcome::tooLarge:
      break;
  }
  throw SessionCoordinatorError(201, "Could not read " + fileName(path) + ": " + read.problem + ".");
}

}  // namespace

bool SessionCoordinator::classifyTarget(const RuleTarget& target, RuleClassification classification) {
  // Only an exact rule for the very same value is reused; suffix rules stay as they are.
  std::optional<std::string> reusedID;
  for (const RuleRecord& rule : history.rules.get()) {
    if (rule.kind == target.kind && rule.matchType == RuleMatchType::exact && rule.matchValue == target.matchValue) {
      reusedID = rule.id;
      break;
    }
  }
  RuleRecord rule;
  if (!succeedsOrShowsFailure([&] { rule.id = reusedID ? *reusedID : makeUuid(); })) return false;
  rule.kind = target.kind;
  rule.matchType = RuleMatchType::exact;
  rule.matchValue = target.matchValue;
  rule.classification = classification;
  rule.enabled = true;
  if (!saveRule(rule)) return false;
  showConfirmation(classificationBanner(target, classification));
  return true;
}

bool SessionCoordinator::saveRule(const RuleRecord& rule) {
  RuleRecord trimmed = rule;
  trimmed.matchValue = trimmingWhitespaceAndNewlines(rule.matchValue);
  if (const std::optional<std::string> message = validationMessage(trimmed.kind, trimmed.matchValue)) {
    interface.warningBanner.set(*message);
    return false;
  }
  if (!succeedsOrShowsFailure([&] {
        store_->upsertRule(trimmed);
        reclassifyAfterRuleChange();
      }))
    return false;
  return true;
}

void SessionCoordinator::applyRuleCatalogTemplate(RuleCatalogTemplate catalogTemplate) {
  if (!succeedsOrShowsFailure([&] {
        // All or nothing: a failed write leaves the user's own rules in place.
        store_->replaceAllRules(RuleCatalogLibrary::rules(catalogTemplate, dependencies_.locale));
        showConfirmation("Applied the " + std::string(ruleCatalogTemplateDisplayName(catalogTemplate)) + " catalog.");
        reclassifyAfterRuleChange();
      }))
    return;
  trackRuleCatalogApplied(catalogTemplate);
}

void SessionCoordinator::deleteRule(const std::string& ruleID) {
  succeedsOrShowsFailure([&] {
    store_->deleteRule(ruleID);
    showConfirmation("Rule deleted.");
    reclassifyAfterRuleChange();
  });
}

void SessionCoordinator::importRuleSet() {
  if (!dependencies_.fileDialogs) return;
  const std::optional<std::filesystem::path> chosen =
      dependencies_.fileDialogs->chooseFileToOpen(std::string(kImportPanelTitle));
  if (!chosen) return;
  ++ruleSetImportsRunning_;
  history.ruleSetImportRunning.set(true);
  mainLoop_.cancel(ruleSetImportNotice_);
  ruleSetImportNotice_ = mainLoop_.after(kImportNoticeDelay, [weak = weak_from_this(), name = fileName(*chosen)] {
    if (const auto coordinator = weak.lock())
      coordinator->interface.warningBanner.set("Importing rules from " + name + "...");
  });
  if (!ruleSetQueue_) ruleSetQueue_ = std::make_unique<SerialQueue>(std::string(kRuleSetQueueLabel));
  // The file is read and decoded away from the main loop: a large one (or one refused only
  // after much of it is read) never holds the window.
  ruleSetQueue_->post([file = *chosen, weak = weak_from_this(), loop = dependencies_.mainLoop] {
    std::optional<RuleSetTransferDocument> document;
    std::exception_ptr failure;
    try {
      document = RuleSetTransferService::decodeRuleSetTransferDocument(readRuleSetFile(file));
    } catch (...) {
      failure = std::current_exception();
    }
    loop->post([weak, file, document = std::move(document), failure] {
      if (const auto coordinator = weak.lock()) coordinator->finishRuleSetImport(file, document, failure);
    });
  });
}

void SessionCoordinator::finishRuleSetImport(const std::filesystem::path& file,
                                             const std::optional<RuleSetTransferDocument>& document,
                                             const std::exception_ptr& failure) {
  if (--ruleSetImportsRunning_ == 0) {
    mainLoop_.cancel(ruleSetImportNotice_);
    ruleSetImportNotice_ = TimerHandle();
    history.ruleSetImportRunning.set(false);
  }
  succeedsOrShowsFailure([&] {
    // A file that cannot be read or decoded fails before anything is deleted.
    if (failure) std::rethrow_exception(failure);
    {
      // The rules and the scoring mode change together or not at all.
      Transaction transaction(store_->database());
      store_->replaceAllRules(document->rules);
      store_->setFocusScoringMode(document->scoringMode);
      transaction.commit();
    }
    settings.scoringMode.set(document->scoringMode);
    showConfirmation("Imported " + std::to_string(document->rules.size()) + " rules from " + fileName(file) + ".");
    // The recorded timeline stays as it was; only the present moment is judged anew.
    reloadFromStore();
    evaluateLiveState();
  });
}

void SessionCoordinator::exportRuleSet() {
  if (!dependencies_.fileDialogs) return;
  const std::optional<std::filesystem::path> chosen = dependencies_.fileDialogs->chooseFileToSave(
      std::string(kExportPanelTitle), ruleSetExportFileName(settings.scoringMode.get()));
  if (!chosen) return;
  ExportFiles::removeLeftoverExports(chosen->parent_path(), fileName(*chosen));
  if (!succeedsOrShowsFailure([&] {
        const std::string bytes = RuleSetTransferService::encodeRuleSetTransferDocument(
            history.rules.get(), settings.scoringMode.get(), clock_.now());
        writeFileAtomically(*chosen, bytes);
      }))
    return;
  showConfirmation("Exported rules to " + fileName(*chosen) + ".");
  trackExportUsed(ExportType::ruleSet, "settings");
}

void SessionCoordinator::trackRuleCatalogApplied(RuleCatalogTemplate catalogTemplate) {
  telemetry_->capture(TelemetryEventName::ruleCatalogApplied,
                      {{TelemetryPropertyKey::ruleCatalogTemplate, std::string(rawValue(catalogTemplate))}});
}

void SessionCoordinator::trackExportUsed(ExportType exportType, std::string_view surfaceID) {
  telemetry_->capture(TelemetryEventName::exportUsed,
                      {{TelemetryPropertyKey::exportAction, std::string("save")},
                       {TelemetryPropertyKey::exportType, std::string(rawValue(exportType))},
                       {TelemetryPropertyKey::surfaceID, std::string(surfaceID)}});
}

}  // namespace lanternmoss
