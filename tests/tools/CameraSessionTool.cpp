// A program of the application tests: the application's own coordinator, built from
// makeSessionCoordinator's parts with a video file played as the camera, running a camera
// session the way the program does, and taken down the way the program is.
//
//   lm_camera_session_tool VIDEO serve       starts a camera session, prints "capturing" once the
//                                            camera captures, and runs until a termination signal;
//                                            then takes everything down and prints "stopped"
//   lm_camera_session_tool VIDEO cycles N    N times over: a coordinator, a camera session that
//                                            captures for 0 to 180 ms (a different moment of the
//                                            capture and the analysis each time), the coordinator
//                                            gone, every other time with the session stopped
//                                            first; prints "cycles N" at the end
//
// The environment names the desktop (HOME, the XDG folders, both buses, DISPLAY), as for the
// application. Exit status 0 only when everything was taken down in order.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "app/MakeSessionCoordinator.hpp"
#include "platform/TerminationSignals.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/video/VideoFileFrameSource.hpp"
#include "tests/tools/StdinCommands.hpp"

using namespace lanternmoss;

namespace {

// The video file stands in for a camera this user may use.
class GrantedCameraPermission final : public CameraPermission {
 public:
  CameraPermissionState currentState() const override { return CameraPermissionState::authorized; }
  void requestAccess(std::function<void()> answered) override { answered(); }
};

std::shared_ptr<SessionCoordinator> makeCoordinator(const std::string& video) {
  SessionCoordinatorDependencies dependencies = applicationDependencies(false, {});
  dependencies.makeCameraWatcher = [video, clock = dependencies.clock, loop = dependencies.mainLoop](
                                       CameraCaptureQuality quality, CameraWatcher::SampleHandler onSample,
                                       CameraWatcher::StatusHandler onStatusChange, double sampleInterval) {
    CameraWatcher::Platform platform;
    platform.frameSource = std::make_unique<VideoFileFrameSource>(video);
    platform.permission = std::make_shared<GrantedCameraPermission>();
    platform.analyzer = std::make_unique<CameraVisionAnalyzer>();
    platform.clock = clock;
    platform.mainLoop = loop;
    return CameraWatcher::create(quality, std::move(onSample), std::move(onStatusChange), sampleInterval,
                                 std::move(platform));
  };
  return SessionCoordinator::create(std::move(dependencies));
}

void startCameraSession(SessionCoordinator& coordinator) {
  SessionStartRequest request;
  request.goalText = "Camera session";
  request.sessionMode = FocusSessionMode::screenFocus;
  request.cameraTrackingEnabled = true;
  request.phoneDetectionEnabled = true;
  coordinator.startSession(request);
}

// Turns the loop until the camera captures; false after a minute without.
bool awaitCapture(SessionCoordinator& coordinator) {
  QTimer patience;
  patience.setSingleShot(true);
  patience.start(60'000);
  while (!coordinator.inputs.isCameraCapturing.get() && patience.isActive())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return coordinator.inputs.isCameraCapturing.get();
}

// Turns the loop for a while.
void runFor(int milliseconds) {
  QTimer::singleShot(milliseconds, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
}

int usage() {
  std::fprintf(stderr, "usage: lm_camera_session_tool VIDEO serve | VIDEO cycles N\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string video = argv[1];
  const std::string mode = argv[2];
  QCoreApplication application(argc, argv);

  if (mode == "serve" && argc == 3) {
    QtDescriptorWatch watch;
    const TerminationSignals termination(watch, [](int) { QCoreApplication::quit(); });
    std::shared_ptr<SessionCoordinator> coordinator = makeCoordinator(video);
    startCameraSession(*coordinator);
    if (!awaitCapture(*coordinator)) return 2;
    say("capturing");
    QCoreApplication::exec();
    coordinator.reset();
    say("stopped");
    return 0;
  }
  if (mode == "cycles" && argc == 4) {
    const int cycles = std::atoi(argv[3]);
    for (int cycle = 0; cycle < cycles; ++cycle) {
      std::shared_ptr<SessionCoordinator> coordinator = makeCoordinator(video);
      startCameraSession(*coordinator);
      if (!awaitCapture(*coordinator)) return 2;
      runFor(cycle % 7 * 30);
      if (cycle % 2 == 0) coordinator->stopSessionManually();
    }
    say("cycles " + std::to_string(cycles));
    return 0;
  }
  return usage();
}
