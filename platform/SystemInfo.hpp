#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The machine's named system values ("hw.model", "hw.optional.arm64").
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // A value's bytes as the machine holds it, or none when the machine has no such value.
  virtual std::optional<std::string> valueBytes(std::string_view name) const = 0;

  // The value as text; none when it cannot be read.
  std::optional<std::string> sysctlString(std::string_view name) const;
  // The value as a signed 32-bit integer widened to 64 bits; none when it cannot be read.
  std::optional<std::int64_t> sysctlInt32(std::string_view name) const;
  SamplingMode defaultSamplingMode() const;
};

// This machine: "hw.optional.arm64" is 1 on a 64-bit ARM kernel and 0 elsewhere;
// "hw.model" is the firmware's product name (DMI), or the device tree's model on
// boards without DMI; "kern.osproductversion" is the distribution's VERSION_ID from
// os-release (/etc, then /usr/lib), absent on rolling releases that have none.
class LinuxSystemInfo final : public SystemInfo {
 public:
  // The machine name the kernel reports (uname), for example "x86_64" or "aarch64".
  static std::string kernelMachine();

  // `root` stands for "/" and `machine` for the kernel's answer, so that tests can
  // point the reads at a fixture.
  explicit LinuxSystemInfo(std::filesystem::path root = "/", std::string machine = kernelMachine());

  std::optional<std::string> valueBytes(std::string_view name) const override;

 private:
  std::filesystem::path root_;
  std::string machine_;
};

}  // namespace lanternmoss
