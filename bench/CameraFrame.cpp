// One camera frame through the whole analysis at 720p, as the camera watcher runs it once per
// sampling interval: the orientation search with its face, landmark, head-pose and upper-body
// passes, the phone passes with the generated model (tests/camera/generate_phone_model.py), the
// tracker and the smoothing.

#include <benchmark/benchmark.h>
#include <dlib/image_io.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Watchers/camera/CameraFrameInference.hpp"

extern char** environ;

namespace lanternmoss::bench {
namespace {

constexpr double kStandardInterval = 3.0;
const std::filesystem::path kPortrait = "/usr/share/doc/opencv-doc/opencv4/html/230501201_1.jpg";
const std::filesystem::path kEmptyRoom = "/usr/share/doc/opencv-doc/examples/data/building.jpg";

cv::Mat readImage(const std::filesystem::path& file) {
  dlib::matrix<dlib::rgb_pixel> pixels;
  dlib::load_image(pixels, file.string());
  cv::Mat bgr;
  cv::cvtColor(cv::Mat(static_cast<int>(pixels.nr()), static_cast<int>(pixels.nc()), CV_8UC3, &pixels(0, 0)), bgr,
               cv::COLOR_RGB2BGR);
  return bgr;
}

// The photograph filling the height of a 1280 x 720 frame, centred, as a laptop camera sees its user.
cv::Mat frame720p(const std::filesystem::path& photo, double brightness = 1.0) {
  const cv::Mat image = readImage(photo);
  cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(96, 96, 96));
  cv::Mat scaled;
  const double scale = 720.0 / image.rows;
  cv::resize(image, scaled, {}, scale, scale, cv::INTER_AREA);
  const int width = std::min(scaled.cols, 1280);
  scaled(cv::Rect((scaled.cols - width) / 2, 0, width, 720)).copyTo(frame(cv::Rect((1280 - width) / 2, 0, width, 720)));
  return frame * brightness;
}

// The generated model, written once into a folder of its own.
const std::filesystem::path& modelFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanternmoss-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string script = LM_SOURCE_DIR "/tests/camera/generate_phone_model.py";
    const std::string output = (std::filesystem::path(pattern) / kPhoneModelFileName).string();
    std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                            const_cast<char*>(output.c_str()), nullptr};
    pid_t child = 0;
    int status = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("could not generate the phone model");
    std::atexit([] { std::filesystem::remove_all(modelFolder()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

std::unique_ptr<CameraFrameInference> makeInference() {
  const std::filesystem::path folder = modelFolder();
  PhoneObjectDetector detector([folder] { return PhoneObjectDetector::loadModel({folder}); });
  return std::make_unique<CameraFrameInference>(std::make_unique<CameraVisionAnalyzer>(std::move(detector)));
}

double processSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void runFrames(benchmark::State& state, CameraFrameInference& inference, const cv::Mat& frame) {
  Date now = 1'800'000'000;
  inference.inferFrame(frame, now);  // loads the models and settles the remembered orientation
  const double cpuStart = processSeconds();
  std::int64_t frames = 0;
  for (auto _ : state) {
    now += kStandardInterval;
    benchmark::DoNotOptimize(inference.inferFrame(frame, now));
    ++frames;
  }
  const double cpuPerFrame = (processSeconds() - cpuStart) / static_cast<double>(frames);
  state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1e3;
  state.counters["core_pct_at_3s"] = cpuPerFrame / kStandardInterval * 100;
}

// A person at the desk looking at the display, calibrated there: one pass per frame, the phone
// searched in the three crops around the person.
void BM_CameraFramePerson(benchmark::State& state) {
  const cv::Mat frame = frame720p(kPortrait);
  auto inference = makeInference();
  const auto first = inference->inferFrame(frame, 1'700'000'000);
  const AttentionMetrics& metrics = first.snapshot.attention.value().metrics;
  inference->setAttentionSignals(
      true, AttentionCalibration{0, metrics.pitchDegrees, metrics.yawDegrees, metrics.rollDegrees, metrics.eyeMidY});
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFramePerson)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same, with a phone beside the person: the model's hits are verified against the rectangle
// around them and tracked.
void BM_CameraFramePersonWithPhone(benchmark::State& state) {
  cv::Mat frame = frame720p(kPortrait, 0.45);
  cv::rectangle(frame, cv::Rect(880, 440, 80, 160), cv::Scalar(160, 160, 160), cv::FILLED);
  auto inference = makeInference();
  inference->setAttentionSignals(false, std::nullopt);
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFramePersonWithPhone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Nobody there: every one of the six orientations is analysed, and no phone pass runs.
void BM_CameraFrameEmptyRoom(benchmark::State& state) {
  const cv::Mat frame = frame720p(kEmptyRoom);
  auto inference = makeInference();
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFrameEmptyRoom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
