#pragma once

// The frames of the window's ambient animations, the ones that play by themselves while nothing
// else changes (a clock's roll, the breakdown bar's pulse): one clock for all of them, ticking at
// the rate their look needs rather than the screen's. Frames fall on the clock's beat, so
// animations that want a frame at about the same moment get the same one and are painted
// together: each paint costs the window's whole paint and flush, however little it draws.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace lanternmoss {

class AmbientFrames : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPerSecond = 30;

  static AmbientFrames& instance();

  // Seconds of the clock, steady.
  double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
  // The beat a frame wanted at `at` falls on: the first at or after it, and after `now`.
  static double beatFor(double at, double now);

  // Runs `frame` on the beat for `at` (seconds of now()). One request per owner: a new one
  // replaces the last; none runs once the owner is gone.
  void request(const QObject* owner, double at, std::function<void()> frame);
  // The next beat.
  void requestNext(const QObject* owner, std::function<void()> frame) { request(owner, 0, std::move(frame)); }
  void cancel(const QObject* owner);
  bool isRequested(const QObject* owner) const;

 private:
  AmbientFrames();
  void arm();
  void beat();

  struct Request {
    QPointer<const QObject> owner;
    double beat = 0;
    std::function<void()> frame;
    // Which request of its owner it is: one replaced or cancelled during a beat does not run.
    std::uint64_t serial = 0;
  };
  QElapsedTimer clock_;
  std::uint64_t nextSerial_ = 1;
  QTimer timer_;
  std::vector<Request> requests_;
};

// A fixed-length animation played on the ambient frames: `frame` at each beat while it runs,
// `finished` once its time is up. Its time is real time since it started, so a late beat draws
// the moment it is drawn at.
class AmbientAnimation : public QObject {
  Q_OBJECT

 public:
  AmbientAnimation(int milliseconds, QObject* parent);
  ~AmbientAnimation() override;

  void start();
  void stop();
  // Held at its present time until it is started, stopped or moved.
  void pause();
  // Moves to the time; at its end or beyond, it finishes.
  void setCurrentTime(int milliseconds);
  int currentTime() const;
  int duration() const { return duration_; }
  bool isRunning() const { return running_; }

 Q_SIGNALS:
  void frame();
  void finished();

 private:
  void nextBeat();
  void finish();

  int duration_;
  bool running_ = false;
  bool paused_ = false;
  double startedAt_ = 0;
  int pausedAt_ = 0;
};

}  // namespace lanternmoss
