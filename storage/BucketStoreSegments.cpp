#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/SegmentTimelineChange.hpp"
#include "storage/BucketStore.hpp"
#include "storage/Transaction.hpp"

namespace lanternmoss {

namespace {

SessionState requireState(std::string_view text) {
  if (auto state = fromRawValue<SessionState>(text)) return *state;
  throw BucketStoreError::unknownStateSegment();
}

// Looks texts up by view, without a copy.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

void BucketStore::readSegmentColumns(const RowView& row, StateSegmentRecord& into) {
  into.state = requireState(readTextView(row, 2));
  into.id = readInteger(row, 0);
  into.sessionID.assign(readTextView(row, 1));
  into.startedAt = readReal(row, 3);
  into.endedAt = readReal(row, 4);
  into.reason.assign(readTextView(row, 5));
}

std::int64_t BucketStore::insertSegment(const std::string& sessionID, SessionState state, Date startedAt, Date endedAt,
                                        const std::string& reason, const std::string& payloadText, Date createdAt) {
  database_.execute(
      "INSERT INTO state_segments (session_id, state, started_at, ended_at, reason, payload_json, created_at)\n"
      "VALUES (?, ?, ?, ?, ?, ?, ?);",
      {sessionID, std::string(rawValue(state)), startedAt, endedAt, reason, payloadText, createdAt});
  return database_.lastInsertRowID();
}

RecordedDecision BucketStore::recordDecision(const std::string& sessionID, SessionState state,
                                             const std::string& reason, const DerivedStatePayload& payload, Date at,
                                             std::optional<Date> runningSince, std::optional<Date> since) {
  requireRepresentableDate(at, "The time of a decision");
  if (since) requireRepresentableDate(*since, "The beginning of a decided state");
  const std::string payloadText = encodePayload(payload);
  std::optional<StateSegmentRecord> newest;
  if (auto latest = latestStateSegmentMetadata(sessionID))
    newest = StateSegmentRecord{latest->id,
                                sessionID,
                                latest->state,
                                latest->startedAt,
                                latest->endedAt,
                                std::move(latest->reason),
                                std::move(latest->payload)};
  const SegmentTimelineChange change =
      SegmentTimelineChange::of(newest ? &*newest : nullptr, runningSince, {{state, reason, payload}, at, since});
  switch (change.step) {
    case SegmentTimelineStep::grow:
      // The newest payload is kept.
      database_.execute("UPDATE state_segments\nSET ended_at = ?, payload_json = ?\nWHERE id = ?;",
                        {change.newestEnd, payloadText, newest->id});
      return {change, {newest->id, sessionID, state, newest->startedAt, change.newestEnd, reason, payload}};
    case SegmentTimelineStep::relabel:
      database_.execute(
          "UPDATE state_segments\nSET state = ?, reason = ?, payload_json = ?, ended_at = ?\nWHERE id = ?;",
          {std::string(rawValue(state)), reason, payloadText, change.newestEnd, newest->id});
      return {change, {newest->id, sessionID, state, newest->startedAt, change.newestEnd, reason, payload}};
    case SegmentTimelineStep::cut:
    case SegmentTimelineStep::closeAndOpen: {
      // Closing the old segment and opening the next happen together or not at all.
      Transaction transaction(database_);
      database_.execute("UPDATE state_segments\nSET ended_at = ?\nWHERE id = ?;", {change.newestEnd, newest->id});
      const std::int64_t id =
          insertSegment(sessionID, state, change.openedStart, change.openedEnd, reason, payloadText, at);
      transaction.commit();
      return {change, {id, sessionID, state, change.openedStart, change.openedEnd, reason, payload}};
    }
    case SegmentTimelineStep::open:
      break;
  }
  const std::int64_t id =
      insertSegment(sessionID, state, change.openedStart, change.openedEnd, reason, payloadText, at);
  return {change, {id, sessionID, state, change.openedStart, change.openedEnd, reason, payload}};
}

StateSegmentRecord BucketStore::recordDerivedState(const std::string& sessionID, SessionState state,
                                                   const std::string& reason, const DerivedStatePayload& payload,
                                                   Date at, std::optional<Date> runningSince,
                                                   std::optional<Date> since) {
  return recordDecision(sessionID, state, reason, payload, at, runningSince, since).segment;
}

std::optional<LatestStateSegmentMetadata> BucketStore::latestStateSegmentMetadata(const std::string& sessionID) {
  // Among segments sharing the latest start the one inserted last is the newest, so a
  // zero-length segment is never taken for its successor.
  const auto rows = database_.query(
      "SELECT id, state, started_at, ended_at, reason, payload_json FROM state_segments\nWHERE session_id = ?\n"
      "ORDER BY started_at DESC, id DESC\nLIMIT 1;",
      {sessionID});
  if (rows.empty()) return std::nullopt;
  return decodeReadableRow(StoreTable::stateSegments, rows.front(), [](const SQLiteRow& row) {
    LatestStateSegmentMetadata latest;
    latest.state = requireState(readText(row, "state"));
    latest.payload = decodePayload<DerivedStatePayload>(readText(row, "payload_json"));
    latest.id = readInteger(row, "id");
    latest.startedAt = readReal(row, "started_at");
    latest.endedAt = readReal(row, "ended_at");
    latest.reason = readText(row, "reason");
    return latest;
  });
}

std::optional<SegmentTimelineChange> BucketStore::extendNewestSegment(const std::string& sessionID, Date at,
                                                                      Date runningSince) {
  requireRepresentableDate(at, "The end of a state segment");
  // The newest segment as recordDecision finds it, read and grown in one transaction, so nothing
  // can come between.
  Transaction transaction(database_);
  const auto rows = database_.query(
      "SELECT id, ended_at FROM state_segments\nWHERE session_id = ?\nORDER BY started_at DESC, id DESC\nLIMIT 1;",
      {sessionID});
  if (rows.empty()) return std::nullopt;
  // An end that is not a number is nothing to compare.
  const std::optional<Date> newestEnd = readOptionalReal(rows.front(), "ended_at");
  const std::optional<Date> end = newestEnd ? continuedSegmentEnd(*newestEnd, runningSince, at) : std::nullopt;
  if (!end) return std::nullopt;
  database_.execute("UPDATE state_segments\nSET ended_at = ?\nWHERE id = ?;", {*end, readInteger(rows.front(), "id")});
  transaction.commit();
  SegmentTimelineChange change;
  change.step = SegmentTimelineStep::grow;
  change.newestEnd = *end;
  return change;
}

std::optional<Date> BucketStore::lastPresenceEnd(const std::string& sessionID) {
  const auto rows =
      database_.query("SELECT MAX(ended_at) AS ended_at FROM state_segments\nWHERE session_id = ? AND state != ?;",
                      {sessionID, std::string(rawValue(SessionState::away))});
  return rows.empty() ? std::nullopt : readOptionalReal(rows.front(), "ended_at");
}

void BucketStore::endSegmentsBy(const std::string& sessionID, Date end) {
  requireRepresentableDate(end, "The end of a session");
  Transaction transaction(database_);
  database_.execute("DELETE FROM state_segments\nWHERE session_id = ? AND started_at >= ? AND ended_at > ?;",
                    {sessionID, end, end});
  database_.execute("UPDATE state_segments\nSET ended_at = ?\nWHERE session_id = ? AND ended_at > ?;",
                    {end, sessionID, end});
  transaction.commit();
}

std::vector<StateSegmentRecord> BucketStore::stateSegments(const std::string& sessionID) {
  std::vector<StateSegmentRecord> segments;
  PayloadDecoder<DerivedStatePayload> payloads;
  readSegments("WHERE session_id = ?\nORDER BY started_at ASC, id ASC", {sessionID}, payloads,
               [&](StateSegmentRecord&& segment) { segments.push_back(std::move(segment)); });
  return segments;
}

std::map<std::string, std::vector<StateSegmentRecord>> BucketStore::stateSegmentsForSessions(
    const std::vector<std::string>& sessionIDs) {
  std::map<std::string, std::vector<StateSegmentRecord>> result;
  if (sessionIDs.empty()) return result;
  std::unordered_map<std::string, std::vector<StateSegmentRecord>> segments;
  PayloadDecoder<DerivedStatePayload> payloads;
  readSegmentsOfSessions(sessionIDs, segments, payloads);
  for (auto& [id, list] : segments) result.emplace(id, std::move(list));
  return result;
}

void BucketStore::forEachSessionSegmentsWithoutPayloads(
    const std::vector<std::string>& sessionIDs,
    const std::function<void(const std::string&, std::span<const StateSegmentRecord>)>& onSession) {
  if (sessionIDs.empty()) return;
  // Whether each distinct payload text decodes, found once: a year of segments repeats a few
  // thousand texts tens of thousands of times.
  std::unordered_map<std::string, bool, StringHash, std::equal_to<>> decodes;
  std::vector<StateSegmentRecord> session;
  const auto handOver = [&] {
    if (!session.empty()) onSession(session.front().sessionID, session);
    session.clear();
  };
  database_.queryEachRow(
      "SELECT id, session_id, state, started_at, ended_at, reason, payload_json\nFROM state_segments\nWHERE session_id "
      "IN (" +
          placeholderList(sessionIDs.size()) + ")\nORDER BY session_id ASC, started_at ASC, id ASC;",
      std::vector<SQLiteValue>(sessionIDs.begin(), sessionIDs.end()), [&](const RowView& row) {
        auto segment = decodeReadableRow(StoreTable::stateSegments, row, [&](const RowView& read) {
          StateSegmentRecord record;
          readSegmentColumns(read, record);
          const std::string_view payload = readTextView(read, 6);
          auto known = decodes.find(payload);
          if (known == decodes.end()) {
            bool valid = true;
            try {
              decodePayload<DerivedStatePayload>(payload);
            } catch (...) {
              valid = false;
            }
            known = decodes.emplace(std::string(payload), valid).first;
          }
          // Decoded again to fail as every read fails on it: the same error, in the same log line.
          if (!known->second) decodePayload<DerivedStatePayload>(payload);
          return record;
        });
        if (!segment) return;
        if (!session.empty() && session.front().sessionID != segment->sessionID) handOver();
        session.push_back(std::move(*segment));
      });
  handOver();
}

void BucketStore::readSegmentsOfSessions(const std::vector<std::string>& sessionIDs,
                                         std::unordered_map<std::string, std::vector<StateSegmentRecord>>& table,
                                         PayloadDecoder<DerivedStatePayload>& payloads) {
  if (sessionIDs.empty()) return;
  // The rows come session by session, so the list of the previous row is most often the one.
  std::vector<StateSegmentRecord>* list = nullptr;
  readSegments("WHERE session_id IN (" + placeholderList(sessionIDs.size()) +
                   ")\nORDER BY session_id ASC, started_at ASC, id ASC",
               std::vector<SQLiteValue>(sessionIDs.begin(), sessionIDs.end()), payloads,
               [&](StateSegmentRecord&& segment) {
                 if (!list || list->front().sessionID != segment.sessionID) list = &table[segment.sessionID];
                 list->push_back(std::move(segment));
               });
}

// Segments repeat their payloads: a month of them holds a few hundred distinct texts.
void BucketStore::readSegments(const std::string& conditionAndOrder, const std::vector<SQLiteValue>& bindings,
                               PayloadDecoder<DerivedStatePayload>& payloads,
                               const std::function<void(StateSegmentRecord&&)>& onSegment) {
  database_.queryEachRow(
      "SELECT id, session_id, state, started_at, ended_at, reason, payload_json\nFROM state_segments\n" +
          conditionAndOrder + ";",
      bindings, [&](const RowView& row) {
        auto segment = decodeReadableRow(StoreTable::stateSegments, row, [&](const RowView& read) {
          StateSegmentRecord record;
          readSegmentColumns(read, record);
          record.payload = payloads.decode(readTextView(read, 6));
          return record;
        });
        if (segment) onSegment(std::move(*segment));
      });
}

std::vector<StateSegmentRecord> BucketStore::replaceStateSegments(
    const std::string& sessionID, const std::vector<StateSegmentReplacement>& replacements) {
  // Checked before the old timeline is touched, so a bad segment leaves it as it was.
  for (const StateSegmentReplacement& replacement : replacements) {
    requireRepresentableDate(replacement.startedAt, "The start of a state segment");
    requireRepresentableDate(replacement.endedAt, "The end of a state segment");
  }
  std::vector<StateSegmentReplacement> sorted = replacements;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.startedAt != b.startedAt ? a.startedAt < b.startedAt : a.endedAt < b.endedAt;
  });

  Transaction transaction(database_);
  database_.execute("DELETE FROM state_segments\nWHERE session_id = ?;", {sessionID});
  std::vector<StateSegmentRecord> records;
  records.reserve(sorted.size());
  for (const StateSegmentReplacement& replacement : sorted) {
    const std::int64_t id =
        insertSegment(sessionID, replacement.state, replacement.startedAt, replacement.endedAt, replacement.reason,
                      encodePayload(replacement.payload), replacement.startedAt);
    records.push_back(StateSegmentRecord{id, sessionID, replacement.state, replacement.startedAt, replacement.endedAt,
                                         replacement.reason, replacement.payload});
  }
  transaction.commit();
  return records;
}

}  // namespace lanternmoss
