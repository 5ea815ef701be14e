#pragma once

// The system's one store: owns the database connection, creates the schema and offers
// every read and write as a synchronous method. Used from the main thread only.
//
// Its methods are spread over BucketStore*.cpp by the tables they serve. A table added later
// gets a class of its own (its statements and row mapping) that the store holds on its
// connection and forwards to, rather than one more BucketStore*.cpp file.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/AppSettingKeys.hpp"
#include "model/Date.hpp"
#include "model/DerivedStatePayload.hpp"
#include "model/Json.hpp"
#include "model/Records.hpp"
#include "model/SegmentTimelineChange.hpp"
#include "model/StateEngineTypes.hpp"
#include "model/Vocabularies.hpp"
#include "platform/Clock.hpp"
#include "platform/Logger.hpp"
#include "storage/ColumnReaders.hpp"
#include "storage/Database.hpp"
#include "storage/Schema.hpp"

namespace lanternmoss {

// The store's own errors: domain "BucketStore", a code and the user-facing description.
// Codes are not unique per text; callers tell errors apart by the text, if at all.
class BucketStoreError : public std::runtime_error {
 public:
  static constexpr std::string_view domain = "BucketStore";

  BucketStoreError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}

  int code() const { return code_; }
  std::string errorDescription() const { return what(); }

  static BucketStoreError missingSession(const std::string& id) { return {1, "Missing session " + id}; }
  static BucketStoreError unknownSessionStatus() { return {2, "Unknown session status"}; }
  static BucketStoreError unknownSamplingMode() { return {3, "Unknown sampling mode"}; }
  static BucketStoreError unknownSessionOrigin() { return {4, "Unknown session origin"}; }
  static BucketStoreError unknownStateSegment() { return {4, "Unknown state segment"}; }
  static BucketStoreError unknownScoringMode() { return {5, "Unknown scoring mode"}; }
  static BucketStoreError unknownRuleRow() { return {5, "Unknown rule row"}; }
  static BucketStoreError unknownSessionMode() { return {6, "Unknown session mode"}; }
  // Names this program by its version when it is known ("1.4 (52)"); the formats are for the log.
  static BucketStoreError newerSchema(const std::string& programVersion = {}) {
    return {7, "Your Lanternmoss data was saved by a newer version of Lanternmoss than this one" +
                   (programVersion.empty() ? std::string() : " (" + programVersion + ")") +
                   ". Install the newer version to open it; the data was left as it was."};
  }

 private:
  int code_;
};

// One of the five raw-event payload types.
template <class P>
concept EventPayload = requires {
  PayloadBucket<P>::value;
};

// A session as stored after a lifecycle change, with the raw.session event recording it.
struct SessionLifecycleMutation {
  FocusSessionRecord session;
  BucketEventRecord<SessionEventPayload> event;
};

// One segment of a recomputed timeline.
struct StateSegmentReplacement {
  SessionState state = SessionState::unknown;
  Date startedAt = 0;
  Date endedAt = 0;
  std::string reason;
  DerivedStatePayload payload;

  bool operator==(const StateSegmentReplacement&) const = default;
};

// What recording a decision needs of a session's newest segment.
struct LatestStateSegmentMetadata {
  std::int64_t id = 0;
  SessionState state = SessionState::unknown;
  Date startedAt = 0;
  Date endedAt = 0;
  std::string reason;
  DerivedStatePayload payload;

  bool operator==(const LatestStateSegmentMetadata&) const = default;
};

// What recording a decision did to the session's timeline, and the segment it wrote: the
// newest one grown or relabelled, or the one it opened.
struct RecordedDecision {
  SegmentTimelineChange change;
  StateSegmentRecord segment;
};

// What the analytics of a period read: the sessions that overlap it, newest start first, with
// each one's state segments and application and browser events, oldest first. A session
// without segments or events has no entry in that table.
struct PeriodRecords {
  std::vector<FocusSessionRecord> sessions;
  std::unordered_map<std::string, std::vector<StateSegmentRecord>> segments;
  std::unordered_map<std::string, std::vector<BucketEventRecord<FrontmostAppEventPayload>>> appEvents;
  std::unordered_map<std::string, std::vector<BucketEventRecord<BrowserDomainEventPayload>>> browserEvents;
};

// One session of a period with its state segments and its application and browser events,
// each list oldest first, as PeriodRecords holds them (empty lists where it has no entry).
struct PeriodSession {
  const FocusSessionRecord& session;
  std::span<const StateSegmentRecord> segments;
  std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents;
  std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents;
};

// A statement text with its bindings, run by the caller.
struct SQLStatement {
  std::string sql;
  std::vector<SQLiteValue> bindings;
};

// Decodes one stored event row as an event of the given bucket.
template <class P>
using BucketEventRowDecoder = BucketEventRecord<P> (*)(const SQLiteRow& row, BucketID bucket);

class BucketStore;

// The rows in their order, each decoded with `decode`; a row that does not decode is left out
// as BucketStore::decodeReadableRow leaves it out (defined below the store).
template <class P>
std::vector<BucketEventRecord<P>> decodeBucketEventRows(const std::vector<SQLiteRow>& rows, BucketStore& store,
                                                        BucketID bucket, BucketEventRowDecoder<P> decode);

class BucketStore {
 public:
  // Opens the file, creates the schema, seeds the bucket definitions and bootstraps the
  // rules; the first failure fails the construction. A file of a newer format than this program
  // knows is refused (BucketStoreError::newerSchema) before anything is written to it. `clock`
  // stamps the rows written at the time of writing (seeding, rules, settings) and must outlive
  // the store. Each statement waits up to `busyTimeout` for a lock another process holds.
  // `logger` gets the store's own notes, such as a stored row that no longer reads.
  // `programVersion` names this program in the refusal of a newer file.
  //
  // Every write refuses a time that is not finite or lies outside the years 0000 to 9999
  // (isRepresentableDate) with std::invalid_argument, before it writes anything.
  BucketStore(const std::string& path, const Clock& clock,
              std::chrono::milliseconds busyTimeout = Database::kDefaultBusyTimeout,
              Logger logger = Logger(kLogSubsystem, "Store"), std::string programVersion = {});

  // A second connection to a file that a store has already opened, for reads on a thread of
  // their own: nothing is created, seeded or written, so it never waits for the writer's lock.
  // It logs nothing: the rows its reads leave out are kept for takeUnreadableRows, so that the
  // store that owns the file names each once.
  struct ReadOnly {};
  BucketStore(ReadOnly, const std::string& path, const Clock& clock,
              std::chrono::milliseconds busyTimeout = Database::kDefaultBusyTimeout);

  BucketStore(const BucketStore&) = delete;
  BucketStore& operator=(const BucketStore&) = delete;

  Database& database() { return database_; }

  // ---- reading stored rows -------------------------------------------------------------

  // A stored row that no longer decodes (a text outside its vocabulary, a payload that is not
  // its JSON: a hand edit, another version, a damaged disk) is left out where it is read, so
  // that one bad row cannot hide all the others. The first time the store meets it, one log
  // line names its table and id; the row itself stays in the file as it is.
  // The row is a name-keyed SQLiteRow, or a RowView whose first column is the row's id.
  template <class Row, class Decode>
  auto decodeReadableRow(std::string_view table, const Row& row, Decode&& decode)
      -> std::optional<std::remove_cvref_t<std::invoke_result_t<Decode&, const Row&>>> {
    try {
      return decode(row);
    } catch (const BucketStoreError& error) {
      noteUnreadableRow(table, rowID(row), error.errorDescription());
    } catch (const JsonError&) {
      // Not the decoder's message: it may quote the stored text.
      noteUnreadableRow(table, rowID(row), "its JSON does not decode");
    }
    return std::nullopt;
  }
  // What decodeReadableRow gives for each row, in order.
  template <class Decode>
  auto decodeReadableRows(std::string_view table, const std::vector<SQLiteRow>& rows, Decode&& decode) {
    std::vector<std::remove_cvref_t<std::invoke_result_t<Decode&, const SQLiteRow&>>> records;
    records.reserve(rows.size());
    for (const SQLiteRow& row : rows)
      if (auto record = decodeReadableRow(table, row, decode)) records.push_back(std::move(*record));
    return records;
  }

  // A stored row that a read left out, and why.
  struct UnreadableRow {
    std::string table;
    std::string id;
    std::string why;
  };
  // The rows a reading store left out since the last call, each once.
  std::vector<UnreadableRow> takeUnreadableRows();
  // Logs each row as this store's own reads would, once per row whoever read it.
  void noteUnreadableRows(const std::vector<UnreadableRow>& rows);

  // ---- sessions ------------------------------------------------------------------------

  SessionLifecycleMutation createSession(SamplingMode samplingMode, const std::optional<std::string>& goalText,
                                         bool requiresAttentionForFocus, FocusScoringMode scoringMode,
                                         FocusSessionMode sessionMode, bool cameraTrackingEnabled,
                                         bool phoneDetectionEnabled, SessionOrigin sessionOrigin,
                                         const std::string& reason, Date startedAt);
  SessionLifecycleMutation pauseSession(const std::string& id, const std::string& reason, Date at);
  SessionLifecycleMutation resumeSession(const std::string& id, Date at, const std::string& reason);
  SessionLifecycleMutation stopSession(const std::string& id, const std::string& reason, Date at);
  // Sets all four columns; an unknown id changes nothing and raises nothing.
  void updateSessionStatus(const std::string& id, SessionStatus status, const std::optional<std::string>& pauseReason,
                           std::optional<Date> endedAt, Date updatedAt);
  // Attention and phone detection are stored on only together with camera tracking.
  FocusSessionRecord updateSessionCameraSettings(const std::string& id, bool requiresAttentionForFocus,
                                                 bool cameraTrackingEnabled, bool phoneDetectionEnabled, Date at);

  FocusSessionRecord requireSession(const std::string& id);
  std::optional<FocusSessionRecord> sessionByID(const std::string& id);
  std::optional<FocusSessionRecord> latestUnfinishedSession();
  // Sessions that began before `end` and had not ended by `start`, newest start first.
  std::vector<FocusSessionRecord> sessionsOverlapping(Date start, Date end);
  // Fails with the store's error naming the first column outside its vocabulary.
  static FocusSessionRecord sessionFromRow(const SQLiteRow& row);

  std::int64_t sessionCount();
  std::int64_t stoppedSessionCount();
  bool hasBrowserDomainEvents(const std::string& sessionID);

  // ---- raw events ----------------------------------------------------------------------

  // The bucket is the caller's choice and is not checked against the payload type.
  template <EventPayload P>
  BucketEventRecord<P> appendEvent(BucketID bucket, const std::optional<std::string>& sessionID, Date timestamp,
                                   const P& payload) {
    requireRepresentableDate(timestamp, "The time of an event");
    const std::int64_t id = insertEvent(bucket, sessionID, timestamp, encodePayload(payload));
    return BucketEventRecord<P>{id, bucket, sessionID, timestamp, payload};
  }

  // The events of one bucket for a session (or outside any session when the id is
  // absent), newest first; latestOnly wins over limit.
  static SQLStatement bucketEventsQuery(BucketID bucket, const std::optional<std::string>& sessionID, bool latestOnly,
                                        std::optional<int> limit);
  // Runs bucketEventsQuery and decodes its rows.
  template <EventPayload P>
  std::vector<BucketEventRecord<P>> bucketEvents(BucketID bucket, const std::optional<std::string>& sessionID,
                                                 bool latestOnly, std::optional<int> limit) {
    const SQLStatement statement = bucketEventsQuery(bucket, sessionID, latestOnly, limit);
    return decodeBucketEventRows(database_.query(statement.sql, statement.bindings), *this, bucket, &eventFromRow<P>);
  }
  // The session's newest event of the bucket, decoded with `decode`, or none.
  template <EventPayload P>
  std::optional<BucketEventRecord<P>> latestBucketEvent(BucketID bucket, const std::string& sessionID,
                                                        BucketEventRowDecoder<P> decode) {
    const SQLStatement statement = bucketEventsQuery(bucket, sessionID, true, std::nullopt);
    const std::vector<SQLiteRow> rows = database_.query(statement.sql, statement.bindings);
    if (rows.empty()) return std::nullopt;
    return decodeReadableRow(StoreTable::bucketEvents, rows.front(),
                             [&](const SQLiteRow& row) { return decode(row, bucket); });
  }
  // One stored event row of each payload type; the record's bucket is the one given, not the
  // row's. Throws the payload's decoding error.
  static BucketEventRecord<SessionEventPayload> decodeSessionEventRow(const SQLiteRow& row, BucketID bucket);
  static BucketEventRecord<IdleEventPayload> decodeIdleEventRow(const SQLiteRow& row, BucketID bucket);
  static BucketEventRecord<BrowserDomainEventPayload> decodeBrowserDomainEventRow(const SQLiteRow& row,
                                                                                  BucketID bucket);
  static BucketEventRecord<FrontmostAppEventPayload> decodeFrontmostAppEventRow(const SQLiteRow& row, BucketID bucket);
  static BucketEventRecord<CameraEventPayload> decodeCameraEventRow(const SQLiteRow& row, BucketID bucket);
  // The raw.session events of the sessions, keyed by session id, each list newest first.
  std::map<std::string, std::vector<BucketEventRecord<SessionEventPayload>>> bucketEventsForSessions(
      const std::vector<std::string>& sessionIDs);
  // Everything the figures of a period need, from the sessions that began before `end` and had
  // not ended by `start`, in three queries.
  PeriodRecords periodRecords(Date start, Date end);
  // The same records handed over one session at a time, in the order of the sessions' ids,
  // without holding the period: the lists last until the call returns, and the next session's
  // rows are read into the same room, so a month's read allocates next to nothing per row.
  void forEachPeriodSession(Date start, Date end, const std::function<void(const PeriodSession&)>& onSession);
  // As forEachPeriodSession, for sessions the caller has listed (from sessionsOverlapping, on
  // this or another connection to the file): a period's read split between connections.
  void forEachListedSession(std::span<const FocusSessionRecord> sessions,
                            const std::function<void(const PeriodSession&)>& onSession);

  // ---- state segments (BucketStoreSegments.cpp) ----------------------------------------

  // Records a decision in the session's timeline as SegmentTimelineChange decides it for the
  // newest segment: grown to the decision's time, relabelled, cut or closed for a new one, or
  // left with the gap after it. `runningSince` is when the session's present stretch of running
  // time began (its start, its last resume, or the moment a restarted program took it up
  // again); without it the session is taken to have run throughout. `since`, when earlier than
  // `at`, is when the decided state began (the user left, or came back, before the sample that
  // told so). A change of two rows happens whole or not at all.
  RecordedDecision recordDecision(const std::string& sessionID, SessionState state, const std::string& reason,
                                  const DerivedStatePayload& payload, Date at,
                                  std::optional<Date> runningSince = std::nullopt,
                                  std::optional<Date> since = std::nullopt);
  // The same, for the segment alone.
  StateSegmentRecord recordDerivedState(const std::string& sessionID, SessionState state, const std::string& reason,
                                        const DerivedStatePayload& payload, Date at,
                                        std::optional<Date> runningSince = std::nullopt,
                                        std::optional<Date> since = std::nullopt);
  // Brings the newest segment's end forward to `at`, in its own state, when it belongs to the
  // stretch of running time that began at `runningSince` and ends before `at`
  // (continuedSegmentEnd): a pause or a stop takes the time up to itself. What it did to the
  // timeline, as recordDecision tells it (the newest segment grown to its new end); none when
  // it changed no row.
  std::optional<SegmentTimelineChange> extendNewestSegment(const std::string& sessionID, Date at, Date runningSince);
  // None when the newest segment does not read: an older one must not be grown in its place.
  std::optional<LatestStateSegmentMetadata> latestStateSegmentMetadata(const std::string& sessionID);
  // The latest end among the session's segments in which the user was not away, none without
  // such segments: how far the user's recorded activity reached, which segment writes do not
  // stamp on the session's row. (Away time grows a segment too, but shows nobody there.)
  std::optional<Date> lastPresenceEnd(const std::string& sessionID);
  // Cuts the session's timeline at `end`: a segment that runs past it ends there, and one that
  // begins after it, which holds none of the session's time, goes. All or nothing.
  void endSegmentsBy(const std::string& sessionID, Date end);
  std::vector<StateSegmentRecord> stateSegments(const std::string& sessionID);
  std::map<std::string, std::vector<StateSegmentRecord>> stateSegmentsForSessions(
      const std::vector<std::string>& sessionIDs);
  // The segments of the sessions, one session at a time in the order of their ids, each list
  // oldest first as stateSegmentsForSessions gives it, for figures over many sessions that need
  // no payload: the records' payloads are left empty. Every payload is still decoded (each
  // distinct text once, none kept), so that a row whose payload does not decode is left out as
  // every read of segments leaves it out. Only one session's list is held at a time, whatever
  // the number of sessions; a session without segments is not handed over.
  void forEachSessionSegmentsWithoutPayloads(
      const std::vector<std::string>& sessionIDs,
      const std::function<void(const std::string& sessionID, std::span<const StateSegmentRecord> segments)>& onSession);
  // Swaps in a whole timeline, sorted by start then end; all or nothing.
  std::vector<StateSegmentRecord> replaceStateSegments(const std::string& sessionID,
                                                       const std::vector<StateSegmentReplacement>& replacements);

  // ---- rules (BucketStoreRules.cpp) ----------------------------------------------------

  // Fails with "Unknown rule row" when kind, match type or classification is none of its texts.
  static RuleRecord ruleFromRow(const SQLiteRow& row);
  // A new id inserts; an existing id replaces every column but created_at.
  void upsertRule(const RuleRecord& rule);
  // Every rule that reads, by kind then match value in byte order.
  std::vector<RuleRecord> allRules();
  // An unknown id is no error.
  void deleteRule(const std::string& id);
  void deleteAllRules();
  // Replaces the whole rule set (a catalog template, an imported document) all or nothing:
  // a failure half way leaves the previous rules in place.
  void replaceAllRules(const std::vector<RuleRecord>& rules);
  // Fills an empty rules table with the catalog's default template, all or nothing.
  void bootstrapRulesIfEmpty();
  // Adds the shared game families that are missing, once ("shared_games_v1").
  void applyCatalogBootstrap();

  // ---- settings (BucketStoreSettings.cpp) ----------------------------------------------

  // A stored setting that no longer reads as its type and was taken as absent.
  struct SettingProblem {
    std::string key;
    std::string description;

    bool operator==(const SettingProblem&) const = default;
  };
  enum class BrowserKind { safari, chrome };

  void setSetting(std::string_view key, std::string_view value);
  std::optional<std::string> stringSetting(std::string_view key);
  // True exactly for the text "true", false for any other text, the default without a text.
  bool boolSetting(std::string_view key, bool defaultValue);
  // The key's own default (model/AppSettingKeys.hpp).
  bool boolSetting(const BoolSettingKey& setting);
  void setBoolSetting(std::string_view key, bool value);
  // The whole text read as a finite number of seconds since 1970, else no value.
  std::optional<Date> dateSetting(std::string_view key);
  // An absent date deletes the row.
  void setDateSetting(std::string_view key, std::optional<Date> date);
  // The stored raw value read as E (with E's legacy readings), else no value.
  template <RawValueEnum E>
  std::optional<E> enumSetting(std::string_view key) {
    const std::optional<std::string> text = stringSetting(key);
    return text ? readRawValue<E>(*text) : std::nullopt;
  }
  template <RawValueEnum E>
  void setEnumSetting(std::string_view key, E value) {
    setSetting(key, rawValue(value));
  }

  std::optional<SamplingMode> samplingMode();
  void setSamplingMode(SamplingMode mode);
  CameraCaptureQuality cameraCaptureQuality(CameraCaptureQuality defaultValue);
  void setCameraCaptureQuality(CameraCaptureQuality quality);
  FocusScoringMode focusScoringMode();
  void setFocusScoringMode(FocusScoringMode mode);
  // A stored text that no longer decodes reads as no calibration, so that it cannot stop the
  // application from starting; it is added to `problems` when given. (AttentionCalibration
  // is declared in model/StateEngineTypes.hpp.)
  std::optional<AttentionCalibration> attentionCalibration(std::vector<SettingProblem>* problems = nullptr);
  // An absent calibration deletes the row.
  void setAttentionCalibration(const std::optional<AttentionCalibration>& calibration);
  std::optional<Date> browserConnectedTrackedAt(BrowserKind browser);
  void setBrowserConnectedTrackedAt(Date date, BrowserKind browser);
  // An absent text deletes the row.
  void setInstallAttributionUTMSource(const std::optional<std::string>& value);
  void setInstallAttributionUTMMedium(const std::optional<std::string>& value);
  void setInstallAttributionUTMCampaign(const std::optional<std::string>& value);
  void setInstallAttributionUTMContent(const std::optional<std::string>& value);

  // ---- archive and wipe (BucketStoreArchive.cpp) ---------------------------------------

  // Empties sessions, events, segments, rules and settings and refills the rules, in one
  // transaction: a failure leaves everything as it was. bucket_definitions stays.
  void deleteAllData();
  // The technical archive: the newest 100 sessions, every rule, and the raw events and state
  // segments of the session (or of all sessions without an id), as compact JSON bytes. An
  // infinite time, which older files may hold, is written as the largest finite number of its
  // sign, since JSON has no infinity.
  std::string exportJSON(const std::optional<std::string>& sessionID);

  // How the archive's text is laid out.
  enum class ArchiveLayout {
    // The bytes of exportJSON.
    compact,
    // The same document as it is shown and saved: the bytes prettyPrintedJSONString makes of
    // the compact ones (two spaces a level, " : " after each key, keys in ascending order at
    // every level, slashes escaped).
    readable,
  };
  // Receives the archive's text piece by piece, in order.
  using ArchiveSink = std::function<void(std::string_view)>;
  // Writes the archive as its rows are read, handing the text over in pieces of about a
  // megabyte: what is held at once is a piece, one row, the 100 sessions and the rules,
  // whatever the size of the history. A failure (the store's, or the sink's own) ends the
  // writing with that error, after only part of the text was handed over.
  void writeArchive(const std::optional<std::string>& sessionID, ArchiveLayout layout, const ArchiveSink& write);

 private:
  // The one decoding behind the named decoders: the payload first, then id, session and time.
  template <EventPayload P>
  static BucketEventRecord<P> eventFromRow(const SQLiteRow& row, BucketID bucket) {
    P payload = decodePayload<P>(readText(row, "payload_json"));
    return BucketEventRecord<P>{readInteger(row, "id"), bucket, readOptionalText(row, "session_id"),
                                readReal(row, "ts"), std::move(payload)};
  }
  // The store's JSON coder: compact, keys in declared order, dates as seconds since 2001.
  template <class T>
  static std::string encodePayload(const T& value) {
    return encodeJsonText(value, JsonCoding{JsonDateForm::referenceSeconds});
  }
  template <class T>
  static T decodePayload(std::string_view text) {
    return decodeJsonText<T>(text, JsonCoding{JsonDateForm::referenceSeconds});
  }

  // The current time for rows stamped at the time of writing.
  Date currentTime() const { return clock_.now(); }

  std::int64_t insertEvent(BucketID bucket, const std::optional<std::string>& sessionID, Date timestamp,
                           const std::string& payloadText);
  // The events of one bucket for the sessions, in one query, each session's in `order`.
  std::vector<SQLiteRow> eventRowsForSessions(BucketID bucket, const std::vector<std::string>& sessionIDs,
                                              std::string_view order);
  // Decodes them into `table`, keyed by session id.
  template <EventPayload P, class Table>
  void eventsForSessions(const std::vector<std::string>& sessionIDs, std::string_view order, Table& table);
  // Decodes each distinct payload text once; reads whose payloads repeat pay for one decode
  // per text. What one read decoded can be kept for the next ones (endRead). A text that does
  // not decode throws each time it is met. A returned payload lasts until the next endRead.
  template <class P>
  class PayloadDecoder {
   public:
    // Keeps the payloads of the last `keptReads` reads besides the one under way.
    explicit PayloadDecoder(std::size_t keptReads = 0) : keptReads_(keptReads) {}

    const P& decode(std::string_view text) {
      // One table for every kept read, each payload marked with the last read that met it: a
      // text is hashed once, however many reads back it was met.
      if (const auto found = decoded_.find(text); found != decoded_.end()) {
        found->second.lastRead = read_;
        return found->second.payload;
      }
      return decoded_.emplace(std::string(text), Decoded{decodePayload<P>(text), read_}).first->second.payload;
    }

    // Ends a read: its payloads are kept for the next reads and those no read of the kept ones
    // met are dropped, so what is kept never exceeds what the last reads held.
    void endRead() {
      if (keptReads_ == 0) {
        decoded_.clear();
        return;
      }
      std::erase_if(decoded_, [this](const auto& entry) { return entry.second.lastRead + keptReads_ <= read_; });
      ++read_;
    }

   private:
    struct TextHash {
      using is_transparent = void;
      std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Decoded {
      P payload;
      std::size_t lastRead;
    };
    std::size_t keptReads_;
    std::size_t read_ = 0;
    std::unordered_map<std::string, Decoded, TextHash, std::equal_to<>> decoded_;
  };

  // The segments of many sessions in one query, each session's oldest first, every distinct
  // payload decoded once (stateSegmentsForSessions and periodRecords).
  void readSegmentsOfSessions(const std::vector<std::string>& sessionIDs,
                              std::unordered_map<std::string, std::vector<StateSegmentRecord>>& table,
                              PayloadDecoder<DerivedStatePayload>& payloads);
  // The segments that the condition (a WHERE clause with its ORDER BY) selects, in its order,
  // each row read in place and each distinct payload decoded once; a row that does not read is
  // left out.
  void readSegments(const std::string& conditionAndOrder, const std::vector<SQLiteValue>& bindings,
                    PayloadDecoder<DerivedStatePayload>& payloads,
                    const std::function<void(StateSegmentRecord&&)>& onSegment);
  // A segment row's columns (id, session_id, state, started_at, ended_at, reason, in the order
  // every segment read selects them) into `into`, its texts assigned in place; not the payload.
  static void readSegmentColumns(const RowView& row, StateSegmentRecord& into);
  // The segments and the application and browser events of the sessions, one session at a
  // time in the order of their ids: the two reads are stepped side by side, both ordered by
  // session (periodRecords, forEachPeriodSession).
  void readPeriodSessions(std::span<const FocusSessionRecord> sessions,
                          const std::function<void(const PeriodSession&)>& onSession);
  SessionLifecycleMutation changeSessionStatus(const std::string& id, SessionLifecycleEvent event, SessionStatus status,
                                               const std::optional<std::string>& pauseReason,
                                               std::optional<Date> endedAt, const std::string& reason, Date at);
  std::optional<FocusSessionRecord> firstSession(const std::string& sql, const std::vector<SQLiteValue>& bindings);
  std::vector<FocusSessionRecord> sessions(const std::string& sql, const std::vector<SQLiteValue>& bindings);
  std::int64_t count(const std::string& sql, const std::vector<SQLiteValue>& bindings);
  std::int64_t insertSegment(const std::string& sessionID, SessionState state, Date startedAt, Date endedAt,
                             const std::string& reason, const std::string& payloadText, Date createdAt);

  // Both rule bootstraps, run at the end of construction (defined in BucketStoreRules.cpp).
  void bootstrapRules();
  // The log line of decodeReadableRow, once per row.
  void noteUnreadableRow(std::string_view table, const std::string& id, std::string_view why);
  // The id of a row to name in that line: its "id" column, or a positional row's first.
  static std::string rowID(const SQLiteRow& row);
  static std::string rowID(const RowView& row);

  Database database_;
  const Clock& clock_;
  Logger logger_;
  // The payloads of the periods read last (periodRecords): the dashboard reads the same period
  // again after every start, pause, resume and stop, and the user goes back and forth between
  // neighbouring periods. Two reads back covers today's figures beside the period shown, or two
  // periods in turn.
  static constexpr std::size_t kPeriodReadsKept = 2;
  PayloadDecoder<DerivedStatePayload> periodSegmentPayloads_{kPeriodReadsKept};
  PayloadDecoder<FrontmostAppEventPayload> periodApplicationPayloads_{kPeriodReadsKept};
  PayloadDecoder<BrowserDomainEventPayload> periodPagePayloads_{kPeriodReadsKept};
  // Table and id of every unreadable row already logged.
  std::set<std::pair<std::string, std::string>> unreadableRowsNoted_;
  // A reading store keeps its rows here instead of logging them.
  bool keepsUnreadableRows_ = false;
  std::vector<UnreadableRow> unreadableRowsKept_;
};

template <class P>
std::vector<BucketEventRecord<P>> decodeBucketEventRows(const std::vector<SQLiteRow>& rows, BucketStore& store,
                                                        BucketID bucket, BucketEventRowDecoder<P> decode) {
  return store.decodeReadableRows(StoreTable::bucketEvents, rows,
                                  [&](const SQLiteRow& row) { return decode(row, bucket); });
}

}  // namespace lanternmoss
