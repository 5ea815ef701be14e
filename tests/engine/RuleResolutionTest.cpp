#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RuleResolution.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {
namespace {

const LocaleContext kLocale = LocaleContext::make("en_US", "UTC");

RuleRecord rule(std::string id, RuleKind kind, RuleMatchType matchType, std::string value,
                RuleClassification classification, bool enabled = true) {
  return {std::move(id), kind, matchType, std::move(value), classification, enabled};
}
RuleRecord bundleRule(std::string value, RuleClassification classification, std::string id = "user-bundle") {
  return rule(std::move(id), RuleKind::bundleID, RuleMatchType::exact, std::move(value), classification);
}
RuleRecord familyRule(std::string value, RuleClassification classification, RuleMatchType type = RuleMatchType::exact,
                      std::string id = "user-family") {
  return rule(std::move(id), RuleKind::appFamily, type, std::move(value), classification);
}
RuleRecord domainRule(std::string value, RuleClassification classification, RuleMatchType type = RuleMatchType::suffix,
                      std::string id = "user-domain") {
  return rule(std::move(id), RuleKind::domain, type, std::move(value), classification);
}

FrontmostAppEventPayload app(std::string bundleID, std::string name) {
  return {std::move(bundleID), std::move(name), 501, std::nullopt};
}
BrowserDomainEventPayload page(std::string domain) { return {"Safari", std::move(domain), "https", std::nullopt}; }

constexpr auto kProductive = RuleClassification::productive;
constexpr auto kNeutral = RuleClassification::neutral;
constexpr auto kDistracting = RuleClassification::distracting;

ActivityResolution resolve(const std::optional<FrontmostAppEventPayload>& frontmost,
                           const std::optional<BrowserDomainEventPayload>& domain,
                           const std::vector<RuleRecord>& rules) {
  return resolveActivity(frontmost, domain, rules, kLocale);
}

// ---- the five cases of a resolution ----------------------------------------------------------

struct ResolutionCase {
  const char* name;
  std::optional<FrontmostAppEventPayload> frontmost;
  std::optional<BrowserDomainEventPayload> domain;
  std::vector<RuleRecord> rules;
  ActivityResolution expected;
};

// Test listings show the case name, not the bytes of the case.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

class ResolutionCases : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionCases, FillTheResolution) {
  const ResolutionCase& c = GetParam();
  EXPECT_EQ(resolve(c.frontmost, c.domain, c.rules), c.expected);
}

const std::vector<RuleRecord> kBrowserRules = {bundleRule("com.apple.Safari", kNeutral),
                                               domainRule("youtube.com", kDistracting),
                                               bundleRule("com.microsoft.Word", kProductive, "word")};

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionCases,
    ::testing::Values(
        ResolutionCase{"NothingAtAll", std::nullopt, std::nullopt, kBrowserRules, {}},
        ResolutionCase{"DomainWithoutApplication",
                       std::nullopt,
                       page("www.youtube.com"),
                       kBrowserRules,
                       {.domainClassification = kDistracting,
                        .domainLabel = "www.youtube.com",
                        .domainMatchValue = "www.youtube.com",
                        .effectiveClassification = kDistracting,
                        .sourceLabel = "www.youtube.com"}},
        ResolutionCase{"UnclassifiedDomainWithoutApplication",
                       std::nullopt,
                       page("example.org"),
                       kBrowserRules,
                       {.domainLabel = "example.org", .domainMatchValue = "example.org", .sourceLabel = "example.org"}},
        ResolutionCase{"BrowserDomainRuleDecides",
                       app("com.apple.Safari", "Safari"),
                       page("m.YouTube.com"),
                       kBrowserRules,
                       {.appClassification = kNeutral,
                        .appLabel = "Safari",
                        .appMatchValue = "com.apple.Safari",
                        .domainClassification = kDistracting,
                        .domainLabel = "m.YouTube.com",
                        .domainMatchValue = "m.YouTube.com",
                        .effectiveClassification = kDistracting,
                        .sourceLabel = "m.YouTube.com"}},
        ResolutionCase{"BrowserWithoutBundleRuleStillTakesTheDomain",
                       app("com.openai.atlas", "Atlas"),
                       page("youtube.com"),
                       kBrowserRules,
                       {.appLabel = "Atlas",
                        .appMatchValue = "com.openai.atlas",
                        .domainClassification = kDistracting,
                        .domainLabel = "youtube.com",
                        .domainMatchValue = "youtube.com",
                        .effectiveClassification = kDistracting,
                        .sourceLabel = "youtube.com"}},
        ResolutionCase{
            "UnclassifiedBrowserDropsTheDomain",
            app("com.google.Chrome", "Google Chrome"),
            page("example.org"),
            {},
            {.appLabel = "Google Chrome", .appMatchValue = "com.google.Chrome", .sourceLabel = "Google Chrome"}},
        ResolutionCase{"DomainOfANonBrowserIsIgnored",
                       app("com.microsoft.Word", "Microsoft Word"),
                       page("youtube.com"),
                       kBrowserRules,
                       {.appClassification = kProductive,
                        .appLabel = "Microsoft Word",
                        .appMatchValue = "com.microsoft.Word",
                        .effectiveClassification = kProductive,
                        .sourceLabel = "Microsoft Word"}},
        ResolutionCase{"UnclassifiedNonBrowser",
                       app("org.example.Tool", "Tool"),
                       page("youtube.com"),
                       kBrowserRules,
                       {.appLabel = "Tool", .appMatchValue = "org.example.Tool", .sourceLabel = "Tool"}},
        ResolutionCase{"BrowserReportsAnUnclassifiedDomain",
                       app("com.apple.Safari", "Safari"),
                       page("example.org"),
                       kBrowserRules,
                       {.appClassification = kNeutral,
                        .appLabel = "Safari",
                        .appMatchValue = "com.apple.Safari",
                        .domainLabel = "example.org",
                        .domainMatchValue = "example.org",
                        .effectiveClassification = kNeutral,
                        .sourceLabel = "Safari"}},
        ResolutionCase{"OwnApplicationIsNeutralWithoutRules",
                       app("com.velmora.Lanternmoss", "Lanternmoss"),
                       std::nullopt,
                       {},
                       {.appClassification = kNeutral,
                        .appLabel = "Lanternmoss",
                        .appMatchValue = "com.velmora.Lanternmoss",
                        .effectiveClassification = kNeutral,
                        .sourceLabel = "Lanternmoss"}},
        ResolutionCase{
            "OwnIdentifierTestIsCaseSensitive",
            app("com.velmora.lanternmoss", "Lanternmoss"),
            std::nullopt,
            {},
            {.appLabel = "Lanternmoss", .appMatchValue = "com.velmora.lanternmoss", .sourceLabel = "Lanternmoss"}},
        ResolutionCase{"BrowserTestIsCaseSensitive",
                       app("com.apple.safari", "Safari"),
                       page("youtube.com"),
                       kBrowserRules,
                       {.appClassification = kNeutral,
                        .appLabel = "Safari",
                        .appMatchValue = "com.apple.safari",
                        .effectiveClassification = kNeutral,
                        .sourceLabel = "Safari"}}),
    [](const ::testing::TestParamInfo<ResolutionCase>& param) { return param.param.name; });

// ---- which rule matches -----------------------------------------------------------------------

std::optional<RuleClassification> appClassification(const std::string& bundleID, const std::string& name,
                                                    const std::vector<RuleRecord>& rules) {
  return resolve(app(bundleID, name), std::nullopt, rules).appClassification;
}

std::optional<RuleClassification> domainClassification(const std::string& domain,
                                                       const std::vector<RuleRecord>& rules) {
  return resolve(std::nullopt, page(domain), rules).domainClassification;
}

TEST(RuleResolution, DisabledRulesNeverMatch) {
  RuleRecord disabled = bundleRule("com.spotify.client", kDistracting);
  disabled.enabled = false;
  EXPECT_EQ(appClassification("com.spotify.client", "Spotify", {disabled}), std::nullopt);
  EXPECT_EQ(appClassification("com.spotify.client", "Spotify", {disabled, familyRule("Spotify", kNeutral)}), kNeutral);
  RuleRecord disabledDomain = domainRule("reddit.com", kDistracting);
  disabledDomain.enabled = false;
  EXPECT_EQ(domainClassification("reddit.com", {disabledDomain}), std::nullopt);
}

TEST(RuleResolution, BundleRulesIgnoreLetterCaseAndMatchType) {
  EXPECT_EQ(appClassification("com.apple.Safari", "Safari", {bundleRule("COM.APPLE.SAFARI", kDistracting)}),
            kDistracting);
  // The earlier of two rules for one identifier wins, whatever their case or match type.
  RuleRecord suffixRule = bundleRule("com.apple.safari", kProductive);
  suffixRule.matchType = RuleMatchType::suffix;
  EXPECT_EQ(appClassification("com.apple.Safari", "Safari", {suffixRule, bundleRule("com.apple.Safari", kNeutral)}),
            kProductive);
  EXPECT_EQ(appClassification("com.apple.Safari", "Safari", {bundleRule("com.apple.Safari", kNeutral), suffixRule}),
            kNeutral);
  // No partial matches of identifiers.
  EXPECT_EQ(
      appClassification("com.apple.SafariTechnologyPreview", "Safari", {bundleRule("com.apple.Safari", kNeutral)}),
      std::nullopt);
}

TEST(RuleResolution, BundleRuleBeatsAnyFamilyRule) {
  const std::vector<RuleRecord> rules = {familyRule("League of Legends", kDistracting),
                                         bundleRule("com.riotgames.lol", kProductive)};
  EXPECT_EQ(appClassification("com.riotgames.lol", "League of Legends", rules), kProductive);
  EXPECT_EQ(appClassification("com.riotgames.other", "League of Legends", rules), kDistracting);
}

TEST(RuleResolution, FamilyNamesCompareByLettersAndNumbers) {
  EXPECT_EQ(normalizedAppFamilyName("Papa's Paleteria To Go"), "papa s paleteria to go");
  EXPECT_EQ(normalizedAppFamilyName("  Ünïcode—Café 2\tÉdition "), "ünïcode café 2 édition");
  EXPECT_EQ(normalizedAppFamilyName("!!! ---"), "");

  const RuleRecord league = familyRule("League of Legends", kDistracting);
  for (const char* name :
       {"League of Legends", "league of legends!", "League-of-Legends", "League  of  Legends", "LEAGUE OF LEGENDS"})
    EXPECT_TRUE(appFamilyMatches(name, league)) << name;
  EXPECT_FALSE(appFamilyMatches("League of Legends PBE", league));
  EXPECT_FALSE(appFamilyMatches("Legends", league));
  EXPECT_FALSE(appFamilyMatches("!!!", familyRule("???", kNeutral)));
}

TEST(RuleResolution, FamilySuffixRulesMatchWholeTrailingWords) {
  const RuleRecord legends = familyRule("Legends", kDistracting, RuleMatchType::suffix);
  EXPECT_TRUE(appFamilyMatches("League of Legends", legends));
  EXPECT_TRUE(appFamilyMatches("legends", legends));
  EXPECT_FALSE(appFamilyMatches("Mylegends", legends));
  EXPECT_FALSE(appFamilyMatches("Legends Arena", legends));
}

TEST(RuleResolution, DomainRulesMatchTheDomainAndItsSubdomains) {
  const RuleRecord suffix = domainRule("YouTube.com", kDistracting);
  EXPECT_TRUE(domainMatches("youtube.com", suffix));
  EXPECT_TRUE(domainMatches("M.YOUTUBE.COM", suffix));
  EXPECT_FALSE(domainMatches("notyoutube.com", suffix));
  EXPECT_FALSE(domainMatches("youtube.com.evil.example", suffix));
  // Nothing is trimmed or stripped.
  EXPECT_FALSE(domainMatches("youtube.com ", suffix));

  const RuleRecord exact = domainRule("docs.example.com", kProductive, RuleMatchType::exact);
  EXPECT_TRUE(domainMatches("DOCS.example.com", exact));
  EXPECT_FALSE(domainMatches("api.docs.example.com", exact));
  EXPECT_FALSE(domainMatches("example.com", exact));
}

TEST(RuleResolution, MostSpecificDomainRuleWins) {
  const RuleRecord site = domainRule("google.com", kNeutral, RuleMatchType::suffix, "site");
  const RuleRecord sub = domainRule("docs.google.com", kProductive, RuleMatchType::suffix, "sub");
  const RuleRecord exact = domainRule("docs.google.com", kDistracting, RuleMatchType::exact, "exact");
  EXPECT_EQ(domainClassification("docs.google.com", {site, sub}), kProductive);
  EXPECT_EQ(domainClassification("docs.google.com", {sub, site}), kProductive);
  EXPECT_EQ(domainClassification("a.docs.google.com", {site, sub, exact}), kProductive);
  EXPECT_EQ(domainClassification("docs.google.com", {site, sub, exact}), kDistracting);
  EXPECT_EQ(domainClassification("mail.google.com", {site, sub, exact}), kNeutral);
  // Rules equal in type and length that the collation cannot tell apart keep the list order.
  const RuleRecord upper = domainRule("Google.com", kDistracting, RuleMatchType::suffix, "upper");
  EXPECT_EQ(domainClassification("google.com", {site, upper}), kNeutral);
  EXPECT_EQ(domainClassification("google.com", {upper, site}), kDistracting);
}

TEST(RuleResolution, LongestFamilyRuleWinsAndExactBeatsSuffix) {
  const RuleRecord legends = familyRule("Legends", kNeutral, RuleMatchType::suffix, "short");
  const RuleRecord ofLegends = familyRule("of Legends", kProductive, RuleMatchType::suffix, "long");
  const RuleRecord exact = familyRule("League of Legends", kDistracting, RuleMatchType::exact, "exact");
  EXPECT_EQ(appClassification("x", "League of Legends", {legends, ofLegends}), kProductive);
  EXPECT_EQ(appClassification("x", "League of Legends", {ofLegends, legends, exact}), kDistracting);
  // The ranking key is the normalised length: punctuation does not make a rule longer, so the
  // tie goes to the value that sorts first.
  const RuleRecord padded = familyRule("Legends!!!!", kDistracting, RuleMatchType::suffix, "padded");
  EXPECT_EQ(appClassification("x", "Arena Legends", {legends, padded}), kNeutral);
  EXPECT_EQ(appClassification("x", "Arena Legends", {padded, legends}), kNeutral);
}

// ---- rules filed for lookup ------------------------------------------------------------------

// Every text of up to two of the pieces, and a few longer: letters in both cases, the
// separators the matches look at, letters whose case folding or lowercasing is not one to one
// ("ß" folds to "ss", the Kelvin sign to "k", "İ" lowercases to two characters), a
// punctuation mark that families drop.
std::vector<std::string> textsOfPieces() {
  const std::vector<std::string> pieces = {"a", "B", ".", " ", "\u00df", "\u212a", "\u0130", "-"};
  std::vector<std::string> texts = {""};
  for (const std::string& first : pieces) {
    texts.push_back(first);
    for (const std::string& second : pieces) texts.push_back(first + second);
  }
  for (const char* longer :
       {"a.b.a", ".a.", "a..b", "ss", "ss.k", "SS.K", "\u00df.\u212a", "a b a", "a  b", "B-a b", "x.\u0130.a"})
    texts.push_back(longer);
  return texts;
}

std::vector<std::size_t> positionsOf(const std::vector<RuleIndex::Entry>& entries) {
  std::vector<std::size_t> positions;
  for (const RuleIndex::Entry& entry : entries) positions.push_back(entry.position);
  return positions;
}

TEST(RuleIndexLookup, FindsExactlyTheRulesThatMatchOnTheirOwn) {
  const std::vector<std::string> texts = textsOfPieces();
  std::vector<RuleRecord> rules;
  for (const RuleKind kind : {RuleKind::appFamily, RuleKind::domain})
    for (const RuleMatchType type : {RuleMatchType::exact, RuleMatchType::suffix})
      for (const std::string& value : texts) {
        rules.push_back(rule("r" + std::to_string(rules.size()), kind, type, value, kNeutral));
        // A disabled twin never matches.
        rules.push_back(rule("d" + std::to_string(rules.size()), kind, type, value, kNeutral, false));
      }
  const RuleIndex index(rules);
  for (const std::string& observed : texts) {
    std::vector<std::size_t> families;
    std::vector<std::size_t> domains;
    for (std::size_t position = 0; position < rules.size(); ++position) {
      const RuleRecord& candidate = rules[position];
      if (!candidate.enabled) continue;
      if (candidate.kind == RuleKind::appFamily && appFamilyMatches(observed, candidate)) families.push_back(position);
      if (candidate.kind == RuleKind::domain && domainMatches(observed, candidate)) domains.push_back(position);
    }
    EXPECT_EQ(positionsOf(index.familyCandidates(observed)), families) << "application named '" << observed << "'";
    EXPECT_EQ(positionsOf(index.domainCandidates(observed)), domains) << "domain '" << observed << "'";
  }
}

TEST(RuleIndexLookup, BundleRulesAreFoundByTheirCaseFolding) {
  const std::vector<RuleRecord> rules = {bundleRule("org.example.STRASSE", kProductive, "folded"),
                                         bundleRule("org.example.\u212aelvin", kDistracting, "kelvin"),
                                         bundleRule("org.example.kelvin", kNeutral, "later")};
  const RuleIndex index(rules);
  const auto found = [&](const std::string& bundleID) -> std::string {
    const RuleRecord* match = index.bundleRule(bundleID);
    return match ? match->id : "none";
  };
  EXPECT_EQ(found("org.example.stra\u00dfe"), "folded");
  EXPECT_EQ(found("ORG.EXAMPLE.strasse"), "folded");
  // The Kelvin sign folds to "k": the first of the two rules that fold alike wins.
  EXPECT_EQ(found("org.example.KELVIN"), "kelvin");
  EXPECT_EQ(found("org.example.kelvi"), "none");
}

TEST(RuleIndexLookup, TheMostRulesOfTheLongestValuesResolveAsTheFewThatMatch) {
  // As many rules as a rule set may hold, each value as long as one may be, of every kind; the
  // few that match sit among them, and the answer is the one they give alone.
  const auto longValue = [](std::size_t i, char fill) {
    const std::string number = std::to_string(i);
    return number + std::string(253 - number.size(), fill);
  };
  const RuleRecord family = familyRule("Paleteria To Go", kDistracting, RuleMatchType::suffix, "family");
  const RuleRecord longerFamily = familyRule("To Go", kProductive, RuleMatchType::suffix, "shorter");
  const RuleRecord bundle = bundleRule("com.example.Game", kNeutral, "bundle");
  const RuleRecord domain = domainRule("example.org", kProductive, RuleMatchType::suffix, "domain");
  std::vector<RuleRecord> many;
  for (std::size_t i = 0; many.size() < 10'000; ++i) {
    many.push_back(familyRule(longValue(i, 'f'), kProductive, RuleMatchType::suffix, "f" + std::to_string(i)));
    many.push_back(bundleRule(longValue(i, 'b'), kProductive, "b" + std::to_string(i)));
    many.push_back(
        domainRule(longValue(i, 'd') + ".org", kDistracting, RuleMatchType::suffix, "d" + std::to_string(i)));
    if (i == 1000) many.insert(many.end(), {family, bundle});
    if (i == 3000) many.insert(many.end(), {longerFamily, domain});
  }
  const RuleIndex index(many);
  for (const auto& [frontmost, page] :
       std::vector<std::pair<FrontmostAppEventPayload, std::optional<BrowserDomainEventPayload>>>{
           {app("org.other", "Papa's Paleteria To Go"), std::nullopt},
           {app("COM.EXAMPLE.GAME", "Papa's Paleteria To Go"), std::nullopt},
           {app("com.apple.Safari", "Safari"), page("www.Example.org")},
           {app("org.other", longValue(12, 'f')), page("x." + longValue(12, 'd') + ".org")},
       }) {
    const std::vector<RuleRecord> few = {family, bundle, longerFamily, domain, many[36], many[37], many[38]};
    EXPECT_EQ(resolveActivity(frontmost, page, index, kLocale), resolve(frontmost, page, few)) << frontmost.appName;
  }
}

// ---- mode overlays --------------------------------------------------------------------------------

std::vector<RuleRecord> defaultCatalog() { return RuleCatalogLibrary::rules(RuleCatalogTemplate::default_, kLocale); }

const RuleRecord* findByKey(const std::vector<RuleRecord>& rules, const std::string& key) {
  const auto found = std::find_if(rules.begin(), rules.end(), [&](const RuleRecord& r) { return ruleKey(r) == key; });
  return found == rules.end() ? nullptr : &*found;
}

TEST(SessionModeOverlays, OverlayRulesCarryTheirOrigin) {
  const RuleRecord reader = makeOverlayRule(FocusSessionMode::mixedStudy, RuleKind::bundleID, RuleMatchType::exact,
                                            "  com.adobe.Reader\n", kProductive);
  EXPECT_EQ(reader, rule("overlay.mixed_study.bundle_id.exact.com.adobe.reader", RuleKind::bundleID,
                         RuleMatchType::exact, "com.adobe.Reader", kProductive));
  EXPECT_EQ(
      makeOverlayRule(FocusSessionMode::cameraLess, RuleKind::appFamily, RuleMatchType::suffix, "Big Game", kNeutral)
          .id,
      "overlay.camera_less.app_family.suffix.big-game");
  EXPECT_EQ(ruleKey(rule("any", RuleKind::bundleID, RuleMatchType::exact, " COM.Adobe.Reader\t", kNeutral)),
            "bundle_id|exact|com.adobe.reader");
}

TEST(SessionModeOverlays, MixedStudyReplacesCatalogRules) {
  const std::vector<RuleRecord> catalog = defaultCatalog();
  const std::vector<RuleRecord> overlaid = applySessionModeOverlays(catalog, FocusSessionMode::mixedStudy);

  const std::string messagingKey = "domain|suffix|" + std::string(kOverlayMessagingDomain);
  ASSERT_NE(findByKey(catalog, messagingKey), nullptr);
  EXPECT_EQ(findByKey(catalog, messagingKey)->classification, kDistracting);
  ASSERT_NE(findByKey(catalog, "bundle_id|exact|com.adobe.reader"), nullptr);
  ASSERT_NE(findByKey(catalog, "bundle_id|exact|com.adobe.adobedigitaleditions.app"), nullptr);

  // The three replaced catalog rules are gone; the overlays follow everything else in table order.
  ASSERT_EQ(overlaid.size(), catalog.size());
  const std::vector<RuleRecord> tail(overlaid.end() - 3, overlaid.end());
  EXPECT_EQ(tail, sessionModeOverlayRules(FocusSessionMode::mixedStudy));
  EXPECT_EQ(tail[0].id, "overlay.mixed_study.domain.suffix." + std::string(kOverlayMessagingDomain));
  EXPECT_EQ(tail[0].classification, kNeutral);
  EXPECT_EQ(tail[1].classification, kProductive);
  EXPECT_EQ(tail[2].classification, kProductive);
  const std::vector<std::string> replacedIDs = {
      findByKey(catalog, messagingKey)->id, findByKey(catalog, "bundle_id|exact|com.adobe.reader")->id,
      findByKey(catalog, "bundle_id|exact|com.adobe.adobedigitaleditions.app")->id};
  std::vector<RuleRecord> expectedKept = catalog;
  std::erase_if(expectedKept, [&](const RuleRecord& r) {
    return std::find(replacedIDs.begin(), replacedIDs.end(), r.id) != replacedIDs.end();
  });
  EXPECT_EQ(std::vector<RuleRecord>(overlaid.begin(), overlaid.end() - 3), expectedKept);

  // The messaging service turns neutral; its web client keeps the catalog's longer rule.
  const FrontmostAppEventPayload safari = app("com.apple.Safari", "Safari");
  const std::string domain(kOverlayMessagingDomain);
  EXPECT_EQ(resolve(safari, page(domain), overlaid).effectiveClassification, kNeutral);
  EXPECT_EQ(resolve(safari, page("web." + domain), overlaid).effectiveClassification, kDistracting);
  EXPECT_EQ(resolve(safari, page(domain), catalog).effectiveClassification, kDistracting);
  EXPECT_EQ(appClassification("com.adobe.Reader", "Adobe Acrobat Reader", overlaid), kProductive);
  EXPECT_EQ(appClassification("com.adobe.Reader", "Adobe Acrobat Reader", catalog), kNeutral);
}

TEST(SessionModeOverlays, EachModeAddsItsOwnRules) {
  const std::vector<RuleRecord> catalog = defaultCatalog();
  const std::string messagingKey = "domain|suffix|" + std::string(kOverlayMessagingDomain);
  for (FocusSessionMode mode : {FocusSessionMode::screenFocus, FocusSessionMode::cameraLess}) {
    const std::vector<RuleRecord> overlaid = applySessionModeOverlays(catalog, mode);
    ASSERT_EQ(overlaid.size(), catalog.size());
    EXPECT_EQ(overlaid.back(), sessionModeOverlayRules(mode).front());
    EXPECT_EQ(overlaid.back().classification, kNeutral);
    EXPECT_EQ(findByKey(overlaid, "bundle_id|exact|com.adobe.reader")->classification, kNeutral);
  }
  EXPECT_EQ(applySessionModeOverlays(catalog, FocusSessionMode::strictAccountability), catalog);
  EXPECT_EQ(applySessionModeOverlays(catalog, std::nullopt), catalog);
}

TEST(SessionModeOverlays, ApplyingTwiceEqualsOnce) {
  for (FocusSessionMode mode : allCases<FocusSessionMode>()) {
    const std::vector<RuleRecord> once = applySessionModeOverlays(defaultCatalog(), mode);
    EXPECT_EQ(applySessionModeOverlays(once, mode), once) << rawValue(mode);
  }
}

TEST(SessionModeOverlays, UserRuleWithTheKeyStands) {
  const RuleRecord catalogReader = rule("catalog.bundle_id.exact.com.adobe.reader", RuleKind::bundleID,
                                        RuleMatchType::exact, "com.adobe.Reader", kNeutral);
  RuleRecord userReader = rule("7D3C1C9E-0000-4000-8000-000000000001", RuleKind::bundleID, RuleMatchType::exact,
                               "  COM.ADOBE.READER ", kDistracting, false);
  const std::vector<RuleRecord> rules = {catalogReader, userReader};
  const std::vector<RuleRecord> overlaid = applySessionModeOverlays(rules, FocusSessionMode::mixedStudy);
  // The reader overlay is not added, and the catalog rule with that key stays; the other two are added.
  ASSERT_EQ(overlaid.size(), 4u);
  EXPECT_EQ(overlaid[0], catalogReader);
  EXPECT_EQ(overlaid[1], userReader);
  EXPECT_EQ(overlaid[2].kind, RuleKind::domain);
  EXPECT_EQ(overlaid[3].matchValue, "com.adobe.adobedigitaleditions.app");

  // A suffix rule of the user's has another key and does not block the exact overlay.
  userReader.matchType = RuleMatchType::suffix;
  const std::vector<RuleRecord> replaced =
      applySessionModeOverlays({catalogReader, userReader}, FocusSessionMode::mixedStudy);
  ASSERT_EQ(replaced.size(), 4u);
  EXPECT_EQ(replaced[0], userReader);
  EXPECT_EQ(replaced[2].id, "overlay.mixed_study.bundle_id.exact.com.adobe.reader");
}

TEST(SessionModeOverlays, ReclassifiedCatalogRuleIsStillReplaced) {
  // One-click reclassification keeps the catalog id, so the overlay still applies.
  const RuleRecord reclassified = rule("catalog.bundle_id.exact.com.adobe.reader", RuleKind::bundleID,
                                       RuleMatchType::exact, "com.adobe.Reader", kDistracting);
  const std::vector<RuleRecord> overlaid = applySessionModeOverlays({reclassified}, FocusSessionMode::mixedStudy);
  EXPECT_EQ(std::count_if(overlaid.begin(), overlaid.end(),
                          [](const RuleRecord& r) { return r.id == "catalog.bundle_id.exact.com.adobe.reader"; }),
            0);
  EXPECT_EQ(appClassification("com.adobe.Reader", "Reader", overlaid), kProductive);
}

}  // namespace
}  // namespace lanternmoss
