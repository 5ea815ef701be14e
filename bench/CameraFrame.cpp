// One camera frame through the whole analysis at 720p, as the camera watcher runs it once per
// sampling interval: the orientation search with its face, landmark, head-pose and upper-body
// passes, the phone passes with the generated model (tests/camera/generate_phone_model.py), the
// tracker and the smoothing.

#include <benchmark/benchmark.h>
#include <dlib/image_io.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Watchers/camera/CameraFrameInference.hpp"
#include "Watchers/camera/CameraWatcher.hpp"
#include "platform/video/VideoFileFrameSource.hpp"
#include "support/harness/TemporaryFolder.hpp"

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

// The generated model, written once into a folder of its own, which goes at exit.
const std::filesystem::path& modelFolder() {
  static const struct GeneratedModel {
    GeneratedModel() {
      const std::string script = LM_SOURCE_DIR "/tests/camera/generate_phone_model.py";
      const std::string output = (folder.path() / kPhoneModelFileName).string();
      std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                              const_cast<char*>(output.c_str()), nullptr};
      pid_t child = 0;
      int status = 0;
      if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
          ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("could not generate the phone model");
    }
    test::TemporaryFolder folder;
  } model;
  return model.folder.path();
}

// A logger whose lines go nowhere: the frames' notices would drown the figures.
Logger quietLogger(std::string_view category) {
  static const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return Logger(kLogSubsystem, category, nowhere);
}

std::unique_ptr<CameraFrameInference> makeInference() {
  const std::filesystem::path folder = modelFolder();
  PhoneObjectDetector detector([folder] { return PhoneObjectDetector::loadModel({folder}); },
                               quietLogger("PhoneObjectDetector"));
  return std::make_unique<CameraFrameInference>(std::make_unique<CameraVisionAnalyzer>(std::move(detector)),
                                                quietLogger("CameraWatcher"));
}

double processSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void runFrames(benchmark::State& state, CameraFrameInference& inference, const cv::Mat& frame) {
  Date now = 1'800'000'000;
  // Loads the models, settles the remembered orientation, and lets the scene become steady (the
  // first frames of a scene search every orientation; a camera runs for hours after them).
  for (int settling = 0; settling < 4; ++settling) inference.inferFrame(frame, now += kStandardInterval);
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
BENCHMARK(BM_CameraFramePerson)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2);

// The defaults before anybody saved an attention reference: attention on, uncalibrated, so the
// head reads turned away at every orientation and the search goes on past the first.
void BM_CameraFramePersonUnsavedReference(benchmark::State& state) {
  const cv::Mat frame = frame720p(kPortrait);
  auto inference = makeInference();
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFramePersonUnsavedReference)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

// The same, with a phone beside the person: the model's hits are verified against the rectangle
// around them and tracked.
void BM_CameraFramePersonWithPhone(benchmark::State& state) {
  cv::Mat frame = frame720p(kPortrait, 0.45);
  cv::rectangle(frame, cv::Rect(880, 440, 80, 160), cv::Scalar(160, 160, 160), cv::FILLED);
  auto inference = makeInference();
  inference->setAttentionSignals(false, std::nullopt);
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFramePersonWithPhone)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

// Nobody there: the first frames analyse every one of the six orientations, the steady scene
// after them two a frame; no phone pass runs.
void BM_CameraFrameEmptyRoom(benchmark::State& state) {
  const cv::Mat frame = frame720p(kEmptyRoom);
  auto inference = makeInference();
  runFrames(state, *inference, frame);
}
BENCHMARK(BM_CameraFrameEmptyRoom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2);

// ---- a live camera session ----------------------------------------------------------------

// Runs each posted task at once: the benchmark only counts the samples.
class ImmediateLoop final : public MainLoop {
 public:
  void post(Task task) override { task(); }
  TimerHandle every(double, Task) override { return {}; }
  TimerHandle after(double, Task) override { return {}; }
  void cancel(TimerHandle) override {}
  bool isMainThread() const override { return true; }
};

class Granted final : public CameraPermission {
 public:
  CameraPermissionState currentState() const override { return CameraPermissionState::authorized; }
  void requestAccess(std::function<void()> answered) override { answered(); }
};

// Ten seconds of the scene at 1280 x 720, recorded once into the model's folder.
std::filesystem::path sceneVideo(const std::filesystem::path& photo) {
  const std::filesystem::path file = modelFolder() / (photo.stem().string() + ".avi");
  if (std::filesystem::exists(file)) return file;
  cv::VideoWriter writer(file.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 5,
                         {1280, 720});
  const cv::Mat frame = frame720p(photo);
  for (int index = 0; index < 50; ++index) writer.write(frame);
  return file;
}

// The camera watcher of a live session at one sampling interval, on the recorded scene played as
// a 720p camera: capture at the capped frame rate, decoding and conversion to BGR, the frame gate
// and one analysis per interval, all on the watcher's own threads. Each iteration is one interval
// of wall time; the counter is the process's processor time over it.
void runSession(benchmark::State& state, const std::filesystem::path& photo, bool calibrate,
                std::unique_ptr<FrameVisionAnalyzer> analyzer = nullptr) {
  const int settlingSamples = analyzer ? 1 : 4;
  const double interval = static_cast<double>(state.range(0));
  std::atomic<int> samples = 0;
  CameraWatcher::Platform platform;
  platform.frameSource = std::make_unique<VideoFileFrameSource>(sceneVideo(photo), std::vector<FrameSize>{{1280, 720}});
  platform.permission = std::make_shared<Granted>();
  const std::filesystem::path folder = modelFolder();
  platform.analyzer =
      analyzer
          ? std::move(analyzer)
          : std::make_unique<CameraVisionAnalyzer>(PhoneObjectDetector(
                [folder] { return PhoneObjectDetector::loadModel({folder}); }, quietLogger("PhoneObjectDetector")));
  platform.clock = std::make_shared<SystemClock>();
  const auto loop = std::make_shared<ImmediateLoop>();
  platform.mainLoop = loop;
  platform.logger = quietLogger("CameraWatcher");
  const std::shared_ptr<CameraWatcher> watcher = CameraWatcher::create(
      CameraCaptureQuality::hd720p, [&](const CameraInferenceSnapshot&) { ++samples; },
      [](const CameraWatcherStatusSnapshot&) {}, interval, std::move(platform));
  if (calibrate) {
    const auto first = makeInference()->inferFrame(frame720p(photo), 1'700'000'000);
    const AttentionMetrics& metrics = first.snapshot.attention.value().metrics;
    watcher->setAttentionSignals(
        true, AttentionCalibration{0, metrics.pitchDegrees, metrics.yawDegrees, metrics.rollDegrees, metrics.eyeMidY});
  }
  watcher->start(interval);
  // The first sample loads the models and the next ones search a new scene's orientations; a
  // camera runs for hours after them, so the measure starts once the scene is steady.
  while (samples < settlingSamples) std::this_thread::sleep_for(std::chrono::milliseconds(20));

  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuStart = processSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cpu += processSeconds() - cpuStart;
    wall += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["core_pct"] = cpu / wall * 100;
  watcher->stop();
}

// The three sampling modes' intervals, three intervals of wall time each.
void atEachSamplingInterval(benchmark::internal::Benchmark* sessions) {
  sessions->ArgName("interval_s")->Arg(3)->Arg(6)->Arg(15)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
}

void BM_CameraSessionPerson(benchmark::State& state) { runSession(state, kPortrait, true); }
BENCHMARK(BM_CameraSessionPerson)->Apply(atEachSamplingInterval);

void BM_CameraSessionEmptyRoom(benchmark::State& state) { runSession(state, kEmptyRoom, false); }
BENCHMARK(BM_CameraSessionEmptyRoom)->Apply(atEachSamplingInterval);

void BM_CameraSessionPersonUnsavedReference(benchmark::State& state) { runSession(state, kPortrait, false); }
BENCHMARK(BM_CameraSessionPersonUnsavedReference)->Apply(atEachSamplingInterval);

// Sees a person at once, without looking: what is left is the capture's own share.
class InstantAnalyzer final : public FrameVisionAnalyzer {
 public:
  OrientationInference runVisionPass(const cv::Mat&, ImageOrientation orientation, const AttentionSettings&) override {
    OrientationInference inference;
    inference.orientation = orientation;
    inference.faceConfidence = 0.9;
    return inference;
  }
};

// Capture alone: reading and decoding the recording at the capped rate, converting and scaling
// to BGR, the frame gate; the analysis takes no time.
void BM_CameraSessionCaptureOnly(benchmark::State& state) {
  runSession(state, kPortrait, false, std::make_unique<InstantAnalyzer>());
}
BENCHMARK(BM_CameraSessionCaptureOnly)->Apply(atEachSamplingInterval);

}  // namespace
}  // namespace lanternmoss::bench

BENCHMARK_MAIN();
