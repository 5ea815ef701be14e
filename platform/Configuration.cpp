#include "platform/Configuration.hpp"

#include <unistd.h>

#include "model/FormattingUnicode.hpp"

extern char** environ;

namespace lanternmoss {
namespace {

std::optional<std::string> lookup(std::string_view key, const BundleInfo& bundle, const Environment& environment,
                                  const std::function<bool(std::string_view)>& accept, bool secret) {
  const auto acceptable = [&](std::string_view raw) -> std::optional<std::string> {
    auto text = usableConfigurationText(raw);
    if (text && accept && !accept(*text)) return std::nullopt;
    return text;
  };
  if (const auto it = environment.find(key); it != environment.end())
    if (auto text = acceptable(it->second)) return text;
  for (const BundleValue& found : bundle.values(key)) {
    if (!found.value.is_string()) continue;
    auto text = acceptable(found.value.get_ref<const std::string&>());
    if (!text) continue;
    if (secret && !found.privateToUser) {
      bundle.warnOnce("Ignored " + std::string(key) + " in " + found.file.string() +
                      " because the file is not owned by this user or other users may read or change it");
      continue;
    }
    return text;
  }
  return std::nullopt;
}

}  // namespace

Environment currentEnvironment() {
  Environment environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    environment.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return environment;
}

std::optional<std::string> usableConfigurationText(std::string_view raw) {
  std::string text = trimmingWhitespaceAndNewlines(raw);
  if (text.empty() || text.starts_with("$(")) return std::nullopt;
  return text;
}

std::optional<std::string> configurationValue(std::string_view key, const BundleInfo& bundle,
                                              const Environment& environment) {
  return lookup(key, bundle, environment, nullptr, false);
}

std::optional<std::string> secretConfigurationValue(std::string_view key, const BundleInfo& bundle,
                                                    const Environment& environment,
                                                    const std::function<bool(std::string_view)>& accept) {
  return lookup(key, bundle, environment, accept, true);
}

}  // namespace lanternmoss
