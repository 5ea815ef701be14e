#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Watchers/camera/OnnxModelDescription.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

std::string varint(std::uint64_t value) {
  std::string bytes;
  do {
    bytes.push_back(static_cast<char>((value & 0x7f) | (value > 0x7f ? 0x80 : 0)));
    value >>= 7;
  } while (value != 0);
  return bytes;
}

std::string message(std::uint32_t number, const std::string& body) {
  return varint(number << 3 | 2) + varint(body.size()) + body;
}

std::string number(std::uint32_t field, std::uint64_t value) { return varint(field << 3) + varint(value); }

std::string dimension(std::uint64_t size) { return message(1, number(1, size)); }
std::string symbolicDimension(const std::string& name) { return message(1, message(2, name)); }

// A model whose graph lists a weight among its inputs, as older exporters do.
std::string handMadeModel() {
  const std::string shape = dimension(1) + symbolicDimension("batch") + dimension(64) + dimension(48);
  const std::string imageType = message(1, number(1, 1) + message(2, shape));
  const std::string graph = message(5, message(8, "weights") + number(2, 1)) + message(11, message(1, "weights")) +
                            message(11, message(1, "image") + message(2, imageType)) +
                            message(12, message(1, "confidence")) + message(12, message(1, "coordinates"));
  return number(1, 7) + message(7, graph) + message(14, message(1, "classLabels") + message(2, R"(["phone"])")) +
         message(14, message(1, "author") + message(2, "tests")) + varint(21 << 3 | 5) + "abcd";
}

TEST(OnnxModelDescription, ReadsInputsOutputsAndMetadata) {
  const OnnxModelDescription description = readOnnxModelDescription(handMadeModel());
  EXPECT_EQ(description.inputs, (std::vector<OnnxTensorInput>{{"image", {1, std::nullopt, 64, 48}}}));
  EXPECT_EQ(description.outputs, (std::vector<std::string>{"confidence", "coordinates"}));
  EXPECT_EQ(description.metadata.at("classLabels"), R"(["phone"])");
  EXPECT_EQ(description.metadata.at("author"), "tests");
}

TEST(OnnxModelDescription, ReadsTheGeneratedModel) {
  test::TemporaryFolder folder;
  test::writeGeneratedPhoneModel(folder.path(), {.size = 64});
  const OnnxModelDescription description =
      readOnnxModelDescription(test::fileBytes(folder.path() / kPhoneModelFileName));
  EXPECT_EQ(description.inputs, (std::vector<OnnxTensorInput>{{"image", {1, 3, 64, 64}}}));
  EXPECT_EQ(description.outputs, (std::vector<std::string>{"confidence", "coordinates"}));
  EXPECT_EQ(description.metadata.at("classLabels"), R"(["background", "cell phone"])");
}

TEST(OnnxModelDescription, RefusesBrokenFiles) {
  const std::string model = handMadeModel();
  for (std::size_t cut : {std::size_t{1}, std::size_t{3}, model.size() / 2, model.size() - 1})
    EXPECT_THROW(readOnnxModelDescription(model.substr(0, cut)), OnnxModelFormatError) << cut;
  EXPECT_THROW(readOnnxModelDescription(""), OnnxModelFormatError);                       // no graph
  EXPECT_THROW(readOnnxModelDescription(number(1, 7)), OnnxModelFormatError);             // no graph
  EXPECT_THROW(readOnnxModelDescription(std::string(12, '\xff')), OnnxModelFormatError);  // overlong number
  EXPECT_THROW(readOnnxModelDescription(varint(7 << 3 | 2) + varint(1ULL << 40)), OnnxModelFormatError);
  EXPECT_THROW(readOnnxModelDescription(varint(7 << 3 | 3)), OnnxModelFormatError);  // group encoding
}

}  // namespace
}  // namespace lanternmoss
