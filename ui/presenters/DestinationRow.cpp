#include "ui/presenters/DestinationRow.hpp"

#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

const std::vector<DestinationRow>& DestinationRow::all() {
  static const std::vector<DestinationRow> rows{
      {AppDestination::home, "Home", "house"_symbol},
      {AppDestination::sessions, "Sessions", "clock.arrow.trianglehead.counterclockwise.rotate.90"_symbol},
      {AppDestination::challenges, "Challenges", "person.2.wave.2"_symbol},
      {AppDestination::analytics, "Analytics", "chart.xyaxis.line"_symbol},
      {AppDestination::rules, "Rules", "slider.horizontal.3"_symbol},
      {AppDestination::privacy, "Privacy", "hand.raised"_symbol},
      {AppDestination::settings, "Settings", "gearshape"_symbol},
  };
  return rows;
}

const DestinationRow& DestinationRow::of(AppDestination destination) {
  for (const DestinationRow& row : all())
    if (row.destination == destination) return row;
  return all().front();
}

}  // namespace lanternmoss
