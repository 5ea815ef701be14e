#pragma once

// How the user's rules classify what is on screen: the frontmost application and, when it
// is a supported browser, the domain of its active tab; and the rules each session mode
// adds on top of the stored ones. Pure functions; the stored rules are never changed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "model/StateEngineTypes.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The messaging service's web domain that every mode but strict accountability treats as
// neutral (the catalog lists it as distracting; its web-client subdomain stays distracting).
inline constexpr std::string_view kOverlayMessagingDomain = "whatsapp.com";

// The stored rules adjusted for the session's mode: each overlay rule replaces the catalog
// rules with its key, unless a rule of the user's own has that key. Without a mode the rules
// come back unchanged. Applying the overlays twice gives the same list as once.
std::vector<RuleRecord> applySessionModeOverlays(std::vector<RuleRecord> rules, std::optional<FocusSessionMode> mode);

// The rules a mode adds, in order.
std::vector<RuleRecord> sessionModeOverlayRules(FocusSessionMode mode);

// An enabled overlay rule with the id "overlay.<mode>.<kind>.<match type>.<slug>".
RuleRecord makeOverlayRule(FocusSessionMode mode, RuleKind kind, RuleMatchType matchType, std::string_view matchValue,
                           RuleClassification classification);

// kind|match type|match value trimmed and lowercased: rules with equal keys target the same thing.
std::string ruleKey(const RuleRecord& rule);

// A list of rules with its enabled rules filed by kind and value, so that resolving against it
// costs a few lookups however many rules there are, with the same answer as the list gives.
// Built once for as long as the rules and the mode stay as they are.
class RuleIndex {
 public:
  explicit RuleIndex(std::vector<RuleRecord> rules);

  const std::vector<RuleRecord>& rules() const { return rules_; }

  // A rule that may match, by its place in the list, with the length candidates are ranked by.
  struct Entry {
    std::size_t position = 0;
    std::size_t rankingKey = 0;
  };

  // The first enabled bundle rule for the identifier, compared case-insensitively.
  const RuleRecord* bundleRule(std::string_view bundleID) const;
  // The enabled family rules that match the application's name, in list order.
  std::vector<Entry> familyCandidates(std::string_view appName) const;
  // The enabled domain rules that match the domain, in list order.
  std::vector<Entry> domainCandidates(std::string_view domain) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Table = std::unordered_map<std::string, std::vector<Entry>, TextHash, std::equal_to<>>;

  std::vector<RuleRecord> rules_;
  // Keyed by the value as each match compares it: bundle identifiers and exact domains case
  // folded, suffix domains lowercased, families normalized.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> bundleRules_;
  Table exactFamilies_;
  Table suffixFamilies_;
  Table exactDomains_;
  Table suffixDomains_;
};

// Classifies the frontmost application and reported domain by the enabled rules. The locale
// orders candidates whose match values tie in length.
ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const RuleIndex& rules, const LocaleContext& locale);
// The same over a list, filed for this one call.
ActivityResolution resolveActivity(const std::optional<FrontmostAppEventPayload>& frontmostApp,
                                   const std::optional<BrowserDomainEventPayload>& browserDomain,
                                   const std::vector<RuleRecord>& rules, const LocaleContext& locale);

// Application-family names compare by their letters, marks and numbers only, lowercased:
// "Papa's Paleteria To Go" becomes "papa s paleteria to go".
std::string normalizedAppFamilyName(std::string_view name);

bool appFamilyMatches(std::string_view appName, const RuleRecord& rule);
bool domainMatches(std::string_view domain, const RuleRecord& rule);

// True for the keys of supportedBrowserNames (exact, case-sensitive).
bool isSupportedBrowserBundleID(std::string_view bundleID);

}  // namespace lanternmoss
