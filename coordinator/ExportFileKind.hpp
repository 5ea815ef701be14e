#pragma once

// The three files the user can export, with what their save panel and banner say. The raw
// value is the export's type in telemetry.

#include <array>
#include <string_view>

#include "model/RawValue.hpp"

namespace lanternmoss {

enum class ExportFileKind { archiveJSON, sessionsCSV, timelineCSV };

template <>
struct RawValues<ExportFileKind> {
  static constexpr std::string_view typeName = "ExportFileKind";
  static constexpr std::array table{rawCase(ExportFileKind::archiveJSON, "archive_json"),
                                    rawCase(ExportFileKind::sessionsCSV, "sessions_csv"),
                                    rawCase(ExportFileKind::timelineCSV, "state_timeline_csv")};
  static constexpr bool withoutJsonCoding = true;
};

// The screens' name for the same choice.
using ExportKind = ExportFileKind;

struct ExportFileTexts {
  std::string_view panelTitle;
  std::string_view suggestedFileName;
  // "Exported <word> to <file>."
  std::string_view bannerWord;
};

constexpr ExportFileTexts exportFileTexts(ExportFileKind kind) {
  switch (kind) {
    case ExportFileKind::archiveJSON:
      return {"Export Technical Archive", "Lanternmoss-technical-archive.json", "technical archive"};
    case ExportFileKind::sessionsCSV:
      return {"Export Session Summary CSV", "Lanternmoss-session-summary.csv", "session summary CSV"};
    case ExportFileKind::timelineCSV:
      return {"Export State Timeline CSV", "Lanternmoss-state-timeline.csv", "state timeline CSV"};
  }
  return {};
}

}  // namespace lanternmoss
