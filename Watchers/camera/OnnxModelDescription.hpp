#pragma once

// What the phone detector needs to know of an ONNX model that the inference runtime does not
// tell: the image input's size and the model's metadata (where its class labels live). Read
// from the file's bytes; nothing else of the model is interpreted.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss {

class OnnxModelFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OnnxTensorInput {
  std::string name;
  std::vector<std::optional<std::int64_t>> dimensions;  // absent where the size is symbolic

  bool operator==(const OnnxTensorInput&) const = default;
};

struct OnnxModelDescription {
  std::vector<OnnxTensorInput> inputs;  // the graph's inputs that are not weights, in order
  std::vector<std::string> outputs;
  std::map<std::string, std::string, std::less<>> metadata;

  bool operator==(const OnnxModelDescription&) const = default;
};

// Throws OnnxModelFormatError when the bytes are not a well-formed model.
OnnxModelDescription readOnnxModelDescription(std::string_view bytes);

}  // namespace lanternmoss
