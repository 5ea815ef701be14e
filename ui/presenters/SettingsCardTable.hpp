#pragma once

// The settings screen's fixed texts: its nine cards in their order, the three export cards and
// the local-data controls with their confirmation.

#include <array>
#include <string_view>

#include "coordinator/ExportFileKind.hpp"

namespace lanternmoss {

enum class SettingsCard {
  scoring,
  sampling,
  cameraCapture,
  automaticSessions,
  notifications,
  browserSetup,
  attentionChecks,
  telemetry,
  technicalDetails
};

struct SettingsCardHeading {
  SettingsCard card;
  std::string_view title;
  std::string_view subtitle;
};

struct SettingsExportCard {
  ExportFileKind kind;
  std::string_view title;
  std::string_view description;
};

struct SettingsCardTable {
  // The column's spacing between cards.
  static constexpr int cardSpacing = 20;
  // The explanatory rows of the grouped forms, and the columns of the two stacked cards.
  static constexpr int browserColumnSpacing = 14;
  static constexpr int technicalColumnSpacing = 14;
  // The adaptive grids of browser and export cards.
  static constexpr int gridMinimumColumnWidth = 220;
  static constexpr int gridSpacing = 16;
  static constexpr int buttonSpacing = 10;

  static const std::array<SettingsCardHeading, 9>& cards();
  static const SettingsCardHeading& heading(SettingsCard card);
  // JSON archive, sessions CSV, timeline CSV.
  static const std::array<SettingsExportCard, 3>& exportCards();

  static constexpr std::string_view exportIntro =
      "Activity stays local unless you explicitly export it. Choose the format that fits the tool you want to use "
      "next.";
  static constexpr std::string_view exportAction = "Export";
  static constexpr std::string_view exportSymbol = "square.and.arrow.up";
  static constexpr std::string_view localDataTitle = "Local Data Controls";
  static constexpr std::string_view localDataDetail =
      "Delete recorded sessions, event logs, timeline segments, rules, settings, onboarding state, and local "
      "preferences from this computer. Telemetry settings return to the current build default. Export first if you "
      "want a "
      "copy.";
  static constexpr std::string_view deleteTitle = "Delete Local Data";
  static constexpr std::string_view deleteSymbol = "trash";
  static constexpr std::string_view confirmationTitle = "Delete Local Data?";
  static constexpr std::string_view confirmationMessage =
      "This resets Lanternmoss on this computer by deleting local session history, events, rules, settings, onboarding "
      "state, and local preferences. Telemetry settings return to the current build default. This cannot be undone "
      "unless you exported a copy first.";
  static constexpr std::string_view cancelTitle = "Cancel";
};

}  // namespace lanternmoss
