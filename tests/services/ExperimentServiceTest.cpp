#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/AppCopyBundleStore.hpp"
#include "services/ExperimentDefinition.hpp"
#include "services/ExperimentService.hpp"

namespace lanternmoss {
namespace {

using Source = ExperimentAssignmentSource;

struct Exposure {
  ExperimentAssignment assignment;
  std::string surface;
  bool operator==(const Exposure&) const = default;
};

// The coordinator's side of the service: switches a test can flip and a record of what
// the service asked and reported.
class ExperimentHarness : public ::testing::Test {
 protected:
  ExperimentService service(bool experimentsEnabled) {
    return ExperimentService(
        experimentsEnabled,
        {.isTelemetryEnabled =
             [this] {
               ++telemetryQuestions;
               return telemetryAnswers.empty() ? telemetryEnabled : popAnswer();
             },
         .assignmentLoader =
             [this](ExperimentKey key) {
               ++loads;
               return ExperimentAssignment{key, flagVariant, Source::postHogFlag};
             },
         .copyStringLoader = [](ExperimentKey key, ExperimentVariant variant,
                                AppCopyField field) { return AppCopyBundleStore::copyString(key, variant, field); },
         .exposureTracker =
             [this](const ExperimentAssignment& assignment, std::string_view surface) {
               exposures.push_back({assignment, std::string(surface)});
             },
         .flagReloader = [] {}});
  }
  bool popAnswer() {
    const bool answer = telemetryAnswers.front();
    telemetryAnswers.erase(telemetryAnswers.begin());
    return answer;
  }

  bool telemetryEnabled = true;
  std::vector<bool> telemetryAnswers;  // answered first, one per question, when not empty
  ExperimentVariant flagVariant = ExperimentVariant::privacyFirst;
  int telemetryQuestions = 0;
  int loads = 0;
  std::vector<Exposure> exposures;
};

TEST_F(ExperimentHarness, ExperimentsSwitchedOffGiveControlAndAskNothing) {
  ExperimentService experiments = service(false);
  const ExperimentAssignment expected{ExperimentKey::browserSetupCopyV1, ExperimentVariant::control,
                                      Source::experimentsDisabled};
  EXPECT_EQ(experiments.resolveAssignment(ExperimentKey::browserSetupCopyV1, "settings", true), expected);
  EXPECT_EQ(telemetryQuestions, 0);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(exposures.empty());
  EXPECT_EQ(experiments.copyString(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptTitle),
            "Start Focus Session");
}

TEST_F(ExperimentHarness, TelemetryOffGivesControlWithoutLoadingOrReporting) {
  telemetryEnabled = false;
  ExperimentService experiments = service(true);
  const ExperimentAssignment expected{ExperimentKey::sessionStartCopyV1, ExperimentVariant::control,
                                      Source::telemetryDisabled};
  EXPECT_EQ(experiments.resolveAssignment(ExperimentKey::sessionStartCopyV1, "session_start_prompt"), expected);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(exposures.empty());
  EXPECT_TRUE(experiments.exposedAssignments().empty());
}

TEST_F(ExperimentHarness, TelemetrySwitchedOffWhileLoadingReturnsTheLoadedAssignmentUnreported) {
  telemetryAnswers = {true, false};
  ExperimentService experiments = service(true);
  EXPECT_EQ(experiments.resolveAssignment(ExperimentKey::browserSetupCopyV1).variant, ExperimentVariant::privacyFirst);
  EXPECT_TRUE(exposures.empty());
  EXPECT_TRUE(experiments.exposedAssignments().empty());
}

TEST_F(ExperimentHarness, EachExperimentVariantAndSurfaceIsReportedOncePerProcessUnlessForced) {
  ExperimentService experiments = service(true);
  const ExperimentAssignment browser{ExperimentKey::browserSetupCopyV1, ExperimentVariant::privacyFirst,
                                     Source::postHogFlag};
  struct Step {
    std::optional<std::string_view> surface;
    bool force;
    std::optional<std::string> reportedOn;
  };
  const std::vector<Step> steps = {
      {"home_browser_card", false, "browser_setup"},  // not one of its surfaces: the default
      {std::nullopt, false, std::nullopt},            // the default again
      {"browser_setup", false, std::nullopt},
      {"settings", false, "settings"},
      {"launch_onboarding", false, "launch_onboarding"},
      {"settings", false, std::nullopt},
      {"settings", true, "settings"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.surface.value_or("none")) + (step.force ? " forced" : ""));
    exposures.clear();
    EXPECT_EQ(experiments.resolveAssignment(ExperimentKey::browserSetupCopyV1, step.surface, step.force), browser);
    if (step.reportedOn)
      EXPECT_EQ(exposures, (std::vector<Exposure>{{browser, *step.reportedOn}}));
    else
      EXPECT_TRUE(exposures.empty());
  }

  exposures.clear();
  flagVariant = ExperimentVariant::control;  // another variant is another exposure
  experiments.resolveAssignment(ExperimentKey::browserSetupCopyV1, "settings");
  EXPECT_EQ(exposures.size(), 1u);
  EXPECT_EQ(experiments.exposedAssignments(),
            (std::set<std::string, std::less<>>{
                "browser_setup_copy_v1:privacy_first:browser_setup", "browser_setup_copy_v1:privacy_first:settings",
                "browser_setup_copy_v1:privacy_first:launch_onboarding", "browser_setup_copy_v1:control:settings"}));
}

TEST_F(ExperimentHarness, ScreenTextsFollowTheAssignmentWithoutReporting) {
  flagVariant = ExperimentVariant::outcomeFramed;
  ExperimentService experiments = service(true);
  EXPECT_EQ(experiments.copyString(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptHeadline),
            "What outcome should this session support?");
  telemetryEnabled = false;
  EXPECT_EQ(experiments.copyString(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptHeadline),
            "What should this session be called?");
  EXPECT_TRUE(exposures.empty());
}

TEST(ExperimentCopy, BuiltInTextsPerVariantFallBackToControl) {
  struct Case {
    ExperimentKey key;
    ExperimentVariant variant;
    AppCopyField field;
    std::string_view text;
  };
  constexpr std::string_view browserControl =
      "Lanternmoss works without browser extensions, but browser activity becomes much more accurate once Google "
      "Chrome can send active-domain updates from the frontmost browser page during a running session.";
  const std::vector<Case> cases = {
      {ExperimentKey::browserSetupCopyV1, ExperimentVariant::control, AppCopyField::browserSetupBannerDetail,
       browserControl},
      {ExperimentKey::browserSetupCopyV1, ExperimentVariant::outcomeFramed, AppCopyField::browserSetupBannerDetail,
       browserControl},
      {ExperimentKey::browserSetupCopyV1, ExperimentVariant::privacyFirst, AppCopyField::browserSetupBannerDetail,
       "Browser setup is optional. Google Chrome only sends active-domain updates from the frontmost browser page "
       "during a running session, and those updates stay local so Lanternmoss can classify browser activity without "
       "sending full history off this computer."},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::control, AppCopyField::sessionStartPromptTitle,
       "Start Focus Session"},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::privacyFirst, AppCopyField::sessionStartPromptTitle,
       "Start Focus Session"},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptTitle,
       "Start a Focus Session"},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::control, AppCopyField::sessionStartPromptHeadline,
       "What should this session be called?"},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptHeadline,
       "What outcome should this session support?"},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::control, AppCopyField::sessionStartPromptDetail,
       "Optional. Leave it blank to use Study, or enter a short label you will recognize later."},
      {ExperimentKey::sessionStartCopyV1, ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptDetail,
       "Optional. Leave it blank to use Study, or enter a short label for the task or result you want this session to "
       "move forward."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.variant)) + " " + std::string(rawValue(c.field)));
    EXPECT_EQ(AppCopyBundleStore::copyString(c.key, c.variant, c.field), c.text);
  }
}

TEST(ExperimentCopy, FeatureFlagsSelectOnlyTheExperimentsOwnVariants) {
  struct Case {
    ExperimentKey key;
    bool analyticsEnabled;
    std::optional<std::string_view> flag;
    ExperimentVariant variant;
    Source source;
  };
  const std::vector<Case> cases = {
      {ExperimentKey::browserSetupCopyV1, true, "privacy_first", ExperimentVariant::privacyFirst, Source::postHogFlag},
      {ExperimentKey::browserSetupCopyV1, true, "control", ExperimentVariant::control, Source::postHogFlag},
      {ExperimentKey::browserSetupCopyV1, true, "outcome_framed", ExperimentVariant::control, Source::controlFallback},
      {ExperimentKey::sessionStartCopyV1, true, "outcome_framed", ExperimentVariant::outcomeFramed,
       Source::postHogFlag},
      {ExperimentKey::sessionStartCopyV1, true, "Outcome_Framed", ExperimentVariant::control, Source::controlFallback},
      {ExperimentKey::sessionStartCopyV1, true, std::nullopt, ExperimentVariant::control, Source::controlFallback},
      {ExperimentKey::sessionStartCopyV1, false, "outcome_framed", ExperimentVariant::control,
       Source::telemetryDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag.value_or("no flag")));
    EXPECT_EQ(experimentAssignmentFromFlag(c.key, c.analyticsEnabled, c.flag),
              (ExperimentAssignment{c.key, c.variant, c.source}));
  }
}

}  // namespace
}  // namespace lanternmoss
