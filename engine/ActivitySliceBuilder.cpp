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
  // In time order, one moment at a time; of one moment, the applications before the pages.
  while (nextApp < apps.size() || nextPage < pages.size()) {
    const bool appFirst =
        nextPage == pages.size() || (nextApp < apps.size() && apps[nextApp]->timestamp <= pages[nextPage]->timestamp);
    const Date at = appFirst ? apps[nextApp]->timestamp : pages[nextPage]->timestamp;
    // The moment's events; the first always, so that a time equal to nothing still moves on.
    std::size_t appEnd = nextApp + (appFirst ? 1 : 0);
    while (appEnd < apps.size() && apps[appEnd]->timestamp == at) ++appEnd;
    std::size_t pageEnd = nextPage + (appFirst ? 0 : 1);
    while (pageEnd < pages.size() && pages[pageEnd]->timestamp == at) ++pageEnd;
    if (appEnd == apps.size() && pageEnd == pages.size()) {
      // The last moment goes the way of a live event, which leaves the builder ready for the
      // next one (its group and the open slice).
      for (; nextApp < appEnd; ++nextApp) builder.addApplication(at, apps[nextApp]->payload);
      for (; nextPage < pageEnd; ++nextPage) builder.addPage(at, pages[nextPage]->payload);
      break;
    }
    // An earlier moment is walked once, as walkGroup walks a whole group, without the copies
    // of a group that a later event of the same moment could still join, and without the open
    // slice that the next moment would cut again.
    Position& position = builder.position_;
    builder.groupTime_ = at;
    if (!position.ended) {
      if (at > position.cursor) builder.closeSlice(std::min(at, interval.end));
      if (appEnd > nextApp) {
        const FrontmostAppEventPayload& last = apps[appEnd - 1]->payload;
        if (namesNoApplication(last)) {
          position.application.reset();
        } else if (position.application) {
          position.application->appName = last.appName;
          position.application->bundleID = last.bundleID;
        } else {
          position.application = Application{last.appName, last.bundleID};
        }
      }
      for (std::size_t page = nextPage; page < pageEnd; ++page)
        if (position.application && supportedBrowserNames().contains(position.application->bundleID))
          position.domain = pages[page]->payload.domain;
      if (at >= interval.end)
        position.ended = true;
      else
        position.cursor = std::max(interval.start, at);
    }
    nextApp = appEnd;
    nextPage = pageEnd;
  }
  return builder;
}

bool ActivitySliceBuilder::addApplication(Date at, const FrontmostAppEventPayload& application) {
  if (!enterGroup(at)) return false;
  if (namesNoApplication(application))
    groupApplications_.emplace_back(std::nullopt);
  else
    groupApplications_.emplace_back(Application{application.appName, application.bundleID});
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
