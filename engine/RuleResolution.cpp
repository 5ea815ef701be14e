#include "engine/RuleResolution.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "engine/EngineConstants.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {
namespace {

icu::UnicodeString utf16(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Resolution runs at every evaluation over several hundred rules, nearly all of them plain
// ASCII; for ASCII text the Unicode case mappings below are the ASCII ones, so such text is
// handled without a round trip through UTF-16.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive equality by Unicode default case folding.
bool equalsIgnoringCase(std::string_view lhs, std::string_view rhs) {
  if (isAscii(lhs) && isAscii(rhs))
    return lhs.size() == rhs.size() && std::equal(lhs.begin(), lhs.end(), rhs.begin(),
                                                  [](char l, char r) { return asciiLower(l) == asciiLower(r); });
  return utf16(lhs).caseCompare(utf16(rhs), U_FOLD_CASE_DEFAULT) == 0;
}

// Unicode default lowercasing (lowercased), without ICU for ASCII text.
std::string lowercasedText(std::string_view text) {
  if (!isAscii(text)) return lowercased(text);
  std::string lower(text);
  for (char& c : lower) c = asciiLower(c);
  return lower;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// User-perceived characters (grapheme clusters), which is how candidate lengths are ranked.
std::size_t characterCount(std::string_view text) {
  if (isAscii(text)) {
    // In ASCII only a carriage return followed by a line feed is one character of two bytes.
    std::size_t count = text.size();
    for (std::size_t index = 1; index < text.size(); ++index)
      if (text[index - 1] == '\r' && text[index] == '\n') --count;
    return count;
  }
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
  const std::string_view value = rule.matchValue;
  if (isAscii(value)) {
    // The lowercased value is the whole domain or its last labels.
    if (lowercasedDomain.size() < value.size()) return false;
    const std::size_t start = lowercasedDomain.size() - value.size();
    for (std::size_t index = 0; index < value.size(); ++index)
      if (lowercasedDomain[start + index] != asciiLower(value[index])) return false;
    return start == 0 || lowercasedDomain[start - 1] == '.';
  }
  const std::string lowercasedValue = lowercased(value);
  return lowercasedDomain == lowercasedValue || endsWith(lowercasedDomain, "." + lowercasedValue);
}

}  // namespace

bool isSupportedBrowserBundleID(std::string_view bundleID) { return supportedBrowserNames().contains(bundleID); }

std::string normalizedAppFamilyName(std::string_view name) {
  if (isAscii(name)) {
    // ASCII letters and digits are the only ASCII letters, marks and numbers.
    std::string normalized;
    bool pendingBlank = false;
    for (const char c : name) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        pendingBlank = !normalized.empty();
        continue;
      }
      if (pendingBlank) normalized += ' ';
      pendingBlank = false;
      normalized += asciiLower(c);
    }
    return normalized;
  }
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
  return domainMatchesLowercased(domain, lowercasedText(domain), rule);
}

ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale) {
  const std::string appFamilyName = frontmostApp ? normalizedAppFamilyName(frontmostApp->appName) : std::string();
  const std::string lowercasedDomain = browserDomain ? lowercasedText(browserDomain->domain) : std::string();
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
  const std::optional<std::string> reportedDomain = browserDomain ? std::optional(browserDomain->domain) : std::nullopt;
  const std::optional<RuleClassification> domainRuleClassification =
      domainRule ? std::optional(domainRule->classification) : std::nullopt;

  ActivityResolution resolution;
  // The reported domain and its rule decide the resolution.
  const auto byDomain = [&] {
    resolution.domainClassification = domainRuleClassification;
    resolution.domainLabel = reportedDomain;
    resolution.domainMatchValue = reportedDomain;
    resolution.effectiveClassification = domainRuleClassification;
    resolution.sourceLabel = reportedDomain;
    return resolution;
  };
  if (!frontmostApp) return byDomain();

  // A bundle rule always beats a family rule.
  const std::optional<RuleRecord> appRule =
      bundleRule ? std::optional(*bundleRule) : bestRanked(familyCandidates, locale);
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
    return byDomain();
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

namespace {

// A value that begins and ends with a visible ASCII character has nothing to trim.
bool needsNoTrimming(std::string_view value) {
  const auto visible = [](char c) { return c > ' ' && c < 0x7f; };
  return !value.empty() && visible(value.front()) && visible(value.back());
}

// The match value as rule keys hold it: trimmed and lowercased.
std::string keyValue(std::string_view value) {
  if (needsNoTrimming(value)) return lowercasedText(value);
  return lowercasedText(trimmingWhitespaceAndNewlines(value));
}

// keyValue(value) == key, without building the text for the plain ASCII values most rules hold:
// the overlays compare every rule of the list at every evaluation.
bool keyValueEquals(std::string_view value, std::string_view key) {
  if (!isAscii(value) || !needsNoTrimming(value)) return keyValue(value) == key;
  return value.size() == key.size() &&
         std::equal(value.begin(), value.end(), key.begin(), [](char v, char k) { return asciiLower(v) == k; });
}

}  // namespace

std::string ruleKey(const RuleRecord& rule) {
  return std::string(rawValue(rule.kind)) + "|" + std::string(rawValue(rule.matchType)) + "|" +
         keyValue(rule.matchValue);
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
    // Keys of one kind and match type are equal exactly when their values are.
    const std::string key = keyValue(overlay.matchValue);
    const auto sameKey = [&](const RuleRecord& rule) {
      return rule.kind == overlay.kind && rule.matchType == overlay.matchType && keyValueEquals(rule.matchValue, key);
    };
    // A rule of the user's own stands, enabled or not, and keeps the catalog's rules too.
    const bool userRuleExists = std::any_of(rules.begin(), rules.end(), [&](const RuleRecord& rule) {
      return !RuleCatalogLibrary::isCatalogRuleID(rule.id) && sameKey(rule);
    });
    if (userRuleExists) continue;
    std::erase_if(
        rules, [&](const RuleRecord& rule) { return RuleCatalogLibrary::isCatalogRuleID(rule.id) && sameKey(rule); });
    rules.push_back(std::move(overlay));
  }
  return rules;
}

}  // namespace lanternmoss
