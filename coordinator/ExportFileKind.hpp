#pragma once

// The three files the user can export, with what their save panel, banner and telemetry say.

#include <string_view>

#include "coordinator/RulesManagement.hpp"

namespace lanternmoss {

enum class ExportFileKind { archiveJSON, sessionsCSV, timelineCSV };

// The screens' name for the same choice.
using ExportKind = ExportFileKind;

struct ExportFileTexts {
  std::string_view panelTitle;
  std::string_view suggestedFileName;
  // "Exported <word> to <file>."
  std::string_view bannerWord;
  ExportType telemetryType;
};

constexpr ExportFileTexts exportFileTexts(ExportFileKind kind) {
  switch (kind) {
    case ExportFileKind::archiveJSON:
      return {"Export Technical Archive", "Lanternmoss-technical-archive.json", "technical archive",
              ExportType::archiveJSON};
    case ExportFileKind::sessionsCSV:
      return {"Export Session Summary CSV", "Lanternmoss-session-summary.csv", "session summary CSV",
              ExportType::sessionsCSV};
    case ExportFileKind::timelineCSV:
      return {"Export State Timeline CSV", "Lanternmoss-state-timeline.csv", "state timeline CSV",
              ExportType::stateTimelineCSV};
  }
  return {};
}

}  // namespace lanternmoss
