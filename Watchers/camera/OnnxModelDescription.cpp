#include "Watchers/camera/OnnxModelDescription.hpp"

#include <algorithm>
#include <set>

namespace lanternmoss {
namespace {

// Field numbers of the ONNX protobuf messages that are read.
constexpr std::uint32_t kModelGraph = 7;
constexpr std::uint32_t kModelMetadata = 14;
constexpr std::uint32_t kGraphInitializer = 5;
constexpr std::uint32_t kGraphInput = 11;
constexpr std::uint32_t kGraphOutput = 12;
constexpr std::uint32_t kTensorName = 8;
constexpr std::uint32_t kValueInfoName = 1;
constexpr std::uint32_t kValueInfoType = 2;
constexpr std::uint32_t kTypeTensor = 1;
constexpr std::uint32_t kTensorTypeShape = 2;
constexpr std::uint32_t kShapeDimension = 1;
constexpr std::uint32_t kDimensionValue = 1;
constexpr std::uint32_t kEntryKey = 1;
constexpr std::uint32_t kEntryValue = 2;

enum class WireType : std::uint32_t { varint = 0, fixed64 = 1, lengthDelimited = 2, fixed32 = 5 };

struct Field {
  std::uint32_t number = 0;
  WireType type = WireType::varint;
  std::uint64_t varint = 0;
  std::string_view bytes{};
};

// Walks the fields of one message, checking every length against what is left.
class MessageReader {
 public:
  explicit MessageReader(std::string_view bytes) : rest_(bytes) {}

  std::optional<Field> next() {
    if (rest_.empty()) return std::nullopt;
    const std::uint64_t key = readVarint();
    Field field;
    if (key >> 3 == 0 || key >> 3 > 0x1fffffff) throw OnnxModelFormatError("The model file has an invalid field.");
    field.number = static_cast<std::uint32_t>(key >> 3);
    field.type = static_cast<WireType>(key & 7);
    switch (field.type) {
      case WireType::varint:
        field.varint = readVarint();
        break;
      case WireType::fixed64:
        field.bytes = take(8);
        break;
      case WireType::fixed32:
        field.bytes = take(4);
        break;
      case WireType::lengthDelimited:
        field.bytes = take(readVarint());
        break;
      default:
        throw OnnxModelFormatError("The model file has an unknown field encoding.");
    }
    return field;
  }

 private:
  std::uint64_t readVarint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (rest_.empty()) throw OnnxModelFormatError("The model file ends inside a number.");
      const auto byte = static_cast<std::uint8_t>(rest_.front());
      rest_.remove_prefix(1);
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    throw OnnxModelFormatError("The model file has an overlong number.");
  }

  std::string_view take(std::uint64_t length) {
    if (length > rest_.size()) throw OnnxModelFormatError("The model file is truncated.");
    std::string_view part = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return part;
  }

  std::string_view rest_;
};

std::string_view stringField(std::string_view message, std::uint32_t number) {
  std::string_view found;
  MessageReader reader(message);
  while (auto field = reader.next())
    if (field->number == number && field->type == WireType::lengthDelimited) found = field->bytes;
  return found;
}

std::vector<std::string_view> messageFields(std::string_view message, std::uint32_t number) {
  std::vector<std::string_view> found;
  MessageReader reader(message);
  while (auto field = reader.next())
    if (field->number == number && field->type == WireType::lengthDelimited) found.push_back(field->bytes);
  return found;
}

std::vector<std::optional<std::int64_t>> dimensions(std::string_view valueInfo) {
  std::vector<std::optional<std::int64_t>> dims;
  for (std::string_view type : messageFields(valueInfo, kValueInfoType))
    for (std::string_view tensor : messageFields(type, kTypeTensor))
      for (std::string_view shape : messageFields(tensor, kTensorTypeShape))
        for (std::string_view dimension : messageFields(shape, kShapeDimension)) {
          std::optional<std::int64_t> size;
          MessageReader reader(dimension);
          while (auto field = reader.next())
            if (field->number == kDimensionValue && field->type == WireType::varint)
              size = static_cast<std::int64_t>(field->varint);
          dims.push_back(size);
        }
  return dims;
}

}  // namespace

OnnxModelDescription readOnnxModelDescription(std::string_view bytes) {
  OnnxModelDescription description;
  std::string_view graph;
  MessageReader model(bytes);
  while (auto field = model.next()) {
    if (field->type != WireType::lengthDelimited) continue;
    if (field->number == kModelGraph) graph = field->bytes;
    if (field->number == kModelMetadata)
      description.metadata.insert_or_assign(std::string(stringField(field->bytes, kEntryKey)),
                                            std::string(stringField(field->bytes, kEntryValue)));
  }
  if (graph.empty()) throw OnnxModelFormatError("The model file holds no graph.");

  std::set<std::string_view> weights;
  for (std::string_view tensor : messageFields(graph, kGraphInitializer))
    weights.insert(stringField(tensor, kTensorName));
  for (std::string_view input : messageFields(graph, kGraphInput)) {
    const std::string_view name = stringField(input, kValueInfoName);
    if (!weights.contains(name)) description.inputs.push_back({std::string(name), dimensions(input)});
  }
  for (std::string_view output : messageFields(graph, kGraphOutput))
    description.outputs.emplace_back(stringField(output, kValueInfoName));
  return description;
}

}  // namespace lanternmoss
