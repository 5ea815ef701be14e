// What the window's ambient animations cost the main thread, in process and offscreen (Qt's
// offscreen platform: frames are drawn into the window's buffer and sent nowhere), so that a
// change to how a frame is drawn shows apart from the X server, the session's own work and the
// machine's other load: a card like the home screen's hero, with the session clock and the
// breakdown of four states, the clock's text and the tiles' durations changing every second as
// a session's do, run in real time for LM_BENCH_FRAMES_SECONDS (default 10).
//
// - BM_AmbientFramesPresent: the user present (the clock rolls every second; the bar at rest).
// - BM_AmbientFramesAway: the user away (the bar's glow breathes as well).
// - BM_BreathingBarPaint: one paint of the breathing bar.
//
// Measured: the main thread's processor time a second (`cpu_ms_per_s`), and the frames drawn
// straight a second (`frames_per_s`).

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bench/support/OffscreenApplication.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

namespace lanternmoss::bench {
namespace {

QApplication& application() { return offscreenApplication("bench_AmbientFrames"); }

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double runSeconds() {
  const char* text = std::getenv("LM_BENCH_FRAMES_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 10;
}

// Qt's loop, as the program runs it, for `seconds`.
void runFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

// The window's backdrop beneath the card, as the detail column's gradient.
class Backdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(34, 36, 42));
    gradient.setColorAt(1, QColor(24, 25, 30));
    painter.fillRect(rect(), gradient);
  }
};

QString clockText(int seconds) {
  return QString("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QChar('0'))
      .arg(seconds / 60 % 60, 2, 10, QChar('0'))
      .arg(seconds % 60, 2, 10, QChar('0'));
}

std::vector<SessionBreakdownMetric> metrics(int second) {
  const double away = 300 + second;
  const double whole = 2400 + second;
  return {{"focused", SessionState::focused, "Focused", NamedColor::green, 1500, whole},
          {"neutral", SessionState::neutral, "Neutral", NamedColor::gray, 400, whole},
          {"digitalDistraction", SessionState::digitalDistraction, "Distracted", NamedColor::red, 200, whole},
          {"away", SessionState::away, "Away", NamedColor::orange, away, whole}};
}

void runWindow(benchmark::State& state, bool away) {
  application();
  SpringAnimation::setMotionReduced(false);
  Backdrop window;
  window.resize(900, 560);
  auto* card = new DashboardCard({QString("Live Session"), std::nullopt, std::nullopt, 0}, &window);
  card->setGeometry(24, 24, 852, 420);
  auto* clock = new NumericText(card);
  clock->setFont(Typography::monospacedDigits(44, FontWeight::semibold));
  card->contentLayout()->addWidget(clock);
  auto* section = new SessionBreakdownSection(card);
  card->contentLayout()->addWidget(section);
  const std::optional<PresentedColor> glow = away ? std::optional(PresentedColor(NamedColor::orange)) : std::nullopt;
  int second = 0;
  clock->setText(clockText(second));
  section->setContent(metrics(second), glow);
  section->setPulseActive(away);
  window.show();
  // A second of the session: the clock and the tiles' durations change, the shares with them.
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++second;
    clock->setText(clockText(second));
    section->setContent(metrics(second), glow);
  });
  tick.start(1000);
  runFor(1.5);
  const double seconds = runSeconds();
  for (auto _ : state) {
    const int frames = section->pulseFrames().framesDrawn() + clock->rollFrames().framesDrawn();
    const double cpu = threadSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    runFor(seconds);
    const double wall = static_cast<double>(elapsed.elapsed()) / 1000;
    state.counters["cpu_ms_per_s"] = (threadSeconds() - cpu) * 1000 / wall;
    state.counters["frames_per_s"] =
        (section->pulseFrames().framesDrawn() + clock->rollFrames().framesDrawn() - frames) / wall;
  }
  SpringAnimation::setMotionReduced(true);
}

// One paint of the breathing bar at its peak, 800 points wide: laid down pixel for pixel
// (argument 0) or by a painter moved by a hair, which Qt's smooth transform draws (argument 1).
void BM_BreathingBarPaint(benchmark::State& state) {
  application();
  SessionBreakdownBar bar;
  bar.resize(800, SessionBreakdownBar::kHeight);
  bar.setContent(metrics(0), PresentedColor(NamedColor::orange));
  SpringAnimation::setMotionReduced(true);  // the pulse stands at its peak
  bar.setPulseActive(true);
  QImage canvas(bar.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(QColor(34, 36, 42));
  const QTransform transform = state.range(0) == 0 ? QTransform() : QTransform::fromTranslate(0, 1e-6);
  int round = 0;
  for (auto _ : state) {
    // New shares at each paint, as at each frame a new level: nothing drawn before is kept.
    bar.setContent(metrics(++round % 2), PresentedColor(NamedColor::orange));
    QPainter painter(&canvas);
    painter.setTransform(transform);
    bar.paintInFrame(painter);
  }
}
BENCHMARK(BM_BreathingBarPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AmbientFramesPresent(benchmark::State& state) { runWindow(state, false); }
void BM_AmbientFramesAway(benchmark::State& state) { runWindow(state, true); }
BENCHMARK(BM_AmbientFramesPresent)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AmbientFramesAway)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
