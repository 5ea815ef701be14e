#include "engine/ActivitySliceBuilder.hpp"

#include <algorithm>

#include "model/Vocabularies.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

// The events by timestamp, then id; sorted only when they are not already.
template <class Payload>
std::vector<const BucketEventRecord<Payload>*> orderedEvents(std::span<const BucketEventRecord<Payload>> events) {
  std::vector<const BucketEventRecord<Payload>*> ordered;
  ordered.reserve(events.size());
  for (const auto& event : events) ordered.push_back(&event);
  const auto before = [](const BucketEventRecord<Payload>* a, const BucketEventRecord<Payload>* b) {
    if (a->timestamp != b->timestamp) return a->timestamp < b->timestamp;
    return a->id < b->id;
  };
  if (!std::is_sorted(ordered.begin(), ordered.end(), before)) std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}

}  // namespace

ActivitySliceBuilder ActivitySliceBuilder::fromEvents(
    DateInterval interval, std::span<const BucketEventRecord<FrontmostAppEventPayload>> appEvents,
    std::span<const BucketEventRecord<BrowserDomainEventPayload>> browserEvents) {
  const auto apps = orderedEvents(appEvents);
  const auto pages = orderedEvents(browserEvents);
  ActivitySliceBuilder builder(interval);
  builder.slices_.reserve(apps.size() + pages.size() + 1);
  std::size_t nextApp = 0;
  std::size_t nextPage = 0;
  // In time order; of one moment, the builder applies the applications before the pages.
  while (nextApp < apps.size() || nextPage < pages.size()) {
    if (nextPage == pages.size() || (nextApp < apps.size() && apps[nextApp]->timestamp <= pages[nextPage]->timestamp)) {
      builder.addApplication(apps[nextApp]->timestamp, apps[nextApp]->payload);
      ++nextApp;
    } else {
      builder.addPage(pages[nextPage]->timestamp, pages[nextPage]->payload);
      ++nextPage;
    }
  }
  return builder;
}

bool ActivitySliceBuilder::addApplication(Date at, const FrontmostAppEventPayload& application) {
  if (!enterGroup(at)) return false;
  groupApplications_.push_back({application.appName, application.bundleID});
  walkGroup();
  return true;
}

bool ActivitySliceBuilder::addPage(Date at, const BrowserDomainEventPayload& page) {
  if (!enterGroup(at)) return false;
  groupPages_.push_back(page.domain);
  walkGroup();
  return true;
}

bool ActivitySliceBuilder::enterGroup(Date at) {
  if (groupTime_ && at < *groupTime_) return false;
  if (groupTime_ && at == *groupTime_) return true;
  beforeGroup_ = position_;
  groupTime_ = at;
  groupApplications_.clear();
  groupPages_.clear();
  return true;
}

void ActivitySliceBuilder::walkGroup() {
  position_ = beforeGroup_;
  slices_.resize(position_.closedSlices);
  if (!position_.ended) {
    const Date at = *groupTime_;
    if (at > position_.cursor) closeSlice(std::min(at, interval_.end));
    // Application changes at a moment apply before page changes at the same moment, so a
    // browser that just came to the front takes its page.
    if (!groupApplications_.empty()) position_.application = groupApplications_.back();
    for (const std::string& domain : groupPages_) {
      // A page reported while another application is in front is not what the user saw.
      if (position_.application && supportedBrowserNames().contains(position_.application->bundleID))
        position_.domain = domain;
    }
    if (at >= interval_.end)
      position_.ended = true;
    else
      position_.cursor = std::max(interval_.start, at);
  }
  // The open slice, to the interval's end, until a later event cuts it.
  if (!position_.ended && interval_.end > position_.cursor) {
    const std::size_t closed = position_.closedSlices;
    closeSlice(interval_.end);
    position_.closedSlices = closed;
  }
}

void ActivitySliceBuilder::closeSlice(Date end) {
  if (!(end > position_.cursor)) return;
  ActivitySlice slice{{position_.cursor, end}, std::nullopt, std::nullopt, position_.domain};
  if (position_.application) {
    slice.appName = position_.application->appName;
    slice.bundleID = position_.application->bundleID;
  }
  slices_.push_back(std::move(slice));
  ++position_.closedSlices;
}

}  // namespace lanternmoss::AnalyticsBuilder
