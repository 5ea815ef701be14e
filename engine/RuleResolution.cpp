#include "engine/RuleResolution.hpp"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/EngineConstants.hpp"
#include "engine/catalog/RuleCatalogLibrary.hpp"
#include "model/FormattingUnicode.hpp"

namespace lanternmoss {
namespace {

icu::UnicodeString utf16(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Case-insensitive equality by Unicode default case folding.
bool equalsIgnoringCase(std::string_view lhs, std::string_view rhs) {
  return utf16(lhs).caseCompare(utf16(rhs), U_FOLD_CASE_DEFAULT) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// User-perceived characters (grapheme clusters), which is how candidate lengths are ranked.
std::size_t characterCount(std::string_view text) {
  const icu::UnicodeString units = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return static_cast<std::size_t>(units.countChar32());
  characters->setText(units);
  std::size_t count = 0;
  characters->first();
  while (characters->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

struct Candidate {
  RuleRecord rule;
  std::size_t rankingKey;
};

// The first candidate of a stable sort: exact before suffix, then the longer key, then the
// match value in the locale's case-insensitive order; remaining ties keep the list order.
std::optional<RuleRecord> bestRanked(const std::vector<Candidate>& candidates, const LocaleContext& locale) {
  if (candidates.empty()) return std::nullopt;
  const auto ranksBefore = [](const Candidate& lhs, const Candidate& rhs) {
    if (lhs.rule.matchType != rhs.rule.matchType) return lhs.rule.matchType == RuleMatchType::exact;
    return lhs.rankingKey > rhs.rankingKey;
  };
  const Candidate* best = &candidates.front();
  for (const Candidate& candidate : candidates)
    if (ranksBefore(candidate, *best)) best = &candidate;
  // Candidates share one kind, so the catalog's rule order compares their match values only;
  // being stable, it keeps the list order of values the collation cannot tell apart.
  std::vector<RuleRecord> tied;
  for (const Candidate& candidate : candidates)
    if (!ranksBefore(*best, candidate) && !ranksBefore(candidate, *best)) tied.push_back(candidate.rule);
  if (tied.size() > 1) RuleCatalogLibrary::sortInRuleOrder(tied, locale);
  return tied.front();
}

// The matchers take the observed side already prepared, so one resolution prepares it once.
bool normalizedFamilyMatches(std::string_view normalizedName, const RuleRecord& rule) {
  const std::string value = normalizedAppFamilyName(rule.matchValue);
  if (normalizedName.empty() || value.empty()) return false;
  if (normalizedName == value) return true;
  // A suffix rule matches whole trailing words only.
  return rule.matchType == RuleMatchType::suffix && endsWith(normalizedName, " " + value);
}

bool domainMatchesLowercased(std::string_view domain, std::string_view lowercasedDomain, const RuleRecord& rule) {
  if (rule.matchType == RuleMatchType::exact) return equalsIgnoringCase(domain, rule.matchValue);
  const std::string value = lowercased(rule.matchValue);
  return lowercasedDomain == value || endsWith(lowercasedDomain, "." + value);
}

}  // namespace

bool isSupportedBrowserBundleID(std::string_view bundleID) { return supportedBrowserNames().contains(bundleID); }

std::string normalizedAppFamilyName(std::string_view name) {
  const icu::UnicodeString units = utf16(name);
  icu::UnicodeString kept;
  for (std::int32_t index = 0; index < units.length(); index = units.moveIndex32(index, 1)) {
    const UChar32 scalar = units.char32At(index);
    const bool alphanumeric = (U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
    if (alphanumeric)
      kept.append(scalar);
    else
      kept.append(static_cast<UChar>(u' '));
  }
  std::string text;
  kept.toUTF8String(text);
  std::string normalized;
  for (const std::string& piece : splitAtWhitespace(lowercased(text))) {
    if (!normalized.empty()) normalized += ' ';
    normalized += piece;
  }
  return normalized;
}

bool appFamilyMatches(std::string_view appName, const RuleRecord& rule) {
  return normalizedFamilyMatches(normalizedAppFamilyName(appName), rule);
}

bool domainMatches(std::string_view domain, const RuleRecord& rule) {
  return domainMatchesLowercased(domain, lowercased(domain), rule);
}

ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale) {
  const std::string appFamilyName = frontmostApp ? normalizedAppFamilyName(frontmostApp->appName) : std::string();
  const std::string lowercasedDomain = browserDomain ? lowercased(browserDomain->domain) : std::string();
  const RuleRecord* bundleRule = nullptr;
  std::vector<Candidate> familyCandidates;
  std::vector<Candidate> domainCandidates;
  for (const RuleRecord& rule : rules) {
    if (!rule.enabled) continue;
    switch (rule.kind) {
      case RuleKind::bundleID:
        // The first rule for the identifier wins, whatever its match type.
        if (frontmostApp && !bundleRule && equalsIgnoringCase(rule.matchValue, frontmostApp->bundleID))
          bundleRule = &rule;
        break;
      case RuleKind::appFamily:
        if (frontmostApp && normalizedFamilyMatches(appFamilyName, rule))
          familyCandidates.push_back({rule, characterCount(normalizedAppFamilyName(rule.matchValue))});
        break;
      case RuleKind::domain:
        if (browserDomain && domainMatchesLowercased(browserDomain->domain, lowercasedDomain, rule))
          domainCandidates.push_back({rule, characterCount(rule.matchValue)});
        break;
    }
  }
  const std::optional<RuleRecord> domainRule = bestRanked(domainCandidates, locale);
  const std::optional<std::string> reportedDomain =
      browserDomain ? std::optional(browserDomain->domain) : std::nullopt;
  const std::optional<RuleClassification> domainRuleClassification =
      domainRule ? std::optional(domainRule->classification) : std::nullopt;

  ActivityResolution resolution;
  if (!frontmostApp) {
    resolution.domainClassification = domainRuleClassification;
    resolution.domainLabel = reportedDomain;
    resolution.domainMatchValue = reportedDomain;
    resolution.effectiveClassification = domainRuleClassification;
    resolution.sourceLabel = reportedDomain;
    return resolution;
  }

  // A bundle rule always beats a family rule.
  const std::optional<RuleRecord> appRule = bundleRule ? std::optional(*bundleRule) : bestRanked(familyCandidates, locale);
  std::optional<RuleClassification> appClassification;
  if (appRule)
    appClassification = appRule->classification;
  else if (frontmostApp->bundleID == kOwnApplicationBundleID)
    appClassification = RuleClassification::neutral;
  const bool browser = isSupportedBrowserBundleID(frontmostApp->bundleID);

  resolution.appLabel = frontmostApp->appName;
  resolution.appMatchValue = frontmostApp->bundleID;
  // While an application is known, a domain counts only through a supported browser.
  if (domainRule && browser) {
    resolution.appClassification = appClassification;
    resolution.domainClassification = domainRuleClassification;
    resolution.domainLabel = reportedDomain;
    resolution.domainMatchValue = reportedDomain;
    resolution.effectiveClassification = domainRuleClassification;
    resolution.sourceLabel = reportedDomain;
    return resolution;
  }
  resolution.sourceLabel = frontmostApp->appName;
  if (!appClassification) return resolution;
  resolution.appClassification = appClassification;
  resolution.effectiveClassification = appClassification;
  if (browser) {
    // Reported, but no rule classified it.
    resolution.domainLabel = reportedDomain;
    resolution.domainMatchValue = reportedDomain;
  }
  return resolution;
}

std::string ruleKey(const RuleRecord& rule) {
  return std::string(rawValue(rule.kind)) + "|" + std::string(rawValue(rule.matchType)) + "|" +
         lowercased(trimmingWhitespaceAndNewlines(rule.matchValue));
}

RuleRecord makeOverlayRule(FocusSessionMode mode, RuleKind kind, RuleMatchType matchType, std::string_view matchValue,
                           RuleClassification classification) {
  const std::string value = trimmingWhitespaceAndNewlines(matchValue);
  // The catalog's id scheme under the overlay's own prefix.
  const std::string catalogID = RuleCatalogLibrary::ruleID(kind, matchType, value);
  return RuleRecord{
      .id = "overlay." + std::string(rawValue(mode)) + "." + catalogID.substr(RuleCatalogLibrary::kRuleIDPrefix.size()),
      .kind = kind,
      .matchType = matchType,
      .matchValue = value,
      .classification = classification,
      .enabled = true,
  };
}

std::vector<RuleRecord> sessionModeOverlayRules(FocusSessionMode mode) {
  const auto messagingDomain = [mode] {
    return makeOverlayRule(mode, RuleKind::domain, RuleMatchType::suffix, kOverlayMessagingDomain,
                           RuleClassification::neutral);
  };
  switch (mode) {
    case FocusSessionMode::screenFocus:
    case FocusSessionMode::cameraLess:
      return {messagingDomain()};
    case FocusSessionMode::mixedStudy:
      return {messagingDomain(),
              makeOverlayRule(mode, RuleKind::bundleID, RuleMatchType::exact, "com.adobe.Reader",
                              RuleClassification::productive),
              makeOverlayRule(mode, RuleKind::bundleID, RuleMatchType::exact, "com.adobe.adobedigitaleditions.app",
                              RuleClassification::productive)};
    case FocusSessionMode::strictAccountability:
      return {};
  }
  return {};
}

std::vector<RuleRecord> applySessionModeOverlays(std::vector<RuleRecord> rules, std::optional<FocusSessionMode> mode) {
  if (!mode) return rules;
  for (RuleRecord& overlay : sessionModeOverlayRules(*mode)) {
    const std::string key = ruleKey(overlay);
    const auto sameKey = [&](const RuleRecord& rule) {
      return rule.kind == overlay.kind && rule.matchType == overlay.matchType && ruleKey(rule) == key;
    };
    // A rule of the user's own stands, enabled or not, and keeps the catalog's rules too.
    const bool userRuleExists = std::any_of(rules.begin(), rules.end(), [&](const RuleRecord& rule) {
      return !RuleCatalogLibrary::isCatalogRuleID(rule.id) && sameKey(rule);
    });
    if (userRuleExists) continue;
    std::erase_if(rules, [&](const RuleRecord& rule) {
      return RuleCatalogLibrary::isCatalogRuleID(rule.id) && sameKey(rule);
    });
    rules.push_back(std::move(overlay));
  }
  return rules;
}

}  // namespace lanternmoss
