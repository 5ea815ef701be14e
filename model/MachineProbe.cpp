#include "model/MachineProbe.hpp"

#include <cstring>

#include "model/Json.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {

std::string systemValueText(std::string_view bytes) { return repairUtf8(bytes.substr(0, bytes.find('\0'))); }

std::optional<std::int64_t> systemValueInt32(std::string_view bytes) {
  std::int32_t value = 0;
  if (bytes.size() > sizeof value) return std::nullopt;
  if (!bytes.empty()) std::memcpy(&value, bytes.data(), bytes.size());
  return value;
}

std::string systemValueBytes(std::int32_t value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

SamplingMode defaultSamplingMode(std::optional<std::int64_t> arm64Value) {
  return arm64Value == 1 ? SamplingMode::standard : SamplingMode::batterySaver;
}

}  // namespace lanternmoss
