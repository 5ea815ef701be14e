// The two operations of BucketStore over all local data: the technical archive (one compact
// JSON document with the newest sessions, the raw events and state segments, and every rule;
// nothing reads an archive back) and the wipe.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/BucketStore.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {

constexpr std::int64_t kExportedSessionLimit = 100;

// Emptied in this order by the wipe; bucket_definitions stays.
constexpr const char* kWipeStatements[] = {
    "DELETE FROM state_segments;", "DELETE FROM bucket_events;", "DELETE FROM focus_sessions;",
    "DELETE FROM rules;",          "DELETE FROM app_settings;",
};

constexpr const char* kNewestSessions =
    "SELECT * FROM focus_sessions\n"
    "ORDER BY started_at DESC\n"
    "LIMIT ?;";
constexpr const char* kSessionEvents = "SELECT * FROM bucket_events WHERE session_id = ? ORDER BY ts ASC, id ASC;";
constexpr const char* kSessionSegments =
    "SELECT * FROM state_segments WHERE session_id = ? ORDER BY started_at ASC, id ASC;";
constexpr const char* kAllEvents = "SELECT * FROM bucket_events ORDER BY ts ASC, id ASC;";
constexpr const char* kAllSegments = "SELECT * FROM state_segments ORDER BY started_at ASC, id ASC;";

// JSON has no infinity, and files written before times were checked may hold one (SQLite
// turns a NaN into NULL, so nothing else non-finite is stored). The row stays in the archive,
// its time the largest finite number of the same sign, which no real time comes near.
double archivedTime(double seconds) {
  return std::isinf(seconds) ? std::copysign(std::numeric_limits<double>::max(), seconds) : seconds;
}

FocusSessionRecord archivedSession(FocusSessionRecord session) {
  session.startedAt = archivedTime(session.startedAt);
  if (session.endedAt) session.endedAt = archivedTime(*session.endedAt);
  session.createdAt = archivedTime(session.createdAt);
  session.updatedAt = archivedTime(session.updatedAt);
  return session;
}

// Event and segment rows are copied column by column, payloads as text and raw values
// unchecked, so even a malformed row is listed.
Json archiveEvent(const SQLiteRow& row) {
  JsonObjectWriter out;
  out.set("id", readInteger(row, "id"));
  out.set("bucketID", readText(row, "bucket_id"));
  out.set("sessionID", readOptionalText(row, "session_id"));
  out.set("timestamp", archivedTime(readReal(row, "ts")));
  out.set("payloadJSON", readText(row, "payload_json"));
  return out.take();
}

Json archiveSegment(const SQLiteRow& row) {
  JsonObjectWriter out;
  out.set("id", readInteger(row, "id"));
  out.set("sessionID", readText(row, "session_id"));
  out.set("state", readText(row, "state"));
  out.set("startedAt", archivedTime(readReal(row, "started_at")));
  out.set("endedAt", archivedTime(readReal(row, "ended_at")));
  out.set("reason", readText(row, "reason"));
  out.set("payloadJSON", readText(row, "payload_json"));
  return out.take();
}

// The text is handed over in pieces of about this size: few calls for a large archive, and
// little held at once.
constexpr std::size_t kArchivePieceBytes = 1 << 20;

// The envelope is written member by member, and each list element as its row is stepped: a
// whole database's events would otherwise be held as rows and again as one JSON tree. In the
// readable layout every value goes through the same writer with the indentation and key order
// the re-print gives a whole document, at the level where it stands.
class ArchiveWriter {
 public:
  ArchiveWriter(BucketStore::ArchiveLayout layout, const BucketStore::ArchiveSink& write)
      : readable_(layout == BucketStore::ArchiveLayout::readable), write_(write) {
    text_.reserve(kArchivePieceBytes + kArchivePieceBytes / 4);
    text_ += '{';
  }

  void member(std::string_view key, const Json& value) {
    beginMember(key);
    appendJson(text_, value, options(1));
    handOverFullPiece();
  }

  // Rows mapped in query order.
  template <class Encode>
  void list(std::string_view key, Database& database, const std::string& sql, const std::vector<SQLiteValue>& bindings,
            Encode encode) {
    beginMember(key);
    text_ += '[';
    bool first = true;
    database.queryEach(sql, bindings, [&](const SQLiteRow& row) {
      if (!first) text_ += ',';
      first = false;
      newline(2);
      appendJson(text_, encode(row), options(2));
      handOverFullPiece();
    });
    if (!first) newline(1);
    text_ += ']';
  }

  void finish() {
    newline(0);
    text_ += '}';
    write_(text_);
    text_.clear();
  }

 private:
  JsonWriteOptions options(int depth) const {
    return readable_ ? JsonWriteOptions{.pretty = true, .sortKeys = true, .escapeSlashes = true, .depth = depth}
                     : JsonWriteOptions{};
  }

  void newline(int depth) {
    if (!readable_) return;
    text_ += '\n';
    text_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void beginMember(std::string_view key) {
    if (!firstMember_) text_ += ',';
    firstMember_ = false;
    newline(1);
    appendJson(text_, Json(std::string(key)), options(1));
    text_ += readable_ ? " : " : ":";
  }

  void handOverFullPiece() {
    if (text_.size() < kArchivePieceBytes) return;
    write_(text_);
    text_.clear();
  }

  const bool readable_;
  const BucketStore::ArchiveSink& write_;
  std::string text_;
  bool firstMember_ = true;
};

}  // namespace

std::string BucketStore::exportJSON(const std::optional<std::string>& sessionID) {
  std::string text;
  writeArchive(sessionID, ArchiveLayout::compact, [&text](std::string_view piece) { text += piece; });
  return text;
}

void BucketStore::writeArchive(const std::optional<std::string>& sessionID, ArchiveLayout layout,
                               const ArchiveSink& write) {
  // The store's coder: sessions' dates become seconds since 2001, while event and segment
  // times stay the stored seconds since 1970, so the archive carries both epochs.
  const JsonCoding coding{JsonDateForm::referenceSeconds};
  std::vector<SQLiteValue> sessionBinding;
  if (sessionID) sessionBinding.emplace_back(*sessionID);

  // Decoded like every other read of sessions, so one that no longer reads is left out.
  Json newestSessions = Json::array();
  for (const FocusSessionRecord& session : sessions(kNewestSessions, {kExportedSessionLimit}))
    newestSessions.push_back(toJson(archivedSession(session), coding));
  // Read in the usual order of the statements, before the events.
  const Json rules = toJson(allRules());
  ArchiveWriter archive(layout, write);
  const auto events = [&] {
    archive.list("bucketEvents", database_, sessionID ? kSessionEvents : kAllEvents, sessionBinding, archiveEvent);
  };
  const auto segments = [&] {
    archive.list("stateSegments", database_, sessionID ? kSessionSegments : kAllSegments, sessionBinding,
                 archiveSegment);
  };
  if (layout == ArchiveLayout::compact) {
    // The envelope's own order.
    archive.member("sessions", newestSessions);
    events();
    segments();
    archive.member("rules", rules);
  } else {
    // Keys in ascending order, as at every other level of the readable text; the two lists
    // of rows still stream, with the sessions and the rules held between them.
    events();
    archive.member("rules", rules);
    archive.member("sessions", newestSessions);
    segments();
  }
  archive.finish();
}

void BucketStore::deleteAllData() {
  Transaction transaction(database_);
  for (const char* statement : kWipeStatements) database_.execute(statement);
  bootstrapRules();
  transaction.commit();
}

}  // namespace lanternmoss
