#include "ui/kit/AmbientFrames.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {

namespace {

// A timer fires a little late at the least; a beat fired within this much of its time counts as
// on time, so the next frame waits for the beat after it rather than the one after that.
constexpr double kLateness = 0.1;

}  // namespace

AmbientFrames& AmbientFrames::instance() {
  static auto* frames = new AmbientFrames;  // lives as long as the program, like Qt's own
  return *frames;
}

AmbientFrames::AmbientFrames() {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &AmbientFrames::beat);
}

double AmbientFrames::beatFor(double at, double now) {
  const double rate = kPerSecond;
  const double next = (std::floor(now * rate + kLateness) + 1) / rate;
  return std::max(next, std::ceil(at * rate - 1e-6) / rate);
}

void AmbientFrames::request(const QObject* owner, double at, std::function<void()> frame) {
  const double when = beatFor(at, now());
  auto found = std::find_if(requests_.begin(), requests_.end(), [owner](const Request& r) { return r.owner == owner; });
  const std::uint64_t serial = nextSerial_++;
  if (found == requests_.end()) {
    requests_.push_back({owner, when, std::move(frame), serial});
  } else {
    found->beat = when;
    found->frame = std::move(frame);
    found->serial = serial;
  }
  arm();
}

void AmbientFrames::cancel(const QObject* owner) {
  std::erase_if(requests_, [owner](const Request& r) { return r.owner == owner || r.owner.isNull(); });
  arm();
}

bool AmbientFrames::isRequested(const QObject* owner) const {
  return std::any_of(requests_.begin(), requests_.end(), [owner](const Request& r) { return r.owner == owner; });
}

void AmbientFrames::arm() {
  std::erase_if(requests_, [](const Request& r) { return r.owner.isNull(); });
  if (requests_.empty()) {
    timer_.stop();
    return;
  }
  double first = requests_.front().beat;
  for (const Request& r : requests_) first = std::min(first, r.beat);
  timer_.start(std::max(0, static_cast<int>(std::ceil((first - now()) * 1000))));
}

void AmbientFrames::beat() {
  const double at = now() + kLateness / kPerSecond;
  // The due requests run by their serials: a frame may ask for its owner's next one, which lands
  // on a later beat, and may cancel or replace another owner's, which then does not run here.
  std::vector<std::uint64_t> due;
  for (const Request& r : requests_)
    if (r.beat <= at) due.push_back(r.serial);
  for (const std::uint64_t serial : due) {
    const auto found =
        std::find_if(requests_.begin(), requests_.end(), [serial](const Request& r) { return r.serial == serial; });
    if (found == requests_.end()) continue;
    const Request taken = std::move(*found);
    requests_.erase(found);
    if (!taken.owner.isNull()) taken.frame();
  }
  arm();
}

AmbientAnimation::AmbientAnimation(int milliseconds, QObject* parent) : QObject(parent), duration_(milliseconds) {}

AmbientAnimation::~AmbientAnimation() { AmbientFrames::instance().cancel(this); }

void AmbientAnimation::start() {
  running_ = true;
  paused_ = false;
  startedAt_ = AmbientFrames::instance().now();
  nextBeat();
}

void AmbientAnimation::stop() {
  running_ = false;
  paused_ = false;
  AmbientFrames::instance().cancel(this);
}

void AmbientAnimation::pause() {
  if (!running_ || paused_) return;
  pausedAt_ = currentTime();
  paused_ = true;
  AmbientFrames::instance().cancel(this);
}

void AmbientAnimation::setCurrentTime(int milliseconds) {
  if (!running_) return;
  if (milliseconds >= duration_) {
    finish();
    return;
  }
  if (paused_)
    pausedAt_ = milliseconds;
  else
    startedAt_ = AmbientFrames::instance().now() - milliseconds / 1000.0;
  Q_EMIT frame();
}

int AmbientAnimation::currentTime() const {
  if (!running_) return 0;
  if (paused_) return pausedAt_;
  const double elapsed = (AmbientFrames::instance().now() - startedAt_) * 1000;
  return std::min(duration_, static_cast<int>(std::lround(elapsed)));
}

void AmbientAnimation::nextBeat() {
  AmbientFrames::instance().requestNext(this, [this] {
    if (!running_ || paused_) return;
    if (currentTime() >= duration_) {
      finish();
      return;
    }
    // What the frame's receivers do may stop, pause or delete it.
    const QPointer<AmbientAnimation> self(this);
    Q_EMIT frame();
    if (self.isNull() || !running_ || paused_) return;
    nextBeat();
  });
}

void AmbientAnimation::finish() {
  stop();
  Q_EMIT finished();
}

}  // namespace lanternmoss
