#include "ui/presenters/SettingsCardTable.hpp"

namespace lanternmoss {

const std::array<SettingsCardHeading, 9>& SettingsCardTable::cards() {
  static constexpr std::array<SettingsCardHeading, 9> table{{
      {SettingsCard::scoring, "Scoring", "Choose whether neutral activity still counts as focus."},
      {SettingsCard::sampling, "Sampling", "Keep the detector practical in v1."},
      {SettingsCard::cameraCapture, "Camera Capture",
       "Frames stay on-device; adjust capture cost against small-object detail when this computer supports both."},
      {SettingsCard::automaticSessions, "Automatic Sessions",
       "Launch Lanternmoss at login and start a quiet background session automatically."},
      {SettingsCard::notifications, "Notifications",
       "Show local state-change notifications while sessions are running."},
      {SettingsCard::browserSetup, "Browser Setup", "Keep browser tracking accessible after first launch."},
      {SettingsCard::attentionChecks, "Attention Checks",
       "Optional on-device checks for whether you're looking at the screen."},
      {SettingsCard::telemetry, "Telemetry", "Anonymous telemetry stays optional and can be managed here later."},
      {SettingsCard::technicalDetails, "Technical Details",
       "Export technical data when you need to inspect or share it outside the app."},
  }};
  return table;
}

const SettingsCardHeading& SettingsCardTable::heading(SettingsCard card) {
  return cards()[static_cast<std::size_t>(card)];
}

const std::array<SettingsExportCard, 3>& SettingsCardTable::exportCards() {
  static constexpr std::array<SettingsExportCard, 3> table{{
      {ExportFileKind::archiveJSON, "JSON Archive",
       "Recorded sessions, events, rules, and derived segments for the current export scope."},
      {ExportFileKind::sessionsCSV, "Sessions CSV",
       "Flat summary rows for recent sessions that work well in spreadsheets."},
      {ExportFileKind::timelineCSV, "Timeline CSV",
       "Derived state segments for the selected session or current session."},
  }};
  return table;
}

}  // namespace lanternmoss
