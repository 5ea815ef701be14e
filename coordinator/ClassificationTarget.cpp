#include "coordinator/ClassificationTarget.hpp"

#include "engine/EngineConstants.hpp"
#include "model/ApplicationIdentity.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/LocalizedTextComparison.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

namespace {

std::optional<RuleTarget> candidate(const std::optional<ActivityClassificationSnapshot>& snapshot, RuleKind kind) {
  if (!snapshot || !snapshot->matchValue) return std::nullopt;
  std::string matchValue = trimmingWhitespaceAndNewlines(*snapshot->matchValue);
  if (matchValue.empty()) return std::nullopt;
  return RuleTarget{kind, std::move(matchValue), normalizedSourceLabel(snapshot->label)};
}

}  // namespace

std::optional<RuleTarget> liveClassificationTarget(const std::optional<std::string>& frontmostAppBundleID,
                                                   const std::optional<std::string>& frontmostAppName,
                                                   const std::optional<std::string>& browserDomain) {
  if (!frontmostAppBundleID) return std::nullopt;
  if (supportedBrowserNames().contains(*frontmostAppBundleID)) {
    if (!browserDomain) return std::nullopt;
    return RuleTarget{RuleKind::domain, *browserDomain, normalizedSourceLabel(*browserDomain)};
  }
  if (*frontmostAppBundleID == kOwnApplicationBundleID) return std::nullopt;
  return RuleTarget{RuleKind::bundleID, *frontmostAppBundleID,
                    normalizedSourceLabel(frontmostAppName.value_or(*frontmostAppBundleID))};
}

std::optional<FrontmostAppEventPayload> applicationBeforeOwnWindow(
    const std::optional<std::string>& frontmostAppBundleID, const std::optional<FrontmostAppEventPayload>& lastOther) {
  if (frontmostAppBundleID != kOwnApplicationBundleID) return std::nullopt;
  return lastOther;
}

std::optional<RuleTarget> payloadClassificationTarget(const DerivedStatePayload& payload, const LocaleContext& locale) {
  std::optional<RuleTarget> domain = candidate(payload.domain, RuleKind::domain);
  std::optional<RuleTarget> app = candidate(payload.app, RuleKind::bundleID);
  const std::string cause = payload.rawReason.value_or("");
  if (cause == reason::distractingDomain || cause == reason::autoPauseDistractingDomain) return domain ? domain : app;
  if (cause == reason::distractingApp || cause == reason::autoPauseDistractingApp) return app;

  const std::string sourceLabel = trimmingWhitespaceAndNewlines(payload.sourceLabel.value_or(""));
  if (sourceLabel.empty()) return std::nullopt;
  const std::string wanted = normalizedSourceLabel(sourceLabel);
  const auto matches = [&](const std::optional<RuleTarget>& target) {
    if (!target) return false;
    const std::string label = trimmingWhitespaceAndNewlines(target->displayLabel);
    return !label.empty() && localizedCaseInsensitiveEquals(normalizedSourceLabel(label), wanted, locale);
  };
  if (matches(domain)) return domain;
  if (matches(app)) return app;
  if (domain && !app) return domain;
  if (app && !domain) return app;
  return std::nullopt;
}

}  // namespace lanternmoss
