#include "storage/BucketStore.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "model/FormattingUnicode.hpp"
#include "platform/Uuid.hpp"
#include "storage/ColumnReaders.hpp"
#include "storage/Schema.hpp"
#include "storage/SessionRow.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kDefaultGoal = "Study";

std::string raw(auto value) { return std::string(rawValue(value)); }

template <class E>
E requireRawValue(const SQLiteRow& row, std::string_view column, BucketStoreError (*error)()) {
  if (auto value = fromRawValue<E>(readText(row, column))) return *value;
  throw error();
}

}  // namespace

BucketStore::BucketStore(const std::string& path, const Clock& clock, std::chrono::milliseconds busyTimeout,
                         Logger logger, std::string programVersion)
    : database_(path, busyTimeout,
                [&programVersion, &logger](Database& database) {
                  requireKnownSchemaVersion(database, logger, programVersion);
                }),
      clock_(clock),
      logger_(std::move(logger)) {
  const auto schemaVersion = [this] {
    return readInteger(database_.query("PRAGMA schema_version;").at(0), "schema_version");
  };
  const std::int64_t before = schemaVersion();
  // A file that gains its tables keeps them whatever befalls the disk next: losing the last
  // moments of input is possible, losing the schema is not. Its commits wait for the disk, and
  // the log is copied into the file before any input is written. (On a file that has its
  // schema these statements write nothing, so nothing waits.)
  database_.setEveryCommitWaitsForDisk(true);
  createSchema(database_);
  seedBucketDefinitions(database_, currentTime());
  bootstrapRules();
  database_.setEveryCommitWaitsForDisk(false);
  if (schemaVersion() != before) database_.copyLogIntoFile();
}

BucketStore::BucketStore(ReadOnly, const std::string& path, const Clock& clock, std::chrono::milliseconds busyTimeout)
    : database_(path, busyTimeout), clock_(clock), logger_(kLogSubsystem, "Store"), keepsUnreadableRows_(true) {}

// ---- sessions ------------------------------------------------------------------------

SessionLifecycleMutation BucketStore::createSession(SamplingMode samplingMode,
                                                    const std::optional<std::string>& goalText,
                                                    bool requiresAttentionForFocus, FocusScoringMode scoringMode,
                                                    FocusSessionMode sessionMode, bool cameraTrackingEnabled,
                                                    bool phoneDetectionEnabled, SessionOrigin sessionOrigin,
                                                    const std::string& reason, Date startedAt) {
  requireRepresentableDate(startedAt, "The start of a session");
  const std::string id = makeUuid();
  std::string goal = goalText ? trimmingWhitespaceAndNewlines(*goalText) : std::string();
  if (goal.empty()) goal = kDefaultGoal;
  // Attention and phone detection need the camera; they are never stored on without it.
  const bool requiresAttention = requiresAttentionForFocus && cameraTrackingEnabled;
  const bool phoneDetection = phoneDetectionEnabled && cameraTrackingEnabled;

  // The session row and its start event are one fact: neither is kept without the other.
  Transaction transaction(database_);
  FocusSessionRecord row;
  row.id = id;
  row.startedAt = startedAt;
  row.status = SessionStatus::running;
  row.sessionOrigin = sessionOrigin;
  row.goalText = goal;
  row.samplingMode = samplingMode;
  row.createdAt = startedAt;
  row.updatedAt = startedAt;
  row.requiresAttentionForFocus = requiresAttention;
  row.scoringMode = scoringMode;
  row.sessionMode = sessionMode;
  row.cameraTrackingEnabled = cameraTrackingEnabled;
  row.phoneDetectionEnabled = phoneDetection;
  insertSessionRow(database_, row);
  FocusSessionRecord session = requireSession(id);
  auto event = appendEvent(BucketID::rawSession, id, startedAt, sessionStartPayload(session, reason));
  transaction.commit();
  return {std::move(session), std::move(event)};
}

SessionLifecycleMutation BucketStore::pauseSession(const std::string& id, const std::string& reason, Date at) {
  return changeSessionStatus(id, SessionLifecycleEvent::pause, SessionStatus::paused, reason, std::nullopt, reason, at);
}

SessionLifecycleMutation BucketStore::resumeSession(const std::string& id, Date at, const std::string& reason) {
  return changeSessionStatus(id, SessionLifecycleEvent::resume, SessionStatus::running, std::nullopt, std::nullopt,
                             reason, at);
}

SessionLifecycleMutation BucketStore::stopSession(const std::string& id, const std::string& reason, Date at) {
  return changeSessionStatus(id, SessionLifecycleEvent::stop, SessionStatus::stopped, std::nullopt, at, reason, at);
}

SessionLifecycleMutation BucketStore::changeSessionStatus(const std::string& id, SessionLifecycleEvent lifecycleEvent,
                                                          SessionStatus status,
                                                          const std::optional<std::string>& pauseReason,
                                                          std::optional<Date> endedAt, const std::string& reason,
                                                          Date at) {
  // The status change and the event recording it stand or fall together.
  Transaction transaction(database_);
  updateSessionStatus(id, status, pauseReason, endedAt, at);
  FocusSessionRecord session = requireSession(id);
  SessionEventPayload payload;
  payload.event = lifecycleEvent;
  payload.reason = reason;
  payload.samplingMode = session.samplingMode;
  auto event = appendEvent(BucketID::rawSession, id, at, payload);
  transaction.commit();
  return {std::move(session), std::move(event)};
}

void BucketStore::updateSessionStatus(const std::string& id, SessionStatus status,
                                      const std::optional<std::string>& pauseReason, std::optional<Date> endedAt,
                                      Date updatedAt) {
  if (endedAt) requireRepresentableDate(*endedAt, "The end of a session");
  requireRepresentableDate(updatedAt, "The time of a session change");
  database_.execute(
      "UPDATE focus_sessions\nSET status = ?, last_pause_reason = ?, ended_at = ?, updated_at = ?\nWHERE id = ?;",
      {raw(status), pauseReason, endedAt, updatedAt, id});
}

FocusSessionRecord BucketStore::updateSessionCameraSettings(const std::string& id, bool requiresAttentionForFocus,
                                                            bool cameraTrackingEnabled, bool phoneDetectionEnabled,
                                                            Date at) {
  requireRepresentableDate(at, "The time of a session change");
  database_.execute(
      "UPDATE focus_sessions\nSET requires_attention_for_focus = ?, camera_tracking_enabled = ?, "
      "phone_detection_enabled = ?, updated_at = ?\nWHERE id = ?;",
      {requiresAttentionForFocus && cameraTrackingEnabled, cameraTrackingEnabled,
       phoneDetectionEnabled && cameraTrackingEnabled, at, id});
  return requireSession(id);
}

FocusSessionRecord BucketStore::requireSession(const std::string& id) {
  if (auto session = sessionByID(id)) return std::move(*session);
  throw BucketStoreError::missingSession(id);
}

std::optional<FocusSessionRecord> BucketStore::sessionByID(const std::string& id) {
  return firstSession("SELECT * FROM focus_sessions\nWHERE id = ?\nLIMIT 1;", {id});
}

std::optional<FocusSessionRecord> BucketStore::latestUnfinishedSession() {
  // Every unfinished row, of which there is one at most unless a row no longer reads: such a
  // row must not hide the session the user is in.
  return firstSession("SELECT * FROM focus_sessions\nWHERE status != ?\nORDER BY started_at DESC;",
                      {raw(SessionStatus::stopped)});
}

std::vector<FocusSessionRecord> BucketStore::sessionsOverlapping(Date start, Date end) {
  return sessions(
      "SELECT * FROM focus_sessions\nWHERE started_at < ?\n  AND (ended_at IS NULL OR ended_at > ?)\n"
      "ORDER BY started_at DESC;",
      {end, start});
}

std::optional<FocusSessionRecord> BucketStore::firstSession(const std::string& sql,
                                                            const std::vector<SQLiteValue>& bindings) {
  auto found = sessions(sql, bindings);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<FocusSessionRecord> BucketStore::sessions(const std::string& sql,
                                                      const std::vector<SQLiteValue>& bindings) {
  return decodeReadableRows(StoreTable::focusSessions, database_.query(sql, bindings), &BucketStore::sessionFromRow);
}

std::string BucketStore::rowID(const SQLiteRow& row) {
  const SQLiteValue* idValue = row.find("id");
  return idValue && idValue->text() ? *idValue->text() : std::to_string(readInteger(row, "id"));
}

std::string BucketStore::rowID(const RowView& row) {
  const std::optional<std::string_view> text = row.text(0);
  return text ? std::string(*text) : std::to_string(readInteger(row, 0));
}

void BucketStore::noteUnreadableRow(std::string_view table, const std::string& id, std::string_view why) {
  // The screens read the same rows again and again; once is enough to find it.
  if (!unreadableRowsNoted_.emplace(table, id).second) return;
  if (keepsUnreadableRows_) {
    unreadableRowsKept_.push_back({std::string(table), id, std::string(why)});
    return;
  }
  logger_.error("Left out the unreadable " + std::string(table) + " row " + id + " (" + std::string(why) +
                "); it stays in the file as it is.");
}

std::vector<BucketStore::UnreadableRow> BucketStore::takeUnreadableRows() {
  return std::exchange(unreadableRowsKept_, {});
}

void BucketStore::noteUnreadableRows(const std::vector<UnreadableRow>& rows) {
  for (const UnreadableRow& row : rows) noteUnreadableRow(row.table, row.id, row.why);
}

FocusSessionRecord BucketStore::sessionFromRow(const SQLiteRow& row) {
  FocusSessionRecord session;
  session.status = requireRawValue<SessionStatus>(row, "status", &BucketStoreError::unknownSessionStatus);
  session.sessionOrigin =
      requireRawValue<SessionOrigin>(row, "session_origin", &BucketStoreError::unknownSessionOrigin);
  session.samplingMode = requireRawValue<SamplingMode>(row, "sampling_mode", &BucketStoreError::unknownSamplingMode);
  session.scoringMode = requireRawValue<FocusScoringMode>(row, "scoring_mode", &BucketStoreError::unknownScoringMode);
  // The stored-value reading also accepts the mode's older name.
  auto mode = readRawValue<FocusSessionMode>(readText(row, "session_mode"));
  if (!mode) throw BucketStoreError::unknownSessionMode();
  session.sessionMode = *mode;
  session.id = readText(row, "id");
  session.startedAt = readReal(row, "started_at");
  session.endedAt = readOptionalReal(row, "ended_at");
  session.goalText = readOptionalText(row, "goal_text");
  session.lastPauseReason = readOptionalText(row, "last_pause_reason");
  session.createdAt = readReal(row, "created_at");
  session.updatedAt = readReal(row, "updated_at");
  session.requiresAttentionForFocus = readFlag(row, "requires_attention_for_focus");
  session.cameraTrackingEnabled = readFlag(row, "camera_tracking_enabled");
  session.phoneDetectionEnabled = readFlag(row, "phone_detection_enabled");
  return session;
}

// ---- counts --------------------------------------------------------------------------

std::int64_t BucketStore::count(const std::string& sql, const std::vector<SQLiteValue>& bindings) {
  const auto rows = database_.query(sql, bindings);
  return rows.empty() ? 0 : readInteger(rows.front(), "count");
}

std::int64_t BucketStore::sessionCount() { return count("SELECT COUNT(*) AS count FROM focus_sessions;", {}); }

std::int64_t BucketStore::stoppedSessionCount() {
  return count("SELECT COUNT(*) AS count\nFROM focus_sessions\nWHERE status = ?;", {raw(SessionStatus::stopped)});
}

bool BucketStore::hasBrowserDomainEvents(const std::string& sessionID) {
  return count("SELECT COUNT(*) AS count\nFROM bucket_events\nWHERE bucket_id = ? AND session_id = ?;",
               {raw(BucketID::rawBrowserDomain), sessionID}) > 0;
}

// ---- raw events ----------------------------------------------------------------------

std::int64_t BucketStore::insertEvent(BucketID bucket, const std::optional<std::string>& sessionID, Date timestamp,
                                      const std::string& payloadText) {
  // created_at is the event's own time, not the time of writing.
  database_.execute(
      "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, source_seq, created_at)\n"
      "VALUES (?, ?, ?, ?, ?, ?);",
      {raw(bucket), sessionID, timestamp, payloadText, nullptr, timestamp});
  return database_.lastInsertRowID();
}

SQLStatement BucketStore::bucketEventsQuery(BucketID bucket, const std::optional<std::string>& sessionID,
                                            bool latestOnly, std::optional<int> limit) {
  SQLStatement statement;
  if (sessionID) {
    statement.sql = "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id = ?\nORDER BY ts DESC, id DESC\n";
    statement.bindings = {raw(bucket), *sessionID};
  } else {
    statement.sql =
        "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id IS NULL\nORDER BY ts DESC, id DESC\n";
    statement.bindings = {raw(bucket)};
  }
  if (latestOnly)
    statement.sql += "LIMIT 1";
  else if (limit)
    statement.sql += "LIMIT " + std::to_string(*limit);
  statement.sql += ";";
  return statement;
}

BucketEventRecord<SessionEventPayload> BucketStore::decodeSessionEventRow(const SQLiteRow& row, BucketID bucket) {
  return eventFromRow<SessionEventPayload>(row, bucket);
}

BucketEventRecord<IdleEventPayload> BucketStore::decodeIdleEventRow(const SQLiteRow& row, BucketID bucket) {
  return eventFromRow<IdleEventPayload>(row, bucket);
}

BucketEventRecord<BrowserDomainEventPayload> BucketStore::decodeBrowserDomainEventRow(const SQLiteRow& row,
                                                                                      BucketID bucket) {
  return eventFromRow<BrowserDomainEventPayload>(row, bucket);
}

BucketEventRecord<FrontmostAppEventPayload> BucketStore::decodeFrontmostAppEventRow(const SQLiteRow& row,
                                                                                    BucketID bucket) {
  return eventFromRow<FrontmostAppEventPayload>(row, bucket);
}

BucketEventRecord<CameraEventPayload> BucketStore::decodeCameraEventRow(const SQLiteRow& row, BucketID bucket) {
  return eventFromRow<CameraEventPayload>(row, bucket);
}

std::vector<SQLiteRow> BucketStore::eventRowsForSessions(BucketID bucket, const std::vector<std::string>& sessionIDs,
                                                         std::string_view order) {
  if (sessionIDs.empty()) return {};
  std::vector<SQLiteValue> bindings{raw(bucket)};
  bindings.insert(bindings.end(), sessionIDs.begin(), sessionIDs.end());
  return database_.query("SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id IN (" +
                             placeholderList(sessionIDs.size()) + ")\nORDER BY session_id ASC, " + std::string(order) +
                             ";",
                         bindings);
}

template <EventPayload P, class Table>
void BucketStore::eventsForSessions(const std::vector<std::string>& sessionIDs, std::string_view order, Table& table) {
  for (auto& event :
       decodeReadableRows(StoreTable::bucketEvents, eventRowsForSessions(PayloadBucket<P>::value, sessionIDs, order),
                          [](const SQLiteRow& row) { return eventFromRow<P>(row, PayloadBucket<P>::value); }))
    table[event.sessionID.value_or(std::string())].push_back(std::move(event));
}

std::map<std::string, std::vector<BucketEventRecord<SessionEventPayload>>> BucketStore::bucketEventsForSessions(
    const std::vector<std::string>& sessionIDs) {
  std::map<std::string, std::vector<BucketEventRecord<SessionEventPayload>>> result;
  eventsForSessions<SessionEventPayload>(sessionIDs, "ts DESC, id DESC", result);
  return result;
}

namespace {

// A list whose elements keep their room from one session to the next: each row is read into an
// element in place, and its texts and payload reuse what that element held before.
template <class T>
class ReusedList {
 public:
  void clear() { size_ = 0; }
  // The element the next row is read into; it counts only once kept.
  T& next() {
    if (size_ == items_.size()) items_.emplace_back();
    return items_[size_];
  }
  void keep() { ++size_; }
  std::span<const T> items() const { return {items_.data(), size_}; }

 private:
  std::vector<T> items_;
  std::size_t size_ = 0;
};

void assignText(std::optional<std::string>& into, std::string_view text) {
  if (into)
    into->assign(text);
  else
    into.emplace(text);
}

}  // namespace

void BucketStore::readPeriodSessions(std::span<const FocusSessionRecord> sessions,
                                     const std::function<void(const PeriodSession&)>& onSession) {
  if (sessions.empty()) return;
  std::vector<const FocusSessionRecord*> byID;
  byID.reserve(sessions.size());
  for (const FocusSessionRecord& session : sessions) byID.push_back(&session);
  // The order of SQLite's ORDER BY session_id: byte order, as std::string compares.
  std::sort(byID.begin(), byID.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
  std::vector<SQLiteValue> bindings;
  bindings.reserve(byID.size());
  for (const FocusSessionRecord* session : byID) bindings.emplace_back(session->id);
  const std::string placeholders = placeholderList(byID.size());

  // Segments repeat their payloads (a month holds a few hundred distinct texts), applications
  // and pages too: each distinct text is decoded once.
  PayloadDecoder<DerivedStatePayload>& segmentPayloads = periodSegmentPayloads_;
  PayloadDecoder<FrontmostAppEventPayload>& applicationPayloads = periodApplicationPayloads_;
  PayloadDecoder<BrowserDomainEventPayload>& pagePayloads = periodPagePayloads_;
  RowCursor segmentRows = database_.rowCursor(
      "SELECT id, session_id, state, started_at, ended_at, reason, payload_json\nFROM state_segments\nWHERE "
      "session_id IN (" +
          placeholders + ")\nORDER BY session_id ASC, started_at ASC, id ASC;",
      bindings);
  // Answered from the index of these two buckets alone (the condition in its words), already
  // in the order wanted: session, bucket, time, then row id.
  RowCursor eventRows =
      database_.rowCursor("SELECT id, session_id, ts, payload_json, bucket_id\nFROM bucket_events\nWHERE " +
                              std::string(kActivityEventsCondition) + "\n  AND session_id IN (" + placeholders +
                              ")\nORDER BY session_id ASC, bucket_id ASC, ts ASC, id ASC;",
                          bindings);
  const std::string_view application = rawValue(BucketID::rawFrontmostApp);
  const std::string_view page = rawValue(BucketID::rawBrowserDomain);
  ReusedList<StateSegmentRecord> segments;
  ReusedList<BucketEventRecord<FrontmostAppEventPayload>> applications;
  ReusedList<BucketEventRecord<BrowserDomainEventPayload>> pages;

  // Steps the cursor over the session's rows, handing each to `read`; a row of no session or
  // of an id before the session's (none should come) is passed over, as no session has it.
  const auto rowsOf = [](RowCursor& rows, const std::string& sessionID, const auto& read) {
    for (; !rows.atEnd(); rows.next()) {
      const std::optional<std::string_view> rowSession = rows.row().text(1);
      if (rowSession && *rowSession > sessionID) return;
      if (rowSession && *rowSession == sessionID) read(rows.row());
    }
  };
  const auto readEvent = [&](const RowView& row, auto& payloads, auto& list, BucketID bucket) {
    auto& event = list.next();
    const bool read = decodeReadableRow(StoreTable::bucketEvents, row, [&](const RowView& columns) {
                        const auto& payload = payloads.decode(readTextView(columns, 3));
                        event.id = readInteger(columns, 0);
                        event.bucketID = bucket;
                        assignText(event.sessionID, readTextView(columns, 1));
                        event.timestamp = readReal(columns, 2);
                        event.payload = payload;
                        return true;
                      }).has_value();
    if (read) list.keep();
  };

  for (const FocusSessionRecord* session : byID) {
    segments.clear();
    applications.clear();
    pages.clear();
    rowsOf(segmentRows, session->id, [&](const RowView& row) {
      StateSegmentRecord& segment = segments.next();
      const bool read = decodeReadableRow(StoreTable::stateSegments, row, [&](const RowView& columns) {
                          readSegmentColumns(columns, segment);
                          segment.payload = segmentPayloads.decode(readTextView(columns, 6));
                          return true;
                        }).has_value();
      if (read) segments.keep();
    });
    rowsOf(eventRows, session->id, [&](const RowView& row) {
      const std::string_view bucket = readTextView(row, 4);
      if (bucket == application)
        readEvent(row, applicationPayloads, applications, BucketID::rawFrontmostApp);
      else if (bucket == page)
        readEvent(row, pagePayloads, pages, BucketID::rawBrowserDomain);
    });
    onSession(PeriodSession{*session, segments.items(), applications.items(), pages.items()});
  }
}

void BucketStore::forEachPeriodSession(Date start, Date end,
                                       const std::function<void(const PeriodSession&)>& onSession) {
  forEachListedSession(sessionsOverlapping(start, end), onSession);
}

void BucketStore::forEachListedSession(std::span<const FocusSessionRecord> sessions,
                                       const std::function<void(const PeriodSession&)>& onSession) {
  readPeriodSessions(sessions, onSession);
  periodSegmentPayloads_.endRead();
  periodApplicationPayloads_.endRead();
  periodPagePayloads_.endRead();
}

PeriodRecords BucketStore::periodRecords(Date start, Date end) {
  PeriodRecords records;
  records.sessions = sessionsOverlapping(start, end);
  readPeriodSessions(records.sessions, [&](const PeriodSession& period) {
    const std::string& id = period.session.id;
    if (!period.segments.empty()) records.segments[id].assign(period.segments.begin(), period.segments.end());
    if (!period.appEvents.empty()) records.appEvents[id].assign(period.appEvents.begin(), period.appEvents.end());
    if (!period.browserEvents.empty())
      records.browserEvents[id].assign(period.browserEvents.begin(), period.browserEvents.end());
  });
  periodSegmentPayloads_.endRead();
  periodApplicationPayloads_.endRead();
  periodPagePayloads_.endRead();
  return records;
}

}  // namespace lanternmoss
