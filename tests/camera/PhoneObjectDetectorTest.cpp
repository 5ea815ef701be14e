#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Watchers/camera/PhoneObjectDetector.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
using Kind = PhoneSearchRegion::Kind;

struct LabelCase {
  const char* label;
  bool phone;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << (*c.label ? c.label : "(empty)"); }

class PhoneLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PhoneLabels, NameAPhoneAndNothingThatSoundsLikeOne) {
  EXPECT_EQ(isPhoneLabel(GetParam().label), GetParam().phone);
}

INSTANTIATE_TEST_SUITE_P(Labels, PhoneLabels,
                         ::testing::Values(LabelCase{"cell phone", true}, LabelCase{"Cell_Phone", true},
                                           LabelCase{"Smart_Phone", true}, LabelCase{"  SMARTPHONE ", true},
                                           LabelCase{"iPhone phone", true}, LabelCase{"mobile telephone", true},
                                           LabelCase{"cellular-telephone", true}, LabelCase{"telephone", true},
                                           LabelCase{"phone:Äpfel", true}, LabelCase{"Headphones", false},
                                           LabelCase{"phone with headphones", false}, LabelCase{"microphone", false},
                                           LabelCase{"telephone pole", false}, LabelCase{"iphone", false},
                                           LabelCase{"remote", false}, LabelCase{"", false}));

const RectangleVerifier kNoSupport = [](const ImageRect&) { return RectangleVerification{}; };

cv::Mat rows(std::initializer_list<std::initializer_list<float>> values) {
  cv::Mat mat(static_cast<int>(values.size()), static_cast<int>(values.begin()->size()), CV_32F);
  int r = 0;
  for (const auto& row : values) {
    int c = 0;
    for (float value : row) mat.at<float>(r, c++) = value;
    ++r;
  }
  return mat;
}

class RawOutput : public ::testing::Test {
 protected:
  std::vector<PhoneObjectDetection> parse(const std::optional<cv::Mat>& confidence,
                                          const std::optional<cv::Mat>& coordinates,
                                          const std::vector<std::string>& labels = {"background", "cell phone"},
                                          const std::optional<PhoneSearchRegion>& region = std::nullopt) {
    return PhoneObjectDetector::parseRawOutput(confidence, coordinates, labels, kImage, region, kImage, kNoSupport,
                                               log.logger("PhoneObjectDetector"));
  }

  const ImageRect kImage{0, 0, 1024, 512};
  test::CapturedLog log;
};

TEST_F(RawOutput, DecodesBoxesOfTheSearchedAreaWithRowsFromTheTop) {
  const cv::Mat confidence = rows({{0.1F, 0.9F}, {0.5F, 0.0F}, {0.2F, 0.6F}});
  const cv::Mat coordinates =
      rows({{0.5F, 0.25F, 0.0625F, 0.25F}, {0.5F, 0.5F, 0.1F, 0.1F}, {0.125F, 0.75F, 0.0625F, 0.375F}});
  const auto candidates = parse(confidence, coordinates);
  ASSERT_EQ(candidates.size(), 2u);  // the second box scores 0 for a phone
  EXPECT_EQ(candidates[0].labels, (std::vector<std::string>{"cell phone=0.90"}));
  EXPECT_EQ(candidates[0].boundingBox, (ImageRect{480, 320, 64, 128}));  // centre a quarter from the top
  EXPECT_TRUE(candidates[0].isFullFrameDetection);
  EXPECT_EQ(candidates[1].boundingBox, (ImageRect{96, 32, 64, 192}));

  const PhoneSearchRegion crop{{256, 128, 512, 256}, Kind::personProximate, 1.12, 0.22};
  const auto inCrop = parse(confidence, coordinates, {"background", "cell phone"}, crop);
  ASSERT_EQ(inCrop.size(), 2u);
  EXPECT_EQ(inCrop[0].boundingBox, (ImageRect{496, 288, 32, 64}));
  EXPECT_EQ(inCrop[1].boundingBox, (ImageRect{304, 144, 32, 96}));
  EXPECT_TRUE(inCrop[0].intersectsFocusZone);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(RawOutput, BoxesBeyondTheCoordinatesYieldNothing) {
  const cv::Mat confidence = rows({{0.1F, 0.9F}, {0.1F, 0.8F}});
  const cv::Mat coordinates = rows({{0.5F, 0.5F, 0.05F, 0.2F, 0.5F, 0.5F, 0.05F}});  // seven values
  const auto candidates = parse(confidence, coordinates);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].labels, (std::vector<std::string>{"cell phone=0.90"}));
}

TEST_F(RawOutput, MalformedOutputsYieldNothingWithoutALog) {
  const cv::Mat coordinates = rows({{0.5F, 0.5F, 0.05F, 0.2F}});
  EXPECT_TRUE(parse(std::nullopt, coordinates).empty());
  EXPECT_TRUE(parse(rows({{0.1F, 0.9F}}), std::nullopt).empty());
  const int threeDimensions[] = {1, 1, 2};
  EXPECT_TRUE(parse(cv::Mat(3, threeDimensions, CV_32F, cv::Scalar(0.9)), coordinates).empty());
  EXPECT_TRUE(parse(rows({{0.9F}}), coordinates).empty());  // the phone class is the second
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(RawOutput, AModelWithoutAPhoneLabelLogsEveryPass) {
  const cv::Mat confidence = rows({{0.1F, 0.9F}});
  const cv::Mat coordinates = rows({{0.5F, 0.5F, 0.05F, 0.2F}});
  EXPECT_TRUE(parse(confidence, coordinates, {"background", "remote"}).empty());
  EXPECT_TRUE(parse(confidence, coordinates, {}).empty());
  const test::LogEntry missing{"error", "com.velmora.Lanternmoss", "PhoneObjectDetector",
                               "Phone detector model is missing the cell phone class label."};
  EXPECT_EQ(log.entries(), (std::vector<test::LogEntry>{missing, missing}));
}

// A 640 x 360 frame with a phone-sized white rectangle in its lower right part.
const ImageRect kPhone{430, 60, 48, 96};

cv::Mat phoneFrame(int grey = 255) { return darkFrameWithRectangle({640, 360}, kPhone, grey); }

class GeneratedModel : public ::testing::Test {
 protected:
  void SetUp() override { writeGeneratedPhoneModel(folder.path()); }

  TemporaryFolder folder;
  test::CapturedLog log;
};

TEST_F(GeneratedModel, LoadsWithItsInputSizeLabelsAndOutputs) {
  const PhoneObjectDetector::LoadedModel model = PhoneObjectDetector::loadModel({"/nonexistent", folder.path()});
  EXPECT_EQ(model.inputSize, cv::Size(96, 96));
  EXPECT_EQ(model.classLabels, (std::vector<std::string>{"background", "cell phone"}));
  EXPECT_EQ(model.outputNames, (std::vector<std::string>{"confidence", "coordinates"}));
}

TEST_F(GeneratedModel, FindsTheWhiteRectangleOnTheWholeFrame) {
  PhoneObjectDetector detector = detectorIn(folder.path(), &log);
  const auto found = detector.evaluate(phoneFrame(), {}, true);
  ASSERT_TRUE(found);
  EXPECT_GT(intersectionOverUnion(found->boundingBox, kPhone), 0.7)
      << found->boundingBox.x << " " << found->boundingBox.y;
  EXPECT_TRUE(found->isFullFrameDetection);
  EXPECT_EQ(found->supportCount, 1);
  ASSERT_EQ(found->labels.size(), 2u);
  EXPECT_EQ(found->labels[0].substr(0, 11), "cell phone=");
  EXPECT_GT(std::stod(found->labels[0].substr(11)), 0.95);
  EXPECT_EQ(found->labels[1].substr(0, 5), "rect=");  // the rectangle around it supports it
  EXPECT_NEAR(found->confidence, 0.99, 1e-12);
}

TEST_F(GeneratedModel, ScoresFollowTheRectanglesBrightness) {
  PhoneObjectDetector detector = detectorIn(folder.path());
  PhoneObjectDetector::LoadedModel model = PhoneObjectDetector::loadModel({folder.path()});
  const ImageRect frame{0, 0, 640, 360};
  const auto candidates = detector.runModel(phoneFrame(153), std::nullopt, model, frame);  // grey 0.6
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].labels[0], "cell phone=0.60");
  EXPECT_TRUE(
      detector.runModel(cv::Mat(360, 640, CV_8UC3, cv::Scalar(20, 20, 20)), std::nullopt, model, frame).empty());
}

TEST_F(GeneratedModel, SearchesRegionsOfAtLeast72Pixels) {
  PhoneObjectDetector detector = detectorIn(folder.path());
  const PhoneSearchRegion narrow{{420, 40, 71, 200}, Kind::personProximate, 1.12, 0.22};
  EXPECT_EQ(detector.evaluate(phoneFrame(), {narrow}, false), std::nullopt);
  PhoneSearchRegion wide = narrow;
  wide.rect.width = 72;
  const auto found = detector.evaluate(phoneFrame(), {narrow, wide}, false);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->intersectsFocusZone);
  EXPECT_FALSE(found->isFullFrameDetection);
  EXPECT_GT(intersectionOverUnion(found->boundingBox, kPhone), 0.7);
}

TEST_F(GeneratedModel, LabelsMayComeFromASidecarFile) {
  TemporaryFolder sidecar;
  writeGeneratedPhoneModel(sidecar.path(), {.labels = R"(["background", "Smart_Phone"])", .labelsIn = "sidecar"});
  EXPECT_EQ(PhoneObjectDetector::loadModel({sidecar.path()}).classLabels,
            (std::vector<std::string>{"background", "Smart_Phone"}));
  ASSERT_TRUE(detectorIn(sidecar.path()).evaluate(phoneFrame(), {}, true));
}

// What may lie where the labels file belongs, and how it is made.
struct UnusableLabels {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
};

void PrintTo(const UnusableLabels& c, std::ostream* os) { *os << c.what; }

class UnusableLabelsFile : public ::testing::TestWithParam<UnusableLabels> {};

// A pipe in the file's place once stalled the camera queue for good, and a file of one huge line
// took its size several times over in memory: both are refused as an unusable model, at once.
TEST_P(UnusableLabelsFile, MakesTheModelUnreadableWithoutWaitingOrReadingItAll) {
  TemporaryFolder folder;
  writeGeneratedPhoneModel(folder.path(), {.labelsIn = "sidecar"});
  const std::filesystem::path labels = folder.path() / kPhoneModelLabelsFileName;
  std::filesystem::remove(labels);
  GetParam().make(labels);

  auto loading = std::async(std::launch::async, [&] { return PhoneObjectDetector::loadModel({folder.path()}); });
  if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let a reader stuck on the pipe see its end, so that the test fails instead of hanging.
    const int writer = ::open(labels.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    loading.wait();
    FAIL() << "loading waited on the labels file";
  }
  try {
    loading.get();
    FAIL() << "no error";
  } catch (const PhoneObjectDetectorError& error) {
    EXPECT_EQ(error.kind(), PhoneObjectDetectorError::Kind::modelUnreadable);
    EXPECT_NE(std::string(error.what()).find(labels.string()), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfTheLabels, UnusableLabelsFile,
                         ::testing::Values(UnusableLabels{"a pipe",
                                                          [](const std::filesystem::path& file) {
                                                            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                                                          }},
                                           UnusableLabels{"one line over a mebibyte",
                                                          [](const std::filesystem::path& file) {
                                                            std::ofstream(file, std::ios::binary)
                                                                << "cell phone" << std::string(1 << 20, 'x');
                                                          }},
                                           UnusableLabels{"a folder", [](const std::filesystem::path& file) {
                                                            std::filesystem::create_directory(file);
                                                          }}));

TEST_F(GeneratedModel, MetadataLabelsThatAreNotAllTextCountAsNone) {
  TemporaryFolder odd;
  writeGeneratedPhoneModel(odd.path(), {.labels = R"(["background", 7])"});
  EXPECT_TRUE(PhoneObjectDetector::loadModel({odd.path()}).classLabels.empty());
  PhoneObjectDetector detector = detectorIn(odd.path(), &log);
  EXPECT_EQ(detector.evaluate(phoneFrame(), {}, true), std::nullopt);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, "error");
}

TEST(PhoneModelLoading, AMissingModelFailsEveryFrameUntilItArrives) {
  TemporaryFolder folder;
  PhoneObjectDetector detector = detectorIn(folder.path());
  for (int frame = 0; frame < 2; ++frame) {
    try {
      detector.evaluate(phoneFrame(), {}, true);
      FAIL() << "no error";
    } catch (const PhoneObjectDetectorError& error) {
      EXPECT_EQ(error.kind(), PhoneObjectDetectorError::Kind::modelNotFound);
      EXPECT_STREQ(error.what(), "The bundled phone detector model could not be found.");
    }
    EXPECT_FALSE(detector.hasLoadedModel());
  }
  writeGeneratedPhoneModel(folder.path());
  EXPECT_TRUE(detector.evaluate(phoneFrame(), {}, true));
  EXPECT_TRUE(detector.hasLoadedModel());
}

TEST(PhoneModelLoading, NothingToSearchLoadsNothing) {
  int loads = 0;
  PhoneObjectDetector detector([&]() -> PhoneObjectDetector::LoadedModel {
    ++loads;
    throw std::runtime_error("not wanted");
  });
  EXPECT_EQ(detector.evaluate(phoneFrame(), {}, false), std::nullopt);
  EXPECT_EQ(loads, 0);
  EXPECT_THROW(detector.evaluate(phoneFrame(), {}, true), std::runtime_error);
  EXPECT_EQ(loads, 1);
}

TEST(PhoneModelLoading, AnUnreadableModelIsAClearError) {
  TemporaryFolder folder;
  for (const std::string& bytes : {std::string("not a model"), std::string("\x3a\x02\x08\x01", 4)}) {
    std::ofstream(folder.path() / kPhoneModelFileName, std::ios::binary | std::ios::trunc) << bytes;
    try {
      PhoneObjectDetector::loadModel({folder.path()});
      FAIL() << "no error";
    } catch (const PhoneObjectDetectorError& error) {
      EXPECT_EQ(error.kind(), PhoneObjectDetectorError::Kind::modelUnreadable);
      EXPECT_EQ(std::string(error.what()).rfind("The phone detector model could not be loaded: ", 0), 0u)
          << error.what();
    }
  }
}

TEST(PhoneModelLoading, LooksInTheVariablesFolderFirstThenTheDataFolders) {
  ScopedEnvironment model(kPhoneModelFolderVariable, "/opt/models");
  ScopedEnvironment home("XDG_DATA_HOME", "/home/someone/.local/share");
  ScopedEnvironment dirs("XDG_DATA_DIRS", "/usr/share:relative:/srv/share");
  const auto folders = PhoneObjectDetector::modelSearchFolders();
  ASSERT_GE(folders.size(), 4u);
  EXPECT_EQ(folders.front(), "/opt/models");
  const std::vector<std::filesystem::path> last(folders.end() - 3, folders.end());
  EXPECT_EQ(last,
            (std::vector<std::filesystem::path>{"/home/someone/.local/share/lanternmoss/models",
                                                "/usr/share/lanternmoss/models", "/srv/share/lanternmoss/models"}));

  ScopedEnvironment unset(kPhoneModelFolderVariable, std::nullopt);
  ScopedEnvironment defaults("XDG_DATA_DIRS", std::nullopt);
  const auto standard = PhoneObjectDetector::modelSearchFolders();
  EXPECT_EQ(standard.back(), "/usr/share/lanternmoss/models");
  EXPECT_NE(standard.front(), "/opt/models");
}

}  // namespace
}  // namespace lanternmoss
