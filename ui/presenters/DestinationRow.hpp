#pragma once

// The sidebar's destinations in order, with the title the sidebar and the window show and
// the row's symbol.

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct DestinationRow {
  AppDestination destination = AppDestination::home;
  std::string title;
  std::string symbolName;

  // Every destination, in sidebar order.
  static const std::vector<DestinationRow>& all();
  static const DestinationRow& of(AppDestination destination);

  bool operator==(const DestinationRow&) const = default;
};

}  // namespace lanternmoss
