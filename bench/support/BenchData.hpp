#pragma once

// The benchmarks' data: the generated history under the names the benchmarks use, and the
// six-month file built once per process.

#include <filesystem>

#include "model/LocaleContext.hpp"
#include "support/DataGenerator.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::bench {

using generated::AppEvent;
using generated::BrowserEvent;
using generated::CameraEvent;
using generated::DatabaseFigures;
using generated::IdleEvent;
using generated::InputRef;
using generated::inputsInTimeOrder;
using generated::kDataEnd;
using generated::kDataStart;
using generated::makeEmptyDatabase;
using generated::ReplayOptions;
using generated::replaySession;
using generated::SessionShape;
using generated::SessionSimulator;
using generated::SimulatedSession;
using generated::storeRecentMonth;
using generated::storeRestedProfile;
using generated::storeSessions;
using generated::storeYearOfHistory;
using generated::systemClock;
using generated::userRules;

// The locale every benchmark formats and collates in: the one the data is generated in.
inline LocaleContext benchLocale() { return generated::generatedLocale(); }

// The tests' temporary folder: a fresh folder under $TMPDIR, removed with everything in it.
using test::TemporaryFolder;

// The six-month database (about a million raw events and 30,000 segments), built once per
// process into a temporary folder; each caller gets its own copy of the file at `path`.
DatabaseFigures copySixMonthDatabase(const std::filesystem::path& path);

}  // namespace lanternmoss::bench
