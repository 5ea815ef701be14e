#include "Watchers/camera/PhoneObjectDetector.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "Watchers/camera/FrameImage.hpp"
#include "Watchers/camera/OnnxModelDescription.hpp"
#include "Watchers/camera/RectangleDetector.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/Json.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

constexpr double kMinimumSearchedRegionSide = 72;
// A model file larger than this is refused before it is read.
constexpr std::uintmax_t kMaximumModelBytes = std::uintmax_t{1} << 30;
// A thousand classes take some ten kilobytes; a labels file larger than this is refused.
constexpr std::size_t kMaximumLabelsBytes = std::size_t{1} << 20;

const std::set<std::string, std::less<>>& phoneClassLabelSet() {
  static const std::set<std::string, std::less<>> labels{"cell phone",   "cellphone", "cellular telephone",
                                                         "mobile phone", "phone",     "smart phone",
                                                         "smartphone",   "telephone"};
  return labels;
}

// The label lower-cased and cut at every character that is not a letter or digit.
std::vector<std::string> labelWords(std::string_view label) {
  const std::string lower = lowercased(label);
  std::vector<std::string> words(1);
  std::int32_t offset = 0;
  const auto length = static_cast<std::int32_t>(lower.size());
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(lower.data(), offset, length, c);
    if (c >= 0 && u_isalnum(c))
      words.back().append(lower, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string readModelFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable, error.message());
  if (size > kMaximumModelBytes)
    throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable, "the file is too large");
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable, "the file cannot be read");
  return bytes;
}

// The labels of the metadata's JSON array; empty when it is no array or holds a non-string.
std::vector<std::string> metadataLabels(const std::string& text) {
  Json value;
  try {
    value = parseJson(text);
  } catch (const JsonError&) {
    return {};
  }
  if (!value.is_array()) return {};
  std::vector<std::string> labels;
  for (const Json& item : value) {
    if (!item.is_string()) return {};
    labels.push_back(item.get<std::string>());
  }
  return labels;
}

// The lines of the labels file; none when there is no such file.
std::vector<std::string> sidecarLabels(const std::filesystem::path& file) {
  const RegularFileRead read = readRegularFile(file, kMaximumLabelsBytes);
  switch (read.outcome) {
    case RegularFileRead::Outcome::read:
      break;
    case RegularFileRead::Outcome::missing:
      return {};
    case RegularFileRead::Outcome::unusable:
    case RegularFileRead::Outcome::tooLarge:
      throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable,
                                     fmt::format("its labels file {} cannot be used: {}", file.string(), read.problem));
  }
  std::vector<std::string> labels;
  std::istringstream in(read.bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    labels.push_back(line);
  }
  while (!labels.empty() && labels.back().empty()) labels.pop_back();
  return labels;
}

// Height and width of an N x C x H x W input, when both are fixed and sensible.
std::optional<cv::Size> fixedImageSize(const OnnxTensorInput& input) {
  if (input.dimensions.size() != 4) return std::nullopt;
  const std::optional<std::int64_t> height = input.dimensions[2];
  const std::optional<std::int64_t> width = input.dimensions[3];
  constexpr std::int64_t kLargest = 4096;
  if (!height || !width || *height < 1 || *width < 1 || *height > kLargest || *width > kLargest) return std::nullopt;
  return cv::Size(static_cast<int>(*width), static_cast<int>(*height));
}

std::optional<cv::Mat> asDoubles(const std::optional<cv::Mat>& array) {
  if (!array || array->empty()) return std::nullopt;
  cv::Mat converted;
  array->convertTo(converted, CV_64F);
  return converted.isContinuous() ? converted : converted.clone();
}

}  // namespace

PhoneObjectDetectorError::PhoneObjectDetectorError(Kind kind, const std::string& detail)
    : std::runtime_error(kind == Kind::modelNotFound
                             ? std::string("The bundled phone detector model could not be found.")
                             : "The phone detector model could not be loaded: " + detail + "."),
      kind_(kind) {}

bool isPhoneLabel(std::string_view label) {
  const std::vector<std::string> words = labelWords(label);
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  if (phoneClassLabelSet().contains(joined)) return true;
  const std::set<std::string, std::less<>> pieces(words.begin(), words.end());
  if (pieces.contains("phone")) {
    for (const char* other : {"headphones", "microphone", "megaphone", "payphone", "saxophone", "xylophone"})
      if (pieces.contains(other)) return false;
    return true;
  }
  if (pieces.contains("telephone"))
    return pieces.contains("cellular") || pieces.contains("mobile") || pieces.contains("smart");
  return false;
}

PhoneObjectDetector::PhoneObjectDetector(ModelLoader loader, Logger log)
    : loader_(loader ? std::move(loader) : ModelLoader([] { return loadModel(); })), log_(std::move(log)) {}

std::optional<PhoneObjectDetection> PhoneObjectDetector::evaluate(const cv::Mat& image,
                                                                  const std::vector<SearchRegion>& regions,
                                                                  bool includeFullFrame) {
  if (!includeFullFrame && regions.empty()) return std::nullopt;
  if (!loadedModel_) loadedModel_ = loader_();
  const ImageRect frame{0, 0, static_cast<double>(image.cols), static_cast<double>(image.rows)};
  std::vector<PhoneObjectDetection> candidates;
  if (includeFullFrame) candidates = runModel(image, std::nullopt, *loadedModel_, frame);
  for (const SearchRegion& region : regions) {
    if (region.rect.width < kMinimumSearchedRegionSide || region.rect.height < kMinimumSearchedRegionSide) continue;
    std::vector<PhoneObjectDetection> found = runModel(image, region, *loadedModel_, frame);
    candidates.insert(candidates.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return groupPhoneDetections(candidates);
}

std::vector<PhoneObjectDetection> PhoneObjectDetector::runModel(const cv::Mat& image,
                                                                const std::optional<SearchRegion>& region,
                                                                LoadedModel& model, const ImageRect& frame) {
  cv::Rect searched({}, image.size());
  if (region) {
    if (const std::optional<ImageRect> roi = normalizedRegionOfInterest(region->rect, frame))
      searched = pixelRect(scaledToPixels(*roi, frame.width, frame.height), image.size());
  }
  if (searched.empty()) return {};
  const cv::Mat blob = cv::dnn::blobFromImage(image(searched), 1.0 / 255, model.inputSize, cv::Scalar(), true, false);
  model.net.setInput(blob);

  std::vector<cv::String> wanted;
  for (const char* name : {"confidence", "coordinates"})
    if (std::find(model.outputNames.begin(), model.outputNames.end(), name) != model.outputNames.end())
      wanted.emplace_back(name);
  std::optional<cv::Mat> confidence;
  std::optional<cv::Mat> coordinates;
  if (!wanted.empty()) {
    std::vector<cv::Mat> outputs;
    model.net.forward(outputs, wanted);
    for (std::size_t index = 0; index < wanted.size() && index < outputs.size(); ++index)
      (wanted[index] == "confidence" ? confidence : coordinates) = outputs[index];
  }
  const RectangleVerifier verify = [&](const ImageRect& box) { return verifyRectangle(image, box); };
  return parseRawOutput(confidence, coordinates, model.classLabels, frame, region, frame, verify, log_);
}

RectangleVerification PhoneObjectDetector::verifyRectangle(const cv::Mat& image, const ImageRect& box) const {
  const ImageRect whole{0, 0, static_cast<double>(image.cols), static_cast<double>(image.rows)};
  return lanternmoss::verifyRectangle(
      whole, box, [&](const RectangleRequest& request) { return detectRectangles(image, request); },
      [&](const std::string& description) { log_.debug("Rectangle verification failed: " + description); });
}

std::vector<PhoneObjectDetection> PhoneObjectDetector::parseRawOutput(
    const std::optional<cv::Mat>& confidenceOutput, const std::optional<cv::Mat>& coordinatesOutput,
    const std::vector<std::string>& classLabels, const ImageRect& image, const std::optional<SearchRegion>& region,
    const ImageRect& frame, const RectangleVerifier& verify, const Logger& log) {
  const std::optional<cv::Mat> confidence = asDoubles(confidenceOutput);
  const std::optional<cv::Mat> coordinates = asDoubles(coordinatesOutput);
  if (!confidence || !coordinates) return {};
  if (confidence->dims != 2 || confidence->size[0] < 1) return {};
  const int boxCount = confidence->size[0];
  const int classCount = confidence->size[1];

  const auto phone =
      std::find_if(classLabels.begin(), classLabels.end(), [](const auto& l) { return isPhoneLabel(l); });
  if (phone == classLabels.end()) {
    log.error("Phone detector model is missing the cell phone class label.");
    return {};
  }
  const auto classIndex = static_cast<int>(phone - classLabels.begin());
  if (classIndex >= classCount) return {};

  const ImageRect searched = region ? region->rect : frame;
  const auto* scores = confidence->ptr<double>();
  const auto* boxes = coordinates->ptr<double>();
  const std::size_t coordinateCount = coordinates->total();
  std::vector<PhoneObjectDetection> candidates;
  for (int k = 0; k < boxCount; ++k) {
    const double score = scores[static_cast<std::size_t>(k) * static_cast<std::size_t>(classCount) + classIndex];
    if (!(score > 0)) continue;
    const std::size_t first = 4 * static_cast<std::size_t>(k);
    if (coordinateCount < first + 4) continue;
    const double cx = boxes[first];
    // The model counts rows from the top; the pipeline's y grows upwards.
    const double cy = 1 - boxes[first + 1];
    const double w = boxes[first + 2];
    const double h = boxes[first + 3];
    const ImageRect rect{searched.x + (cx - w / 2) * searched.width, searched.y + (cy - h / 2) * searched.height,
                         w * searched.width, h * searched.height};
    std::optional<PhoneObjectDetection> candidate =
        buildPhoneCandidate({fmt::format("cell phone={:.2f}", score)}, image, region, score, rect, verify);
    if (candidate) candidates.push_back(std::move(*candidate));
  }
  return candidates;
}

PhoneObjectDetector::LoadedModel PhoneObjectDetector::loadModel(const std::vector<std::filesystem::path>& folders) {
  const auto folder = std::find_if(folders.begin(), folders.end(), [](const std::filesystem::path& f) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(f / kPhoneModelFileName, ignored);
  });
  if (folder == folders.end()) throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelNotFound);

  const std::string bytes = readModelFile(*folder / kPhoneModelFileName);
  OnnxModelDescription description;
  try {
    description = readOnnxModelDescription(bytes);
  } catch (const OnnxModelFormatError& error) {
    throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable, error.what());
  }
  const std::optional<cv::Size> inputSize =
      description.inputs.empty() ? std::nullopt : fixedImageSize(description.inputs.front());
  if (!inputSize)
    throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable,
                                   "its image input has no fixed size");

  LoadedModel model;
  model.inputSize = *inputSize;
  try {
    model.net = cv::dnn::readNetFromONNX(bytes.data(), bytes.size());
  } catch (const cv::Exception& error) {
    throw PhoneObjectDetectorError(PhoneObjectDetectorError::Kind::modelUnreadable, error.err);
  }
  model.outputNames = description.outputs;
  if (const auto labels = description.metadata.find("classLabels"); labels != description.metadata.end())
    model.classLabels = metadataLabels(labels->second);
  else
    model.classLabels = sidecarLabels(*folder / kPhoneModelLabelsFileName);
  return model;
}

std::vector<std::filesystem::path> PhoneObjectDetector::modelSearchFolders() {
  const std::filesystem::path models = std::filesystem::path("lanternmoss") / "models";
  std::vector<std::filesystem::path> folders;
  if (const char* variable = std::getenv(kPhoneModelFolderVariable); variable && *variable)
    folders.emplace_back(variable);
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(program.parent_path().parent_path() / "share" / models);
  try {
    folders.push_back(xdgDataHome() / models);
  } catch (const XdgDirectoryError&) {
    // No home folder: only the system folders remain.
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::istringstream list(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string entry; std::getline(list, entry, ':');)
    if (std::filesystem::path(entry).is_absolute()) folders.push_back(std::filesystem::path(entry) / models);
  return folders;
}

}  // namespace lanternmoss
