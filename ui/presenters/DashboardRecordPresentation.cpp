#include "ui/presenters/DashboardRecordPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "services/TelemetryConfiguration.hpp"
#include "ui/presenters/DashboardPresentation.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

ReliabilityFacts ReliabilityFacts::of(const SessionView& c) {
  ReliabilityFacts facts;
  facts.cameraStatusTitle = lanternmoss::cameraStatusTitle(c);
  facts.cameraDetail = lanternmoss::cameraDetailText(c);
  facts.liveCameraHealth = c.inputs.liveCameraHealth.get();
  facts.browserStatusTitle = lanternmoss::browserStatusTitle(c);
  facts.browserStatusDetail = lanternmoss::browserStatusDetail(c);
  facts.lastBrowserExtensionMessageAt = c.inputs.lastBrowserExtensionMessageAt.get();
  facts.notificationStatusTitle = lanternmoss::notificationStatusTitle(c);
  facts.notificationStatusDetail = lanternmoss::notificationStatusDetail(c);
  facts.notificationPermission = c.notifications.notificationPermissionState.get();
  facts.telemetryProviderEnabled = c.telemetryPolicy().enablesAnyProvider();
  facts.telemetryConfigured = c.telemetryConfiguration().isConfigured();
  facts.telemetryEnabled = c.settings.telemetryEnabled.get();
  facts.telemetryStatusDetail = lanternmoss::telemetryStatusDetail(c);
  return facts;
}

std::vector<ReliabilityTile> reliabilityTiles(const ReliabilityFacts& f) {
  const auto colour = [](bool good) { return good ? NamedColor::green : NamedColor::secondary; };
  const std::string telemetryValue = f.telemetryProviderEnabled && f.telemetryConfigured
                                         ? (f.telemetryEnabled ? "Enabled" : "Disabled")
                                         : "Not Configured";
  return {
      {"Camera", f.cameraStatusTitle, colour(f.liveCameraHealth == CameraHealth::ok), f.cameraDetail},
      {"Browser Extension", f.browserStatusTitle, colour(f.lastBrowserExtensionMessageAt.has_value()),
       f.browserStatusDetail},
      {"Notifications", f.notificationStatusTitle,
       colour(f.notificationPermission == NotificationPermissionState::authorized), f.notificationStatusDetail},
      {"Telemetry", telemetryValue, colour(f.telemetryEnabled), f.telemetryStatusDetail},
  };
}

const DashboardRecordCard& dashboardRecordCard(DashboardRecordKind kind) {
  static const DashboardRecordCard best{
      "All-Time Best", "Your completed session with the most focused time.",
      "Finish a completed session with some focused time to unlock your all-time best.", true};
  static const DashboardRecordCard longest{
      "Longest Uninterrupted", "Your longest clean session with zero interruptions.",
      "Finish a clean session with no interruptions to unlock this record.", false};
  static const DashboardRecordCard worst{
      "All-Time Worst", "Your completed session with the most distraction time.",
      "Finish a completed session with distraction time to see your roughest result.", false};
  switch (kind) {
    case DashboardRecordKind::best:
      return best;
    case DashboardRecordKind::longestUninterrupted:
      return longest;
    case DashboardRecordKind::worst:
      return worst;
  }
  return best;
}

DashboardRecordPresentation DashboardRecordPresentation::make(const SessionSnapshot& snapshot, DashboardRecordKind kind,
                                                              const LocaleContext& locale) {
  DashboardRecordPresentation p;
  p.kind = kind;
  const SessionBreakdown& b = snapshot.breakdown;
  const double tracked = b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown;
  const double rate = tracked > 0 ? b.focused / tracked : 0;
  const double distraction = b.attention + b.phone + b.digital + b.away;
  const std::string rateText = percentText(rate) + " focus rate";
  p.sessionTitle = lanternmoss::sessionTitle(snapshot.session.goalText, snapshot.session.startedAt, locale);
  p.startDate = mediumDateFormatter(locale).string(snapshot.session.startedAt);
  switch (kind) {
    case DashboardRecordKind::best:
      p.accent = NamedColor::green;
      p.badgeText = "All-time best";
      p.badgeSymbol = "trophy.fill"_symbol;
      if (b.interruptions < 1) {
        p.outcomeText = "Clean run with no interruptions";
        p.outcomeSymbol = "checkmark.circle.fill"_symbol;
      } else {
        p.outcomeText = std::to_string(b.interruptions) + " interruptions across the session";
        p.outcomeSymbol = "bolt.fill"_symbol;
      }
      p.headlineLabel = "Focused Time";
      p.headlineValue = dashboardClockText(b.focused);
      p.headlineCaption = rateText;
      break;
    case DashboardRecordKind::longestUninterrupted:
      p.accent = NamedColor::mint;
      p.badgeText = "Longest uninterrupted";
      p.badgeSymbol = "bolt.shield.fill"_symbol;
      p.outcomeText = "No interruptions from start to finish";
      p.outcomeSymbol = "checkmark.circle.fill"_symbol;
      p.headlineLabel = "Uninterrupted Focus";
      p.headlineValue = dashboardClockText(b.focused);
      p.headlineCaption = "0 interruptions";
      break;
    case DashboardRecordKind::worst:
      p.accent = NamedColor::orange;
      p.badgeText = "All-time worst";
      p.badgeSymbol = "tornado"_symbol;
      if (distraction > 0) {
        p.outcomeText = dashboardClockText(distraction) + " lost to distractions";
        p.outcomeSymbol = "exclamationmark.triangle.fill"_symbol;
      } else {
        p.outcomeText = "No distraction time landed in this session";
        p.outcomeSymbol = "xmark.circle.fill"_symbol;
      }
      p.headlineLabel = "Distracted Time";
      p.headlineValue = dashboardClockText(distraction);
      p.headlineCaption = rateText;
      break;
  }
  p.facts = {{"Focused", dashboardClockText(b.focused)},
             {"Digital", dashboardClockText(b.digital)},
             {"Phone", dashboardClockText(b.phone)},
             {"Interruptions", std::to_string(b.interruptions)}};
  if (snapshot.primarySource) {
    p.primaryLine = "Primary distraction: " + *snapshot.primarySource + ".";
    p.primarySymbol = "sparkles"_symbol;
  } else if (kind == DashboardRecordKind::worst) {
    p.primaryLine = "No single distraction dominated, but focus never settled.";
    p.primarySymbol = "exclamationmark.bubble.fill"_symbol;
  } else {
    p.primaryLine = "No dominant distraction source broke this session.";
    p.primarySymbol = "checkmark.shield.fill"_symbol;
  }
  p.showsShare = dashboardRecordCard(kind).showsShare;
  if (p.showsShare) p.shareText = shareSummaryText(snapshot);
  return p;
}

}  // namespace lanternmoss
