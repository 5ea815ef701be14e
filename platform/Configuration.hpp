#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/BundleInfo.hpp"

namespace lanternmoss {

// The process environment as name to value; callers pass currentEnvironment().
using Environment = std::map<std::string, std::string, std::less<>>;

Environment currentEnvironment();

// The text of a configuration value trimmed of white space and new lines; none when the
// result is empty or begins with "$(" (a build setting that was never filled in).
std::optional<std::string> usableConfigurationText(std::string_view raw);

// A deployment key: the environment first, then each information file in order. Only
// string values count; a value that is not usable (see above) falls through to the next
// source rather than hiding it.
std::optional<std::string> configurationValue(std::string_view key, const BundleInfo& bundle,
                                              const Environment& environment);

// A key that holds a secret, looked up like configurationValue but with a further test
// the text must pass (`accept`), and taken from a file only when the file is private to
// this user. A usable value in any other file is logged, without the value, and counts
// as absent.
std::optional<std::string> secretConfigurationValue(std::string_view key, const BundleInfo& bundle,
                                                    const Environment& environment,
                                                    const std::function<bool(std::string_view)>& accept);

}  // namespace lanternmoss
