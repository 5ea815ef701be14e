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

// Case folding by Unicode default case folding, so that two texts are equal ignoring case
// exactly when their foldings are (equalsIgnoringCase); ASCII text without ICU.
std::string caseFolded(std::string_view text) {
  if (isAscii(text)) {
    std::string folded(text);
    for (char& c : folded) c = asciiLower(c);
    return folded;
  }
  icu::UnicodeString units = utf16(text);
  units.foldCase(U_FOLD_CASE_DEFAULT);
  std::string folded;
  units.toUTF8String(folded);
  return folded;
}

// The first candidate of a stable sort: exact before suffix, then the longer key, then the
// match value in the locale's case-insensitive order; remaining ties keep the list order.
// The candidates come in list order.
const RuleRecord* bestRanked(const std::vector<RuleRecord>& rules, const std::vector<RuleIndex::Entry>& candidates,
                             const LocaleContext& locale) {
  if (candidates.empty()) return nullptr;
  const auto ranksBefore = [&](const RuleIndex::Entry& lhs, const RuleIndex::Entry& rhs) {
    const RuleMatchType lhsType = rules[lhs.position].matchType;
    const RuleMatchType rhsType = rules[rhs.position].matchType;
    if (lhsType != rhsType) return lhsType == RuleMatchType::exact;
    return lhs.rankingKey > rhs.rankingKey;
  };
  const RuleIndex::Entry* best = &candidates.front();
  for (const RuleIndex::Entry& candidate : candidates)
    if (ranksBefore(candidate, *best)) best = &candidate;
  std::vector<std::size_t> tied;
  for (const RuleIndex::Entry& candidate : candidates)
    if (!ranksBefore(*best, candidate) && !ranksBefore(candidate, *best)) tied.push_back(candidate.position);
  if (tied.size() == 1) return &rules[tied.front()];
  // Candidates share one kind, so the catalog's rule order compares their match values only;
  // being stable, it keeps the list order of values the collation cannot tell apart. Each copy
  // carries its place in the list as its id.
  std::vector<RuleRecord> copies;
  copies.reserve(tied.size());
  for (const std::size_t position : tied)
    copies.push_back(
        {.id = std::to_string(position), .kind = rules[position].kind, .matchValue = rules[position].matchValue});
  RuleCatalogLibrary::sortInRuleOrder(copies, locale);
  return &rules[std::stoul(copies.front().id)];
}

// The whole text and each of its ends that follows a separator: the values a suffix rule may
// hold to match it (a family's trailing words, a domain's last labels).
template <class Visit>
void forEachTrailingPart(std::string_view text, char separator, Visit visit) {
  visit(text);
  for (std::size_t index = 0; index < text.size(); ++index)
    if (text[index] == separator) visit(text.substr(index + 1));
}

template <class Table>
void appendMatches(const Table& table, std::string_view key, std::vector<RuleIndex::Entry>& out) {
  if (const auto found = table.find(key); found != table.end())
    out.insert(out.end(), found->second.begin(), found->second.end());
}

// One rule against the observed side, already prepared.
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

void inListOrder(std::vector<RuleIndex::Entry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const RuleIndex::Entry& lhs, const RuleIndex::Entry& rhs) { return lhs.position < rhs.position; });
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

RuleIndex::RuleIndex(std::vector<RuleRecord> rules) : rules_(std::move(rules)) {
  for (std::size_t position = 0; position < rules_.size(); ++position) {
    const RuleRecord& rule = rules_[position];
    if (!rule.enabled) continue;
    switch (rule.kind) {
      case RuleKind::bundleID:
        // The first rule for the identifier wins, whatever its match type.
        bundleRules_.try_emplace(caseFolded(rule.matchValue), position);
        break;
      case RuleKind::appFamily: {
        std::string value = normalizedAppFamilyName(rule.matchValue);
        // An empty value matches nothing.
        if (value.empty()) break;
        const std::size_t rankingKey = characterCount(value);
        Table& table = rule.matchType == RuleMatchType::exact ? exactFamilies_ : suffixFamilies_;
        table[std::move(value)].push_back({position, rankingKey});
        break;
      }
      case RuleKind::domain: {
        const bool exact = rule.matchType == RuleMatchType::exact;
        Table& table = exact ? exactDomains_ : suffixDomains_;
        table[exact ? caseFolded(rule.matchValue) : lowercasedText(rule.matchValue)].push_back(
            {position, characterCount(rule.matchValue)});
        break;
      }
    }
  }
}

const RuleRecord* RuleIndex::bundleRule(std::string_view bundleID) const {
  const auto found = bundleRules_.find(caseFolded(bundleID));
  return found == bundleRules_.end() ? nullptr : &rules_[found->second];
}

std::vector<RuleIndex::Entry> RuleIndex::familyCandidates(std::string_view appName) const {
  std::vector<Entry> candidates;
  const std::string normalizedName = normalizedAppFamilyName(appName);
  if (normalizedName.empty()) return candidates;
  appendMatches(exactFamilies_, normalizedName, candidates);
  // A suffix rule matches the whole name or whole trailing words.
  forEachTrailingPart(normalizedName, ' ',
                      [&](std::string_view words) { appendMatches(suffixFamilies_, words, candidates); });
  inListOrder(candidates);
  return candidates;
}

std::vector<RuleIndex::Entry> RuleIndex::domainCandidates(std::string_view domain) const {
  std::vector<Entry> candidates;
  const std::string lowercasedDomain = lowercasedText(domain);
  appendMatches(exactDomains_, caseFolded(domain), candidates);
  // A suffix rule matches the whole domain or its last labels.
  forEachTrailingPart(lowercasedDomain, '.',
                      [&](std::string_view labels) { appendMatches(suffixDomains_, labels, candidates); });
  inListOrder(candidates);
  return candidates;
}

ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale) {
  return resolveActivity(frontmostApp, browserDomain, RuleIndex(rules), locale);
}

ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const RuleIndex& index, const LocaleContext& locale) {
  const std::vector<RuleRecord>& rules = index.rules();
  const std::vector<RuleIndex::Entry> domainCandidates =
      browserDomain ? index.domainCandidates(browserDomain->domain) : std::vector<RuleIndex::Entry>();
  const RuleRecord* domainRule = bestRanked(rules, domainCandidates, locale);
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
  const RuleRecord* appRule = index.bundleRule(frontmostApp->bundleID);
  if (!appRule) appRule = bestRanked(rules, index.familyCandidates(frontmostApp->appName), locale);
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
