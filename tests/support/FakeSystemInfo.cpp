#include "tests/support/FakeSystemInfo.hpp"

#include "model/MachineProbe.hpp"

namespace lanternmoss::test {

void FakeSystemInfo::setBytes(std::string name, std::string bytes) { values_[std::move(name)] = std::move(bytes); }

void FakeSystemInfo::setInt32(std::string name, std::int32_t value) {
  values_[std::move(name)] = systemValueBytes(value);
}

std::optional<std::string> FakeSystemInfo::valueBytes(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace lanternmoss::test
