#include "model/ExportTexts.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "model/FormattingDates.hpp"
#include "model/Json.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

constexpr std::array<std::string_view, 17> kSessionSummaryHeader{
    "session_id",    "started_at",      "ended_at",      "status",          "session_origin", "goal_text",
    "sampling_mode", "session_mode",    "focus_seconds", "neutral_seconds", "phone_seconds",  "digital_seconds",
    "away_seconds",  "unknown_seconds", "focus_rate",    "interruptions",   "primary_source"};

constexpr std::array<std::string_view, 21> kStateTimelineHeader{"segment_id",
                                                                "session_id",
                                                                "state",
                                                                "reason",
                                                                "started_at",
                                                                "ended_at",
                                                                "duration_seconds",
                                                                "source_label",
                                                                "app_bundle_id",
                                                                "app_label",
                                                                "domain",
                                                                "camera_health",
                                                                "camera_person_present",
                                                                "camera_phone_visible",
                                                                "camera_study_material_visible",
                                                                "camera_study_material_confidence",
                                                                "camera_study_material_kind",
                                                                "camera_head_pose",
                                                                "camera_display_attention",
                                                                "camera_attention_mode",
                                                                "camera_attention_evidence"};

// printf's "%.Nf" (exact binary value, correctly rounded), always with a decimal point.
std::string fixed(double value, int decimals) {
  char buffer[400];  // the largest double has 309 integer digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string seconds(double value) { return fixed(value, 3); }
std::string date(Date value) { return iso8601FractionalFormatter.string(value); }
std::string boolean(bool value) { return value ? "true" : "false"; }
std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

template <class E>
std::string raw(E value) {
  return std::string(rawValue(value));
}
template <class E>
std::string raw(const std::optional<E>& value) {
  return value ? raw(*value) : std::string();
}

template <std::size_t N>
CSVRow headerRow(const std::array<std::string_view, N>& header) {
  return CSVRow(header.begin(), header.end());
}

}  // namespace

std::string csvText(const std::vector<CSVRow>& rows) {
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += '\n';
    for (std::size_t f = 0; f < rows[r].size(); ++f) {
      if (f > 0) out += ',';
      out += '"';
      for (const char c : rows[r][f]) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
  }
  return out;
}

CSVRow sessionSummaryCSVRow(const SessionSnapshot& snapshot) {
  const FocusSessionRecord& s = snapshot.session;
  const SessionBreakdown& b = snapshot.breakdown;
  // Attention time counts as tracked time for the rate although it has no column; setup does not count.
  const double tracked = b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown;
  return {s.id,
          date(s.startedAt),
          s.endedAt ? date(*s.endedAt) : std::string(),
          raw(s.status),
          raw(s.sessionOrigin),
          text(s.goalText),
          raw(s.samplingMode),
          raw(s.sessionMode),
          seconds(b.focused),
          seconds(b.neutral),
          seconds(b.phone),
          seconds(b.digital),
          seconds(b.away),
          seconds(b.unknown),
          fixed(tracked > 0 ? b.focused / tracked : 0.0, 4),
          std::to_string(b.interruptions),
          text(snapshot.primarySource)};
}

std::string sessionSummaryCSV(const std::vector<SessionSnapshot>& snapshots) {
  std::vector<CSVRow> rows{headerRow(kSessionSummaryHeader)};
  for (const auto& snapshot : snapshots) rows.push_back(sessionSummaryCSVRow(snapshot));
  return csvText(rows);
}

CSVRow stateTimelineCSVRow(const StateSegmentRecord& segment) {
  const DerivedStatePayload& p = segment.payload;
  const double duration = segment.endedAt - segment.startedAt;
  CSVRow row{std::to_string(segment.id),
             segment.sessionID,
             raw(segment.state),
             segment.reason,
             date(segment.startedAt),
             date(segment.endedAt),
             seconds(duration > 0 ? duration : 0.0),
             text(p.sourceLabel),
             std::string(),  // the payload carries no bundle identifier
             p.app ? p.app->label : std::string(),
             p.domain ? p.domain->label : std::string()};
  if (const auto& camera = p.camera) {
    row.insert(row.end(), {raw(camera->health), boolean(camera->person), boolean(camera->phone),
                           boolean(camera->studyMaterialVisible), fixed(camera->studyMaterialConfidence, 3),
                           raw(camera->studyMaterialKind), raw(camera->headPose), raw(camera->displayAttention),
                           raw(camera->attentionMode), text(camera->attentionEvidence)});
  } else {
    row.resize(kStateTimelineHeader.size());
  }
  return row;
}

std::string stateTimelineCSV(const std::vector<StateSegmentRecord>& segments) {
  std::vector<CSVRow> rows{headerRow(kStateTimelineHeader)};
  for (const auto& segment : segments) rows.push_back(stateTimelineCSVRow(segment));
  return csvText(rows);
}

std::string prettyPrintedJSONString(std::string_view data) {
  try {
    // Text nested deeper than the JSON layer's limit is refused, so it comes back as it is.
    const Json value = parseJson(data);
    return writeJson(value, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
  } catch (const std::exception&) {
    return repairUtf8(data);
  }
}

}  // namespace lanternmoss
