#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {
namespace {

namespace Catalog = RuleCatalogLibrary;
using K = RuleKind;
using C = RuleClassification;
using T = RuleCatalogTemplate;

// POSIX collation orders ASCII by code point, which gives the tests an independent reference.
const LocaleContext kPosix = LocaleContext::make("en_US_POSIX", "UTC");
const LocaleContext kEnglish = LocaleContext::make("en_US", "UTC");

std::string idOf(const Catalog::RuleSeed& seed) { return Catalog::ruleID(seed.kind, seed.matchType, seed.matchValue); }

std::set<std::string> idsOf(const std::vector<Catalog::RuleSeed>& seeds) {
  std::set<std::string> ids;
  for (const auto& seed : seeds) ids.insert(idOf(seed));
  return ids;
}

// Rules per (kind, classification), in the column order the counts are given in.
struct KindCounts {
  int familyDistracting = 0, bundleProductive = 0, bundleNeutral = 0, bundleDistracting = 0;
  int domainProductive = 0, domainNeutral = 0, domainDistracting = 0, other = 0;
  bool operator==(const KindCounts&) const = default;
};

template <class Row>
KindCounts countByKind(const std::vector<Row>& rows) {
  KindCounts counts;
  for (const auto& row : rows) {
    const auto c = row.classification;
    switch (row.kind) {
      case K::appFamily:
        (c == C::distracting ? counts.familyDistracting : counts.other)++;
        break;
      case K::bundleID:
        (c == C::productive ? counts.bundleProductive
         : c == C::neutral  ? counts.bundleNeutral
                            : counts.bundleDistracting)++;
        break;
      case K::domain:
        (c == C::productive ? counts.domainProductive
         : c == C::neutral  ? counts.domainNeutral
                            : counts.domainDistracting)++;
        break;
    }
  }
  return counts;
}

std::map<std::string, RuleRecord> byID(const std::vector<RuleRecord>& rules) {
  std::map<std::string, RuleRecord> map;
  for (const auto& rule : rules) map.emplace(rule.id, rule);
  return map;
}

std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

TEST(RuleCatalogTemplate, ListsFiveCasesAndReadsOnlyTheirExactRawValues) {
  const std::vector<T> expected{T::default_, T::minimal, T::developer, T::student, T::knowledgeWork};
  EXPECT_EQ(allCases<T>(), expected);
  for (const auto& [text, parsed] :
       std::vector<std::pair<std::string, std::optional<T>>>{{"default", T::default_},
                                                             {"minimal", T::minimal},
                                                             {"developer", T::developer},
                                                             {"student", T::student},
                                                             {"knowledge_work", T::knowledgeWork},
                                                             {"Default", std::nullopt},
                                                             {"knowledge-work", std::nullopt},
                                                             {"KNOWLEDGE_WORK", std::nullopt},
                                                             {"knowledgeWork", std::nullopt},
                                                             {" minimal", std::nullopt},
                                                             {"", std::nullopt}}) {
    EXPECT_EQ(fromRawValue<T>(text), parsed) << text;
    if (parsed) {
      EXPECT_EQ(rawValue(*parsed), text);
      EXPECT_EQ(identity(*parsed), text);
      EXPECT_EQ(toJson(*parsed), Json(text));
    }
  }
}

TEST(RuleCatalogSeedLists, EachListHoldsItsRowsWithTheCatalogsMatchTypes) {
  struct Row {
    std::string name;
    KindCounts counts;
  };
  // Columns: family distracting; bundle productive, neutral, distracting; domain productive, neutral, distracting.
  const std::vector<Row> table{
      {"ownAppSeeds", {0, 0, 1, 0, 0, 0, 0}},
      {"primaryBrowserSeeds", {0, 0, 3, 0, 0, 0, 0}},
      {"coreAppSeeds", {0, 5, 1, 3, 0, 0, 0}},
      {"minimalBrowserSeeds", {0, 0, 6, 0, 0, 0, 0}},
      {"sharedGameFamilies", {20, 0, 0, 0, 0, 0, 0}},
      {"aiAndCodingApps", {0, 34, 0, 0, 0, 0, 0}},
      {"productiveAppSeeds", {0, 50, 0, 0, 0, 0, 0}},
      {"neutralAppSeeds", {0, 0, 35, 0, 0, 0, 0}},
      {"distractingAppSeeds", {0, 0, 0, 11, 0, 0, 0}},
      {"starterDomainSeeds", {0, 0, 0, 0, 6, 2, 9}},
      {"toolDomainSeeds", {0, 0, 0, 0, 10, 0, 0}},
      {"everydayDomainSeeds", {0, 0, 0, 0, 0, 3, 2}},
      {"productiveApps", {0, 33, 0, 0, 0, 0, 0}},
      {"neutralApps", {0, 0, 13, 0, 0, 0, 0}},
      {"distractingApps", {0, 0, 0, 7, 0, 0, 0}},
      {"productiveDomains", {0, 0, 0, 0, 128, 0, 0}},
      {"neutralDomains", {0, 0, 0, 0, 0, 107, 0}},
      {"distractingDomains", {0, 0, 0, 0, 0, 0, 104}},
      {"productiveToolApps", {0, 59, 0, 0, 0, 0, 0}},
      {"neutralUtilityApps", {0, 0, 142, 0, 0, 0, 0}},
      {"distractingMediaApps", {0, 0, 0, 10, 0, 0, 0}},
      {"assistantDomainSeeds", {0, 0, 0, 0, 1, 0, 0}},
      {"portalDomainSeeds", {0, 0, 0, 0, 0, 19, 0}},
      {"socialDomainSeeds", {0, 0, 0, 0, 0, 0, 3}},
      {"developerSeeds", {0, 5, 0, 0, 10, 0, 0}},
      {"studentSeeds", {0, 3, 0, 0, 9, 0, 0}},
      {"studentNeutralSeeds", {0, 0, 0, 0, 0, 2, 0}},
      {"knowledgeWorkSeeds", {0, 2, 1, 0, 6, 1, 0}},
      {"knowledgeWorkMailSeeds", {0, 0, 1, 0, 0, 2, 0}},
  };
  ASSERT_EQ(Catalog::seedLists().size(), 29u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& list = Catalog::seedLists()[i];
    EXPECT_EQ(list.name, table[i].name);
    EXPECT_EQ(countByKind(list.seeds), table[i].counts) << list.name;
    // Within one list no two rows share an id.
    EXPECT_EQ(idsOf(list.seeds).size(), list.seeds.size()) << list.name;
    for (const auto& seed : list.seeds) {
      EXPECT_EQ(seed.matchType, seed.kind == K::domain ? RuleMatchType::suffix : RuleMatchType::exact)
          << list.name << " " << seed.matchValue;
      EXPECT_TRUE(seed.enabled) << seed.matchValue;
      EXPECT_FALSE(seed.matchValue.empty()) << list.name;
    }
  }
  EXPECT_THROW(Catalog::seedList("noSuchSeeds"), std::out_of_range);
}

TEST(RuleCatalogSeedLists, NamedValuesStayAsGiven) {
  const auto values = [](std::string_view list) {
    std::vector<std::string> out;
    for (const auto& seed : Catalog::seedList(list)) out.push_back(seed.matchValue);
    return out;
  };
  EXPECT_EQ(values("ownAppSeeds"), std::vector<std::string>{"com.velmora.Lanternmoss"});
  EXPECT_EQ(values("primaryBrowserSeeds"),
            (std::vector<std::string>{"com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser"}));
  EXPECT_EQ(values("minimalBrowserSeeds"),
            (std::vector<std::string>{"org.mozilla.firefox", "org.mozilla.firefoxmozilla-release",
                                      "com.google.Chromeuniversal", "com.brave.Browser", "com.microsoft.edgemac",
                                      "com.operasoftware.Opera"}));
  EXPECT_EQ(values("sharedGameFamilies"), (std::vector<std::string>{"League of Legends",
                                                                    "Asphalt Legends",
                                                                    "Asphalt 8",
                                                                    "Resident Evil 4",
                                                                    "Solitaire Epic",
                                                                    "Block Blast",
                                                                    "MultiCraft",
                                                                    "Among Us",
                                                                    "Township",
                                                                    "Wuthering Waves",
                                                                    "Geometry Dash",
                                                                    "Crimson Desert",
                                                                    "The Sims 2 Super Collection",
                                                                    "inZOI",
                                                                    "Purple Place",
                                                                    "Death Stranding Directors Cut",
                                                                    "Total War Rome Remastered",
                                                                    "Papa's Paleteria To Go",
                                                                    "Incredibox",
                                                                    "Control Ultimate Edition"}));

  // Values quoted for a list, with the classification that list gives them.
  const std::vector<std::tuple<std::string, std::string, C>> quoted{
      {"coreAppSeeds", "com.apple.iWork.Pages", C::productive},
      {"coreAppSeeds", "com.apple.Notes", C::productive},
      {"coreAppSeeds", "com.apple.Preview", C::productive},
      {"coreAppSeeds", "com.tinyspeck.slackmacgap", C::neutral},
      {"coreAppSeeds", "com.hnc.Discord", C::distracting},
      {"coreAppSeeds", "com.spotify.client", C::distracting},
      {"coreAppSeeds", "com.apple.TV", C::distracting},
      {"aiAndCodingApps", "com.openai.atlas", C::productive},
      {"aiAndCodingApps", "com.apple.dt.Xcode", C::productive},
      {"aiAndCodingApps", "com.microsoft.VSCode", C::productive},
      {"aiAndCodingApps", "com.apple.Terminal", C::productive},
      {"aiAndCodingApps", "com.jetbrains.intellij", C::productive},
      {"aiAndCodingApps", "com.docker.docker", C::productive},
      {"productiveAppSeeds", "com.microsoft.Word", C::productive},
      {"productiveAppSeeds", "com.microsoft.Excel", C::productive},
      {"productiveAppSeeds", "com.apple.FinalCutApp", C::productive},
      {"distractingAppSeeds", "com.tencent.xinWeChat", C::distracting},
      {"neutralApps", "com.apple.mail", C::neutral},
      {"neutralApps", "us.zoom.xos", C::neutral},
      {"neutralApps", "com.apple.finder", C::neutral},
      {"distractingApps", "com.apple.Music", C::distracting},
      {"distractingApps", "com.apple.podcasts", C::distracting},
      {"distractingApps", "com.valvesoftware.steam", C::distracting},
      {"neutralUtilityApps", "com.adobe.Reader", C::neutral},
      {"neutralUtilityApps", "com.adobe.adobedigitaleditions.app", C::neutral},
      {"knowledgeWorkMailSeeds", "com.apple.mail", C::neutral},
      // The messaging domain that session-mode overlays make neutral, and its web client, which stays distracting.
      {"distractingDomains", "whatsapp.com", C::distracting},
      {"distractingDomains", "web.whatsapp.com", C::distracting},
  };
  for (const auto& [list, value, classification] : quoted) {
    const auto& seeds = Catalog::seedList(list);
    const auto found = std::find_if(seeds.begin(), seeds.end(), [&](const auto& s) { return s.matchValue == value; });
    ASSERT_NE(found, seeds.end()) << list << " lacks " << value;
    EXPECT_EQ(found->classification, classification) << value;
  }
}

TEST(RuleCatalogSeedLists, RepeatsAreExactlyTheStatedOverlaps) {
  // Lists of the default seeds, in composition order, and the rows a later list repeats of an earlier one.
  const std::vector<std::string> defaultLists{
      "ownAppSeeds",          "primaryBrowserSeeds", "coreAppSeeds",        "sharedGameFamilies",
      "aiAndCodingApps",      "productiveAppSeeds",  "neutralAppSeeds",     "distractingAppSeeds",
      "starterDomainSeeds",   "toolDomainSeeds",     "everydayDomainSeeds", "productiveApps",
      "neutralApps",          "distractingApps",     "productiveDomains",   "neutralDomains",
      "distractingDomains",   "productiveToolApps",  "neutralUtilityApps",  "distractingMediaApps",
      "assistantDomainSeeds", "portalDomainSeeds",   "socialDomainSeeds"};
  const std::map<std::pair<std::string, std::string>, std::size_t> stated{
      {{"aiAndCodingApps", "productiveApps"}, 21},        {{"coreAppSeeds", "productiveApps"}, 3},
      {{"productiveAppSeeds", "productiveApps"}, 3},      {{"coreAppSeeds", "neutralApps"}, 1},
      {{"coreAppSeeds", "distractingApps"}, 3},           {{"starterDomainSeeds", "productiveDomains"}, 5},
      {{"toolDomainSeeds", "productiveDomains"}, 5},      {{"starterDomainSeeds", "neutralDomains"}, 2},
      {{"everydayDomainSeeds", "neutralDomains"}, 2},     {{"starterDomainSeeds", "distractingDomains"}, 9},
      {{"everydayDomainSeeds", "distractingDomains"}, 2}, {{"distractingAppSeeds", "distractingMediaApps"}, 1},
  };
  for (std::size_t i = 0; i < defaultLists.size(); ++i) {
    const auto earlier = idsOf(Catalog::seedList(defaultLists[i]));
    const auto& earlierSeeds = Catalog::seedList(defaultLists[i]);
    for (std::size_t j = i + 1; j < defaultLists.size(); ++j) {
      std::size_t repeats = 0;
      for (const auto& seed : Catalog::seedList(defaultLists[j])) {
        if (!earlier.contains(idOf(seed))) continue;
        ++repeats;
        // In the default seeds a repeat never changes the classification.
        const auto original = std::find_if(earlierSeeds.begin(), earlierSeeds.end(),
                                           [&](const auto& s) { return idOf(s) == idOf(seed); });
        EXPECT_EQ(original->classification, seed.classification) << seed.matchValue;
      }
      const auto it = stated.find({defaultLists[i], defaultLists[j]});
      EXPECT_EQ(repeats, it == stated.end() ? 0u : it->second) << defaultLists[i] << " / " << defaultLists[j];
    }
  }
}

TEST(RuleCatalogSeedLists, TemplateListsMostlyRepeatTheDefaultSeeds) {
  const auto defaults = byID(Catalog::rulesFromSeeds(Catalog::defaultSeeds(), kPosix));
  const auto inDefault = [&](std::initializer_list<std::string_view> lists) {
    std::size_t rows = 0, repeated = 0;
    for (auto list : lists)
      for (const auto& seed : Catalog::seedList(list)) {
        ++rows;
        repeated += defaults.contains(idOf(seed));
      }
    return std::pair{rows, repeated};
  };
  EXPECT_EQ(inDefault({"developerSeeds"}), (std::pair<std::size_t, std::size_t>{15, 14}));
  EXPECT_EQ(inDefault({"studentSeeds", "studentNeutralSeeds"}), (std::pair<std::size_t, std::size_t>{14, 13}));
  EXPECT_EQ(inDefault({"knowledgeWorkSeeds", "knowledgeWorkMailSeeds"}), (std::pair<std::size_t, std::size_t>{13, 10}));

  // Both office-suite domains that the student template makes neutral are productive domains by default.
  const auto productiveDomainIDs = idsOf(Catalog::seedList("productiveDomains"));
  for (const auto& seed : Catalog::seedList("studentNeutralSeeds")) {
    EXPECT_TRUE(productiveDomainIDs.contains(idOf(seed))) << seed.matchValue;
    EXPECT_EQ(defaults.at(idOf(seed)).classification, C::productive) << seed.matchValue;
  }
}

TEST(RuleCatalogSeedLists, ComposedListsConcatenateTheirPartsInOrder) {
  const auto concat = [](std::initializer_list<std::string_view> names) {
    std::vector<Catalog::RuleSeed> seeds;
    for (auto name : names) {
      const auto& part = Catalog::seedList(name);
      seeds.insert(seeds.end(), part.begin(), part.end());
    }
    return seeds;
  };
  EXPECT_EQ(Catalog::coreSeeds(), concat({"ownAppSeeds", "primaryBrowserSeeds", "coreAppSeeds"}));
  EXPECT_EQ(Catalog::minimalSeeds(),
            concat({"ownAppSeeds", "primaryBrowserSeeds", "minimalBrowserSeeds", "sharedGameFamilies"}));
  auto expectedDefault = Catalog::baseSeeds();
  const auto rest =
      concat({"toolDomainSeeds", "everydayDomainSeeds", "productiveApps", "neutralApps", "distractingApps",
              "productiveDomains", "neutralDomains", "distractingDomains", "productiveToolApps", "neutralUtilityApps",
              "distractingMediaApps", "assistantDomainSeeds", "portalDomainSeeds", "socialDomainSeeds"});
  expectedDefault.insert(expectedDefault.end(), rest.begin(), rest.end());
  EXPECT_EQ(Catalog::defaultSeeds(), expectedDefault);
  EXPECT_EQ(Catalog::templateSeeds(T::default_), Catalog::defaultSeeds());
  EXPECT_EQ(Catalog::templateSeeds(T::minimal), Catalog::minimalSeeds());
  EXPECT_EQ(Catalog::sharedGameFamilies(), Catalog::seedList("sharedGameFamilies"));
  // Built once: every call hands out the same list.
  EXPECT_EQ(&Catalog::defaultSeeds(), &Catalog::defaultSeeds());
}

TEST(RuleCatalogTemplates, SeedRowsRulesAndCountsPerKindAndClassification) {
  struct Row {
    T catalogTemplate;
    std::size_t seedRows;
    std::size_t rules;
    KindCounts counts;
  };
  const std::vector<Row> table{
      {T::default_, 821, 764, {20, 154, 194, 27, 135, 127, 107}},
      {T::minimal, 30, 30, {20, 0, 10, 0, 0, 0, 0}},
      {T::developer, 836, 765, {20, 154, 194, 27, 136, 127, 107}},
      {T::student, 835, 765, {20, 154, 194, 27, 134, 129, 107}},
      {T::knowledgeWork, 834, 767, {20, 154, 194, 27, 137, 128, 107}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(rawValue(row.catalogTemplate)));
    EXPECT_EQ(Catalog::templateSeeds(row.catalogTemplate).size(), row.seedRows);
    const auto rules = Catalog::rules(row.catalogTemplate, kEnglish);
    EXPECT_EQ(rules.size(), row.rules);
    EXPECT_EQ(countByKind(rules), row.counts);

    std::set<std::string> ids;
    for (const auto& rule : rules) {
      EXPECT_TRUE(rule.enabled) << rule.id;
      EXPECT_TRUE(rule.id.starts_with("catalog.")) << rule.id;
      EXPECT_TRUE(Catalog::isCatalogRuleID(rule.id)) << rule.id;
      EXPECT_EQ(rule.id, Catalog::ruleID(rule.kind, rule.matchType, rule.matchValue));
      ids.insert(rule.id);
    }
    EXPECT_EQ(ids.size(), rules.size());

    const auto map = byID(rules);
    const auto own = map.find("catalog.bundle_id.exact.com.velmora.lanternmoss");
    ASSERT_NE(own, map.end());
    EXPECT_EQ(own->second.classification, C::neutral);
    EXPECT_EQ(own->second.matchValue, "com.velmora.Lanternmoss");
  }
  EXPECT_EQ(Catalog::rulesFromSeeds(Catalog::defaultSeeds(), kEnglish), Catalog::rules(T::default_, kEnglish));
}

TEST(RuleCatalogTemplates, SpecialisedTemplatesDifferFromDefaultOnlyInTheirDomains) {
  const auto defaults = byID(Catalog::rules(T::default_, kPosix));
  struct Difference {
    std::vector<RuleRecord> added;
    std::vector<std::pair<RuleRecord, RuleRecord>> changed;
  };
  const auto differenceFromDefault = [&](T catalogTemplate) {
    Difference difference;
    const auto rules = Catalog::rules(catalogTemplate, kPosix);
    for (const auto& rule : rules) {
      const auto found = defaults.find(rule.id);
      if (found == defaults.end())
        difference.added.push_back(rule);
      else if (!(found->second == rule))
        difference.changed.emplace_back(found->second, rule);
    }
    EXPECT_EQ(rules.size(), defaults.size() + difference.added.size());
    return difference;
  };
  const auto classes = [](const std::vector<RuleRecord>& rules) {
    std::multiset<std::pair<K, C>> out;
    for (const auto& rule : rules) out.insert({rule.kind, rule.classification});
    return out;
  };

  const auto developer = differenceFromDefault(T::developer);
  EXPECT_EQ(classes(developer.added), (std::multiset<std::pair<K, C>>{{K::domain, C::productive}}));
  EXPECT_TRUE(developer.changed.empty());

  const auto student = differenceFromDefault(T::student);
  EXPECT_EQ(classes(student.added), (std::multiset<std::pair<K, C>>{{K::domain, C::productive}}));
  ASSERT_EQ(student.changed.size(), 2u);
  std::set<std::string> moved;
  for (const auto& [before, after] : student.changed) {
    EXPECT_EQ(before.kind, K::domain);
    EXPECT_EQ(before.classification, C::productive);
    EXPECT_EQ(after.classification, C::neutral);
    moved.insert(after.id);
  }
  EXPECT_EQ(moved, idsOf(Catalog::seedList("studentNeutralSeeds")));

  const auto knowledgeWork = differenceFromDefault(T::knowledgeWork);
  EXPECT_EQ(classes(knowledgeWork.added),
            (std::multiset<std::pair<K, C>>{
                {K::domain, C::productive}, {K::domain, C::productive}, {K::domain, C::neutral}}));
  EXPECT_TRUE(knowledgeWork.changed.empty());
}

TEST(RuleCatalogTemplates, MinimalHoldsTheGameFamiliesThenTheNeutralAppsInOrder) {
  std::vector<std::string> values;
  for (const auto& rule : Catalog::rules(T::minimal, kEnglish)) values.push_back(rule.matchValue);
  const std::vector<std::string> expected{
      // app_family, case-insensitive: "Asphalt 8" before "Asphalt Legends", "inZOI" among the I's.
      "Among Us", "Asphalt 8", "Asphalt Legends", "Block Blast", "Control Ultimate Edition", "Crimson Desert",
      "Death Stranding Directors Cut", "Geometry Dash", "Incredibox", "inZOI", "League of Legends", "MultiCraft",
      "Papa's Paleteria To Go", "Purple Place", "Resident Evil 4", "Solitaire Epic", "The Sims 2 Super Collection",
      "Total War Rome Remastered", "Township", "Wuthering Waves",
      // bundle_id, all neutral.
      "com.apple.Safari", "com.brave.Browser", "com.google.Chrome", "com.google.Chromeuniversal",
      "com.microsoft.edgemac", "com.operasoftware.Opera", "com.velmora.Lanternmoss", "company.thebrowser.Browser",
      "org.mozilla.firefox", "org.mozilla.firefoxmozilla-release"};
  EXPECT_EQ(values, expected);
}

TEST(RuleCatalogTemplates, EveryTemplateIsInKindThenCaseInsensitiveValueOrder) {
  for (T catalogTemplate : allCases<T>()) {
    // Under POSIX collation the order of these ASCII values is the byte order of their lowercase forms.
    const auto rules = Catalog::rules(catalogTemplate, kPosix);
    for (std::size_t i = 1; i < rules.size(); ++i) {
      const auto previous = std::pair{std::string(rawValue(rules[i - 1].kind)), asciiLower(rules[i - 1].matchValue)};
      const auto current = std::pair{std::string(rawValue(rules[i].kind)), asciiLower(rules[i].matchValue)};
      // Strictly ascending: the catalog holds no two rules that the order cannot tell apart.
      EXPECT_LT(previous, current) << rawValue(catalogTemplate);
    }
  }
}

TEST(RuleCatalogRuleIDs, SlugIsTheLowercasedValueWithBlanksAsDashes) {
  const std::vector<std::tuple<K, RuleMatchType, std::string, std::string>> cases{
      {K::bundleID, RuleMatchType::exact, "com.apple.Safari", "catalog.bundle_id.exact.com.apple.safari"},
      {K::appFamily, RuleMatchType::exact, "Papa's Paleteria To Go", "catalog.app_family.exact.papa's-paleteria-to-go"},
      {K::appFamily, RuleMatchType::exact, "Among Us", "catalog.app_family.exact.among-us"},
      {K::domain, RuleMatchType::suffix, "News.YCombinator.com", "catalog.domain.suffix.news.ycombinator.com"},
      // Nothing is trimmed; only U+0020 becomes a dash, a tab stays.
      {K::appFamily, RuleMatchType::suffix, " Two  Blanks\t", "catalog.app_family.suffix.-two--blanks\t"},
      // Unicode default lowercasing, whatever the user's locale: the capital dotted I keeps its dot.
      {K::appFamily, RuleMatchType::exact, "ÉCOLE Straße İ", "catalog.app_family.exact.école-straße-i̇"},
      {K::domain, RuleMatchType::exact, "", "catalog.domain.exact."},
  };
  for (const auto& [kind, matchType, value, id] : cases) EXPECT_EQ(Catalog::ruleID(kind, matchType, value), id);
  EXPECT_FALSE(Catalog::isCatalogRuleID("overlay.mixed_study.bundle_id.exact.com.adobe.reader"));
  EXPECT_FALSE(Catalog::isCatalogRuleID("Catalog.bundle_id.exact.x"));
}

TEST(RuleCatalogRulesFromSeeds, SharedGameFamiliesGiveTwentyFamilyRules) {
  const auto rules = Catalog::rulesFromSeeds(Catalog::sharedGameFamilies(), kEnglish);
  ASSERT_EQ(rules.size(), 20u);
  for (const auto& rule : rules) {
    EXPECT_EQ(rule.kind, K::appFamily);
    EXPECT_EQ(rule.matchType, RuleMatchType::exact);
    EXPECT_EQ(rule.classification, C::distracting);
    EXPECT_TRUE(rule.id.starts_with("catalog.app_family.exact.")) << rule.id;
  }
  const auto among = byID(rules).at("catalog.app_family.exact.among-us");
  EXPECT_EQ(among.matchValue, "Among Us");
}

TEST(RuleCatalogRulesFromSeeds, LaterSeedWithTheSameIDReplacesTheEarlierRuleEntirely) {
  const auto seed = [](std::string value, C classification, bool enabled) {
    return Catalog::RuleSeed{K::appFamily, RuleMatchType::exact, std::move(value), classification, enabled};
  };
  const auto rules =
      Catalog::rulesFromSeeds({seed("Block Blast", C::distracting, true), seed("Zed", C::neutral, true),
                               seed("block-blast", C::productive, false), seed("BLOCK BLAST", C::neutral, true)},
                              kEnglish);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], (RuleRecord{"catalog.app_family.exact.block-blast", K::appFamily, RuleMatchType::exact,
                                  "BLOCK BLAST", C::neutral, true}));
  EXPECT_EQ(rules[1].matchValue, "Zed");

  const auto disabled = Catalog::rulesFromSeeds(
      {seed("Block Blast", C::distracting, true), seed("block-blast", C::productive, false)}, kEnglish);
  ASSERT_EQ(disabled.size(), 1u);
  EXPECT_EQ(disabled[0].matchValue, "block-blast");
  EXPECT_EQ(disabled[0].classification, C::productive);
  EXPECT_FALSE(disabled[0].enabled);

  EXPECT_TRUE(Catalog::rulesFromSeeds({}, kEnglish).empty());
}

TEST(RuleCatalogRulesFromSeeds, SortsByKindThenValueInTheGivenLocale) {
  const auto values = Catalog::seeds({"zebra.example", "Öl.example", "ol.example", "Apple.example", "banana.example"},
                                     C::neutral, true, K::domain, RuleMatchType::suffix);
  auto input = values;
  input.push_back({K::bundleID, RuleMatchType::exact, "a.first", C::productive, true});
  input.push_back({K::appFamily, RuleMatchType::exact, "zzz", C::distracting, true});
  const auto order = [&](const LocaleContext& locale) {
    std::vector<std::string> out;
    for (const auto& rule : Catalog::rulesFromSeeds(input, locale)) out.push_back(rule.matchValue);
    return out;
  };
  // English collation puts "Ö" with "O"; Swedish puts it after "Z". Case never separates values.
  EXPECT_EQ(order(kEnglish), (std::vector<std::string>{"zzz", "a.first", "Apple.example", "banana.example",
                                                       "ol.example", "Öl.example", "zebra.example"}));
  EXPECT_EQ(order(LocaleContext::make("sv_SE", "UTC")),
            (std::vector<std::string>{"zzz", "a.first", "Apple.example", "banana.example", "ol.example",
                                      "zebra.example", "Öl.example"}));
  EXPECT_EQ(order(kPosix)[2], "Apple.example");
  // An unusable locale id still sorts case-insensitively.
  EXPECT_EQ(order(LocaleContext::make("not a locale!", "UTC"))[2], "Apple.example");
}

TEST(RuleCatalogRulesFromSeeds, SeedsKeepTheValuesOrderAndFields) {
  EXPECT_TRUE(Catalog::seeds({}, C::neutral, true, K::domain, RuleMatchType::suffix).empty());
  const auto seeds = Catalog::seeds({"b", "a"}, C::distracting, false, K::bundleID, RuleMatchType::suffix);
  ASSERT_EQ(seeds.size(), 2u);
  EXPECT_EQ(seeds[0], (Catalog::RuleSeed{K::bundleID, RuleMatchType::suffix, "b", C::distracting, false}));
  EXPECT_EQ(seeds[1].matchValue, "a");
}

TEST(RuleCatalogRulesFromSeeds, ConcurrentFirstUsesSeeTheSameLists) {
  std::vector<const std::vector<Catalog::RuleSeed>*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &Catalog::templateSeeds(T::student); });
  for (auto& thread : threads) thread.join();
  for (const auto* list : seen) EXPECT_EQ(list, seen.front());
  EXPECT_EQ(seen.front()->size(), 835u);
}

}  // namespace
}  // namespace lanternmoss
