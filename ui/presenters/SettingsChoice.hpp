#pragma once

#include <string>

namespace lanternmoss {

// One choice of a settings picker: the value it stands for and the screen's own label.
template <class T>
struct SettingsChoice {
  T value;
  std::string label;

  bool operator==(const SettingsChoice&) const = default;
};

}  // namespace lanternmoss
