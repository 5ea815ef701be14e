// The in-memory window of recent camera samples must always hold exactly what the store's
// newest-first read would return, whatever order the samples' clock gives them.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RecentCameraWindow.hpp"
#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss {
namespace {

constexpr Date kStart = 1'750'000'000;

struct WindowCase {
  std::string name;
  std::size_t limit;
  std::vector<double> beforePickUp;  // seconds after the start, appended before the window is loaded
  std::vector<double> afterPickUp;   // appended one by one and pushed
};

void PrintTo(const WindowCase& windowCase, std::ostream* out) { *out << windowCase.name; }

std::vector<double> everyThreeSeconds(int count) {
  std::vector<double> times;
  for (int i = 1; i <= count; ++i) times.push_back(3.0 * i);
  return times;
}

class RecentCameraWindowCases : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    store_.emplace((folder_.path() / "Lanternmoss.sqlite").string(), clock_);
    sessionID_ =
        store_
            ->createSession(SamplingMode::standard, std::string("Read the chapter"), true, FocusScoringMode::strict,
                            FocusSessionMode::screenFocus, true, true, SessionOrigin::manual, "manual", kStart)
            .session.id;
  }

  CameraEventRecord append(double at) {
    CameraEventPayload sample;
    sample.person = true;
    sample.personConf = 0.9;
    return store_->appendEvent(BucketID::rawCamera, sessionID_, kStart + at, sample);
  }

  std::vector<CameraEventRecord> stored(std::optional<int> limit) {
    return store_->bucketEvents<CameraEventPayload>(BucketID::rawCamera, sessionID_, false, limit);
  }

  static std::vector<std::int64_t> ids(const std::vector<CameraEventRecord>& records) {
    std::vector<std::int64_t> result;
    for (const CameraEventRecord& record : records) result.push_back(record.id);
    return result;
  }

  test::TemporaryFolder folder_;
  test::FakeClock clock_;
  std::optional<BucketStore> store_;
  std::string sessionID_;
};

TEST_P(RecentCameraWindowCases, HoldsWhatTheStoresNewestFirstReadReturns) {
  const WindowCase& windowCase = GetParam();
  const int limit = static_cast<int>(windowCase.limit);
  for (double at : windowCase.beforePickUp) append(at);

  // Loaded from a read with no limit, so the window has to trim it itself.
  RecentCameraWindow window(stored(std::nullopt), windowCase.limit);
  EXPECT_EQ(ids(window.samples()), ids(stored(limit)));

  for (double at : windowCase.afterPickUp) {
    window.push(append(at));
    ASSERT_EQ(ids(window.samples()), ids(stored(limit))) << "after appending at +" << at << " s";
  }
  const std::vector<CameraEventRecord> expected = stored(limit);
  ASSERT_EQ(window.samples().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(window.samples()[i].timestamp, expected[i].timestamp);
    EXPECT_EQ(window.samples()[i].sessionID, expected[i].sessionID);
    EXPECT_EQ(window.samples()[i].payload.personConf, expected[i].payload.personConf);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClockOrders, RecentCameraWindowCases,
    ::testing::Values(WindowCase{"NewSessionPastTheDefaultLimit",
                                 static_cast<std::size_t>(kRecentCameraSampleLimit),
                                 {},
                                 everyThreeSeconds(40)},
                      WindowCase{"PickedUpWithMoreStoredThanTheLimit", 4, everyThreeSeconds(7), {24, 27, 30}},
                      WindowCase{"EqualTimesOrderedByRowID", 4, {3, 6}, {6, 6, 9, 9, 9}},
                      WindowCase{"ClockSteppedBackInsideTheWindow", 4, {}, {3, 6, 9, 12, 7, 10, 15}},
                      WindowCase{"ClockSteppedBackPastAFullWindow", 4, {}, {3, 6, 9, 12, 1, 2, 15, 5}},
                      WindowCase{"OlderThanAllOfAWindowNotYetFull", 4, {}, {9, 12, 3}},
                      WindowCase{"ZeroLimitHoldsNothing", 0, {3}, {6, 2}}),
    [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

}  // namespace
}  // namespace lanternmoss
