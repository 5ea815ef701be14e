#pragma once

#include <string>

#include "platform/BundleInfo.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss::test {

// Information files written for one case: Info.json, then the user's config.json.
class InformationFiles {
 public:
  BundleInfo bundle(const std::string& infoJson, const std::string& configJson = "{}") {
    const auto info = folder_.path() / "Info.json";
    const auto config = folder_.path() / "config.json";
    writeFileBytes(info, infoJson);
    writeFileBytes(config, configJson);
    return BundleInfo({info, config}, log_.logger("Configuration"));
  }
  const CapturedLog& log() const { return log_; }

 private:
  TemporaryFolder folder_;
  CapturedLog log_;
};

}  // namespace lanternmoss::test
