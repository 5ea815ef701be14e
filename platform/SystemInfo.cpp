#include "platform/SystemInfo.hpp"

#include <sys/utsname.h>

#include <fstream>
#include <iterator>

#include "model/MachineProbe.hpp"

namespace lanternmoss {
namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

// sysfs ends its attributes with a new line, and firmware often pads them with spaces.
std::string trimTrailingSpace(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// The value of one variable of an os-release file: unquoted, with its escapes resolved.
std::optional<std::string> osReleaseValue(const std::string& file, std::string_view name) {
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string_view line(file.data() + start, end - start);
    start = end + 1;
    if (!line.starts_with(name) || line.substr(name.size(), 1) != "=") continue;
    std::string_view raw = line.substr(name.size() + 1);
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
      raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SystemInfo::sysctlString(std::string_view name) const {
  const std::optional<std::string> bytes = valueBytes(name);
  if (!bytes) return std::nullopt;
  return systemValueText(*bytes);
}

std::optional<std::int64_t> SystemInfo::sysctlInt32(std::string_view name) const {
  const std::optional<std::string> bytes = valueBytes(name);
  if (!bytes) return std::nullopt;
  return systemValueInt32(*bytes);
}

SamplingMode SystemInfo::defaultSamplingMode() const {
  return lanternmoss::defaultSamplingMode(sysctlInt32(kArm64SystemValue));
}

std::string LinuxSystemInfo::kernelMachine() {
  utsname names{};
  if (::uname(&names) != 0) return {};
  return names.machine;
}

LinuxSystemInfo::LinuxSystemInfo(std::filesystem::path root, std::string machine)
    : root_(std::move(root)), machine_(std::move(machine)) {}

std::optional<std::string> LinuxSystemInfo::valueBytes(std::string_view name) const {
  if (name == kArm64SystemValue) return systemValueBytes(machine_ == "aarch64" || machine_ == "arm64" ? 1 : 0);
  if (name == kOSProductVersionSystemValue) {
    // The first os-release file found is the one that counts, with or without the value.
    for (const char* file : {"etc/os-release", "usr/lib/os-release"})
      if (const std::optional<std::string> text = readFile(root_ / file)) {
        std::optional<std::string> version = osReleaseValue(*text, "VERSION_ID");
        if (version && version->empty()) return std::nullopt;
        return version;
      }
    return std::nullopt;
  }
  if (name == kModelSystemValue) {
    if (std::optional<std::string> product = readFile(root_ / "sys/class/dmi/id/product_name")) {
      std::string trimmed = trimTrailingSpace(std::move(*product));
      if (!trimmed.empty()) return trimmed;
    }
    // Device-tree strings carry their own terminating zero byte.
    if (std::optional<std::string> model = readFile(root_ / "proc/device-tree/model"); model && !model->empty())
      return model;
  }
  return std::nullopt;
}

}  // namespace lanternmoss
