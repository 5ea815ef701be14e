#pragma once

// The floor every input pays, one camera-sized row through a statement prepared once and
// committed on its own, and the run of a live-step benchmark beside it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/BenchData.hpp"
#include "bench/support/LatencySamples.hpp"
#include "model/Date.hpp"
#include "model/Json.hpp"
#include "storage/Database.hpp"

namespace lanternmoss::bench {

class BareInsert {
 public:
  explicit BareInsert(Database& database)
      : statement_(database.prepare(
            "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, source_seq, created_at)\n"
            "VALUES (?, ?, ?, ?, ?, ?);")) {}

  void run(Date at, const std::string& payload) {
    sqlite3_stmt* handle = statement_.handle();
    sqlite3_reset(handle);
    // An unused bucket outside any session, so the live road never reads these rows.
    Database::bind(statement_, {"raw.override", nullptr, at, payload, nullptr, at});
    if (sqlite3_step(handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(handle)));
  }

 private:
  Statement statement_;
};

// A working day that follows the data set: the heaviest kind of session, with camera,
// attention and phone detection on.
inline SessionShape liveStepDay() {
  SessionShape shape;
  shape.start = kDataEnd + 9 * 3600;
  shape.duration = 10 * 3600;
  shape.mode = FocusSessionMode::screenFocus;
  shape.phoneDetection = true;
  return shape;
}

// Every iteration takes the next input of the day (past its end the inputs repeat, a day later
// each time round), times two bare inserts, each committed on its own (the floor of an input,
// which commits its raw event and then its segment), and then `live(input, offset)`, and
// reports the live step as the iteration's time; the percentiles and their ratios become
// counters.
template <class Live>
void runBesideBareInsert(benchmark::State& state, const SimulatedSession& source, BareInsert& bare, Live live) {
  const std::vector<InputRef> inputs = inputsInTimeOrder(source);
  const std::string cameraPayload = encodeJsonText(source.cameras.front().payload);
  LatencySamples liveTimes;
  LatencySamples liveCpuTimes;
  LatencySamples floorTimes;
  LatencySamples pairTimes;
  std::size_t next = 0;
  for (auto _ : state) {
    const InputRef& ref = inputs[next % inputs.size()];
    const Date offset = static_cast<double>(next / inputs.size()) * 86400;
    ++next;
    const auto first = timed([&] { bare.run(ref.timestamp + offset, cameraPayload); });
    const auto second = timed([&] { bare.run(ref.timestamp + offset, cameraPayload); });
    floorTimes.add(first);
    pairTimes.add(first + second);
    const WallAndCpu elapsed = timedWithCpu([&] { live(ref, offset); });
    liveTimes.add(elapsed.wall);
    liveCpuTimes.add(elapsed.cpu);
    state.SetIterationTime(std::chrono::duration<double>(elapsed.wall).count());
  }
  const double liveMedian = liveTimes.percentile(0.5);
  const double floorMedian = floorTimes.percentile(0.5);
  const double pairMedian = pairTimes.percentile(0.5);
  state.counters["live_p50_ms"] = liveMedian * 1e3;
  state.counters["live_p99_ms"] = liveTimes.percentile(0.99) * 1e3;
  // The same step in the main thread's processor time: its own work, without the waits.
  state.counters["live_cpu_p50_ms"] = liveCpuTimes.percentile(0.5) * 1e3;
  state.counters["live_cpu_p99_ms"] = liveCpuTimes.percentile(0.99) * 1e3;
  state.counters["insert_p50_ms"] = floorMedian * 1e3;
  state.counters["insert_p99_ms"] = floorTimes.percentile(0.99) * 1e3;
  state.counters["two_inserts_p50_ms"] = pairMedian * 1e3;
  state.counters["live_over_insert"] = floorMedian > 0 ? liveMedian / floorMedian : 0;
  state.counters["live_over_two_inserts"] = pairMedian > 0 ? liveMedian / pairMedian : 0;
}

}  // namespace lanternmoss::bench
