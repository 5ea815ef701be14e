#pragma once

// The step GNOME Shell's extension is missing, said as one sentence.

#include <string>

namespace lanternmoss {

struct TrustRemedy;

// Empty for a remedy that is not the extension's.
std::string shellExtensionStepSentence(const TrustRemedy& remedy);

}  // namespace lanternmoss
