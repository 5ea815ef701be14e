#pragma once

// Runs the phone detection model over one frame image: once on the whole frame when asked,
// once on every search region, and turns the model's hits into the frame's phone detection.
//
// The model is an ONNX file named MobileNetV2_SSDLite.onnx. It takes one image, 1 x 3 x H x W
// (RGB, values 0 to 1, H and W fixed), and gives two outputs: "confidence" (boxes x classes)
// and "coordinates" (boxes x 4: centre x, centre y, width, height, as fractions of the searched
// area, rows counted from the top as in any image tensor). Its class labels are the JSON array
// of strings under the metadata key "classLabels", or else the lines of the file
// MobileNetV2_SSDLite.labels beside it (a regular file of at most 1 MiB).

#include <filesystem>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Watchers/camera/PhoneCandidates.hpp"
#include "Watchers/camera/PhoneObjectDetection.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

class PhoneObjectDetectorError : public std::runtime_error {
 public:
  enum class Kind {
    modelNotFound,
    modelUnreadable,
  };

  PhoneObjectDetectorError(Kind kind, const std::string& detail = {});

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

inline constexpr std::string_view kPhoneModelFileName = "MobileNetV2_SSDLite.onnx";
inline constexpr std::string_view kPhoneModelLabelsFileName = "MobileNetV2_SSDLite.labels";
// A folder searched before the installed ones.
inline constexpr const char* kPhoneModelFolderVariable = "LANTERNMOSS_MODEL_DIR";

// Whether a class label names a phone ("Cell_Phone", "smartphone", "mobile telephone"), and not
// headphones, a microphone or a telephone pole.
bool isPhoneLabel(std::string_view label);

class PhoneObjectDetector {
 public:
  using SearchRegion = PhoneSearchRegion;

  struct LoadedModel {
    cv::dnn::Net net;
    cv::Size inputSize;
    std::vector<std::string> classLabels;  // empty when the model declares none or one is not a string
    std::vector<std::string> outputNames;
  };

  // Returns the model or throws; the default is `loadModel` over `modelSearchFolders`.
  using ModelLoader = std::function<LoadedModel()>;

  explicit PhoneObjectDetector(ModelLoader loader = {}, Logger log = Logger(kLogSubsystem, "PhoneObjectDetector"));

  // The frame's phone detection, or none. Loads the model on first use; a failed load fails
  // this evaluation and is tried again at the next one. Throws the loader's error or the
  // model runtime's error.
  std::optional<PhoneObjectDetection> evaluate(const cv::Mat& image, const std::vector<SearchRegion>& regions,
                                               bool includeFullFrame);

  // One pass over the whole frame (no region) or one region of it.
  std::vector<PhoneObjectDetection> runModel(const cv::Mat& image, const std::optional<SearchRegion>& region,
                                             LoadedModel& model, const ImageRect& frame);

  RectangleVerification verifyRectangle(const cv::Mat& image, const ImageRect& box) const;

  bool hasLoadedModel() const { return loadedModel_.has_value(); }
  // Frees the model; the next evaluation that has work to do loads it again.
  void releaseModel() { loadedModel_.reset(); }

  // The candidates of one pass's two outputs; an output that is missing is absent.
  static std::vector<PhoneObjectDetection> parseRawOutput(
      const std::optional<cv::Mat>& confidence, const std::optional<cv::Mat>& coordinates,
      const std::vector<std::string>& classLabels, const ImageRect& image, const std::optional<SearchRegion>& region,
      const ImageRect& frame, const RectangleVerifier& verify, const Logger& log);

  // The first of `folders` that holds the model file; throws PhoneObjectDetectorError.
  static LoadedModel loadModel(const std::vector<std::filesystem::path>& folders);
  static LoadedModel loadModel() { return loadModel(modelSearchFolders()); }

  // $LANTERNMOSS_MODEL_DIR when set, then lanternmoss/models in the installed data folder
  // beside the program (../share) and in the XDG data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS).
  static std::vector<std::filesystem::path> modelSearchFolders();

 private:
  ModelLoader loader_;
  Logger log_;
  std::optional<LoadedModel> loadedModel_;
};

}  // namespace lanternmoss
