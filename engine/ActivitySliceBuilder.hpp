#pragma once

// The activity slices of an interval (AnalyticsBuilder::activitySlices), built as the events
// come: an event at or after the latest one extends the slices in place, so a live session's
// slices cost one event each rather than a pass over all of them.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss::AnalyticsBuilder {

class ActivitySliceBuilder {
 public:
  explicit ActivitySliceBuilder(DateInterval interval) : interval_(interval) { position_.cursor = interval.start; }

  // The slices of all the events, in any order.
  static ActivitySliceBuilder fromEvents(DateInterval interval,
                                         std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
                                         std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents);

  // Both return false, changing nothing, for an event before the latest one given: the
  // slices must then be built again from all events in order.
  bool addApplication(Date at, const FrontmostAppEventPayload& application);
  bool addPage(Date at, const BrowserDomainEventPayload& page);

  // In time order; the last one runs to the interval's end while no event has reached it.
  std::span<const ActivitySlice> slices() const { return slices_; }
  std::vector<ActivitySlice> takeSlices() { return std::move(slices_); }

 private:
  struct Application {
    std::string appName;
    std::string bundleID;
  };
  // Where the walk through the events stands.
  struct Position {
    Date cursor = 0;
    std::optional<Application> application;
    std::optional<std::string> domain;
    bool ended = false;            // an event reached the interval's end
    std::size_t closedSlices = 0;  // slices that no later event changes
  };

  // Opens the group of events at `at`, or reopens it when it is the latest group; false when
  // `at` lies before it.
  bool enterGroup(Date at);
  // Walks the latest group from the position before it: applications first, then pages, as
  // events of one moment apply.
  void walkGroup();
  void closeSlice(Date end);

  DateInterval interval_;
  std::vector<ActivitySlice> slices_;
  Position beforeGroup_;
  Position position_;
  std::optional<Date> groupTime_;
  // None for an event that names no application.
  std::vector<std::optional<Application>> groupApplications_;
  std::vector<std::string> groupPages_;
};

}  // namespace lanternmoss::AnalyticsBuilder
