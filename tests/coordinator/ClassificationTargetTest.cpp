#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coordinator/ClassificationTarget.hpp"
#include "model/ApplicationIdentity.hpp"

namespace lanternmoss {
namespace {

using Snapshot = ActivityClassificationSnapshot;

TEST(ClassificationTarget, TheLiveTargetIsTheBrowsersSiteOrTheAppInFrontButNeverThisApp) {
  struct Case {
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> appName;
    std::optional<std::string> domain;
    std::optional<RuleTarget> target;
  };
  const std::vector<Case> cases{
      {"nothing in front", std::nullopt, "Code", "example.org", std::nullopt},
      {"a browser with a page", "com.apple.Safari", "Safari", "news.example.org",
       RuleTarget{RuleKind::domain, "news.example.org", "news.example.org"}},
      {"a browser before its first page", "com.google.Chrome", "Chrome", std::nullopt, std::nullopt},
      {"this application", std::string(kOwnApplicationBundleID), "Lanternmoss", "example.org", std::nullopt},
      {"an app with its name", "com.editor.Code", " Code ", "example.org",
       RuleTarget{RuleKind::bundleID, "com.editor.Code", "Code"}},
      {"an app without a name", "com.editor.Code", std::nullopt, std::nullopt,
       RuleTarget{RuleKind::bundleID, "com.editor.Code", "com.editor.Code"}},
      {"the login window", "com.apple.loginwindow", "loginwindow", std::nullopt,
       RuleTarget{RuleKind::bundleID, "com.apple.loginwindow", "Lock Screen"}},
  };
  for (const Case& c : cases) EXPECT_EQ(liveClassificationTarget(c.bundleID, c.appName, c.domain), c.target) << c.name;
}

TEST(ClassificationTarget, ASegmentsTargetFollowsItsReasonThenItsSourceLabel) {
  const Snapshot domain{" YouTube.com ", "distracting", " youtube.com "};
  const Snapshot app{"Safari", "neutral", "com.apple.Safari"};
  const Snapshot blankApp{"Chat", "distracting", "  "};
  const RuleTarget domainTarget{RuleKind::domain, "youtube.com", "YouTube.com"};
  const RuleTarget appTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"};
  const auto payload = [](std::optional<std::string> reason, std::optional<Snapshot> a, std::optional<Snapshot> d,
                          std::optional<std::string> source) {
    DerivedStatePayload p;
    p.rawReason = std::move(reason);
    p.app = std::move(a);
    p.domain = std::move(d);
    p.sourceLabel = std::move(source);
    return p;
  };
  struct Case {
    std::string name;
    DerivedStatePayload payload;
    std::optional<RuleTarget> target;
  };
  const std::vector<Case> cases{
      {"distracting domain", payload("distracting_domain", app, domain, std::nullopt), domainTarget},
      {"paused for a domain, only the app known", payload("auto_pause_distracting_domain", app, std::nullopt, {}),
       appTarget},
      {"distracting app", payload("distracting_app", app, domain, "YouTube.com"), appTarget},
      {"distracting app with a blank match value", payload("distracting_app", blankApp, domain, std::nullopt),
       std::nullopt},
      {"source label names the app, case aside", payload("productive_app", app, domain, "  SAFARI "), appTarget},
      {"source label names the site", payload("neutral_domain", app, domain, "youtube.COM"), domainTarget},
      {"source label names neither, two candidates", payload("neutral_app", app, domain, "Mail"), std::nullopt},
      {"source label names neither, one candidate", payload("neutral_app", std::nullopt, domain, "Mail"), domainTarget},
      {"source label names neither, no candidate", payload("neutral_app", blankApp, std::nullopt, "Mail"),
       std::nullopt},
      {"blank source label", payload(std::nullopt, std::nullopt, domain, "  "), std::nullopt},
      {"no source label", payload(std::nullopt, std::nullopt, domain, std::nullopt), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(payloadClassificationTarget(c.payload, LocaleContext::make("en_US", "UTC")), c.target) << c.name;
}

TEST(ClassificationTarget, TheSourceLabelIsComparedForTheReadersLocale) {
  DerivedStatePayload p;
  p.rawReason = "neutral_app";
  p.app = Snapshot{"Işık", "neutral", "com.example.isik"};
  p.domain = Snapshot{"example.org", "neutral", "example.org"};
  p.sourceLabel = "IŞIK";
  const RuleTarget app{RuleKind::bundleID, "com.example.isik", "Işık"};
  EXPECT_EQ(payloadClassificationTarget(p, LocaleContext::make("tr_TR", "UTC")), app);
  // Elsewhere the capital I belongs to a dotted i, so the label matches neither candidate.
  EXPECT_EQ(payloadClassificationTarget(p, LocaleContext::make("en_US", "UTC")), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
