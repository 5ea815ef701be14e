#pragma once

// The analytics screen's trust and record cards: the four status tiles of "Reliability" and
// the three all-time records (best, longest uninterrupted, worst) with the texts of a record's
// hero card, fact tiles and primary-distraction line, or the card's sentence while the record
// does not exist.

#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/LocaleContext.hpp"
#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionView;

struct ReliabilityTile {
  std::string label{};
  std::string value{};
  NamedColor valueColor = NamedColor::secondary;
  std::string detail{};

  bool operator==(const ReliabilityTile&) const = default;
};

// What the tiles read of the coordinator.
struct ReliabilityFacts {
  std::string cameraStatusTitle{};
  std::string cameraDetail{};
  std::optional<CameraHealth> liveCameraHealth{};
  std::string browserStatusTitle{};
  std::string browserStatusDetail{};
  std::optional<Date> lastBrowserExtensionMessageAt{};
  std::string notificationStatusTitle{};
  std::string notificationStatusDetail{};
  NotificationPermissionState notificationPermission = NotificationPermissionState::notDetermined;
  bool telemetryProviderEnabled = false;
  bool telemetryConfigured = false;
  bool telemetryEnabled = false;
  std::string telemetryStatusDetail{};

  static ReliabilityFacts of(const SessionView& coordinator);
};

// "Camera", "Browser Extension", "Notifications", "Telemetry".
std::vector<ReliabilityTile> reliabilityTiles(const ReliabilityFacts& facts);

enum class DashboardRecordKind { best, longestUninterrupted, worst };

struct DashboardRecordCard {
  std::string title{};
  std::string subtitle{};
  std::string emptyText{};
  bool showsShare = false;
};

// The card around each kind of record, in the screen's order.
const DashboardRecordCard& dashboardRecordCard(DashboardRecordKind kind);

struct DashboardRecordFact {
  std::string label{};
  std::string value{};

  bool operator==(const DashboardRecordFact&) const = default;
};

struct DashboardRecordPresentation {
  static constexpr const char* kShareSubject = "My best Lanternmoss session";

  DashboardRecordKind kind = DashboardRecordKind::best;
  NamedColor accent = NamedColor::green;
  std::string badgeText{};
  std::string badgeSymbol{};
  std::string sessionTitle{};
  std::string startDate{};
  std::string outcomeText{};
  std::string outcomeSymbol{};
  std::string headlineLabel{};
  std::string headlineValue{};
  std::string headlineCaption{};
  // "Focused", "Digital", "Phone", "Interruptions".
  std::vector<DashboardRecordFact> facts{};
  std::string primaryLine{};
  std::string primarySymbol{};
  bool showsShare = false;
  // The text handed to the share menu; only with the share control.
  std::string shareText{};

  static DashboardRecordPresentation make(const SessionSnapshot& snapshot, DashboardRecordKind kind,
                                          const LocaleContext& locale);
  bool operator==(const DashboardRecordPresentation&) const = default;
};

}  // namespace lanternmoss
