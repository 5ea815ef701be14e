// What one long unbroken word costs a wrapping label of the kit, as a pasted goal or a window
// title of another program is laid out: the label's three measures and a paint at 300 points
// wide, for words of 1,024 to 32,768 letters. The cost must grow in proportion to the word's
// length: the fitted complexity (the "BigO" line) reads N, never N^2. (Before the labels broke
// long words, a 32,767-letter goal made its label and window hundreds of thousands of pixels
// wide.)
//
// Offscreen, so it needs no display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/support/OffscreenApplication.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss::bench {
namespace {

QApplication& application() { return offscreenApplication("bench_LongWord"); }

void BM_WrappingLabelLongWord(benchmark::State& state) {
  application();
  const auto length = static_cast<int>(state.range(0));
  // Two words of the same length, so each round lays a new text out rather than a cached one.
  const QString words[] = {QString(length, 'w'), QString(length, 'm')};
  WrappingLabel label;
  label.setFont(Typography::system(28, FontWeight::semibold));
  label.resize(300, 80);
  QImage canvas(300, 80, QImage::Format_ARGB32_Premultiplied);
  int round = 0;
  for (auto _ : state) {
    label.setText(words[round++ % 2]);
    benchmark::DoNotOptimize(label.minimumSizeHint());
    benchmark::DoNotOptimize(label.sizeHint());
    benchmark::DoNotOptimize(label.heightForWidth(300));
    label.render(&canvas);
  }
  state.SetComplexityN(length);
}
BENCHMARK(BM_WrappingLabelLongWord)
    ->RangeMultiplier(2)
    ->Range(1024, 32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
