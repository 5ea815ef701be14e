#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SystemInfo.hpp"

namespace lanternmoss::test {

// Values set by a test; every other name reads as none.
class FakeSystemInfo final : public SystemInfo {
 public:
  void setBytes(std::string name, std::string bytes);
  void setInt32(std::string name, std::int32_t value);

  std::optional<std::string> valueBytes(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace lanternmoss::test
