// What a decision does to a session's timeline, for each kind of newest segment, running stretch
// and decision: grow, relabel, cut, close and open, or open after a gap.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/SegmentTimelineChange.hpp"

namespace lanternmoss {
namespace {

using Step = SegmentTimelineStep;

DerivedStatePayload appPayload(const std::string& app) {
  DerivedStatePayload payload;
  payload.app = ActivityClassificationSnapshot{app, "productive", "com.example." + app};
  payload.sourceLabel = app;
  return payload;
}

// The newest segment of every case that has one: the editor, focused, from 100 to 130.
const StateSegmentRecord kNewest{7, "S", SessionState::focused, 100, 130, "productive_match", appPayload("Editor")};

struct Said {
  SessionState state;
  const char* reason;
  DerivedStatePayload payload;
};

const Said kEditor{SessionState::focused, "productive_match", appPayload("Editor")};
// The same activity, told apart only by what a signature leaves out.
const Said kEditorAgain{SessionState::focused, "productive_match", [] {
                          DerivedStatePayload payload = appPayload("Editor");
                          payload.rawState = "neutral";
                          return payload;
                        }()};
const Said kNotes{SessionState::focused, "productive_match", appPayload("Notes")};
const Said kEditorByCamera{SessionState::focused, "camera_attention", appPayload("Editor")};
const Said kAway{SessionState::away, "idle_afk", {}};

TEST(SegmentTimelineChange, EachDecisionGrowsRelabelsCutsClosesOrOpensAfterAGap) {
  const struct {
    const char* what;
    bool hasNewest;
    std::optional<Date> runningSince;
    Said said;
    Date at;
    std::optional<Date> since;
    SegmentTimelineChange expected;
  } cases[] = {
      {"the first decision opens a segment at its time", false, {}, kAway, 100, {}, {Step::open, 0, 100, 100}},
      {"a first state told to have begun earlier opens there", false, {}, kAway, 100, 90, {Step::open, 0, 90, 100}},
      {"but not before the stretch", false, 95, kAway, 100, 90, {Step::open, 0, 95, 100}},
      {"nor after the decision, for a stretch told to begin later",
       false,
       105,
       kAway,
       100,
       90,
       {Step::open, 0, 100, 100}},
      {"the same activity grows the newest", true, {}, kEditor, 140, {}, {Step::grow, 140}},
      {"what the signature leaves out is the same activity", true, {}, kEditorAgain, 140, {}, {Step::grow, 140}},
      {"the same activity grows, however early it was told to begin", true, {}, kEditor, 140, 110, {Step::grow, 140}},
      {"a grown end never falls before the start", true, {}, kEditor, 90, {}, {Step::grow, 100}},
      {"another application closes the newest and opens at the decision",
       true,
       {},
       kNotes,
       140,
       {},
       {Step::closeAndOpen, 140, 140, 140}},
      {"another reason does too", true, {}, kEditorByCamera, 140, {}, {Step::closeAndOpen, 140, 140, 140}},
      {"a decision dated before the newest start closes it at its start",
       true,
       {},
       kAway,
       90,
       {},
       {Step::closeAndOpen, 100, 90, 90}},
      {"a state that began inside the newest cuts it there", true, {}, kAway, 140, 120, {Step::cut, 120, 120, 140}},
      {"and after the newest's end as well", true, {}, kAway, 140, 135, {Step::cut, 135, 135, 140}},
      {"a state that began at the newest start takes it whole", true, {}, kAway, 140, 100, {Step::relabel, 140}},
      {"and one that began before it", true, {}, kAway, 140, 80, {Step::relabel, 140}},
      {"a beginning not before the decision is the decision's",
       true,
       {},
       kAway,
       140,
       140,
       {Step::closeAndOpen, 140, 140, 140}},
      {"a newest of the running stretch is grown", true, 130, kEditor, 140, {}, {Step::grow, 140}},
      {"a newest that ended before the stretch keeps its end, the same activity too; the next begins with the stretch",
       true,
       200,
       kEditor,
       205,
       {},
       {Step::open, 0, 200, 205}},
      {"the stretch's first decision opens its first segment at the stretch's start",
       false,
       95,
       kEditor,
       100,
       {},
       {Step::open, 0, 95, 100}},
      {"a state told to have begun before the stretch begins with it",
       true,
       200,
       kAway,
       205,
       190,
       {Step::open, 0, 200, 205}},
      {"one that began inside the stretch still begins with the stretch",
       true,
       200,
       kAway,
       205,
       202,
       {Step::open, 0, 200, 205}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SegmentTimelineChange change =
        SegmentTimelineChange::of(c.hasNewest ? &kNewest : nullptr, c.runningSince,
                                  {{c.said.state, c.said.reason, c.said.payload}, c.at, c.since});
    EXPECT_EQ(change, c.expected);
  }
}

TEST(SegmentTimelineChange, AnInputThatChangesNothingGrowsOnlyTheNewestOfTheStretch) {
  const struct {
    const char* what;
    Date newestEnd;
    Date runningSince;
    Date at;
    std::optional<Date> end;
  } cases[] = {
      {"the newest of the stretch reaches the moment", 130, 100, 140, 140},
      {"one that ended as the stretch began belongs to it", 130, 130, 140, 140},
      {"one that ended before the stretch began is left", 130, 131, 140, std::nullopt},
      {"one that reaches the moment already is left", 140, 100, 140, std::nullopt},
      {"and never shortened", 150, 100, 140, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(continuedSegmentEnd(c.newestEnd, c.runningSince, c.at), c.end);
  }
}

}  // namespace
}  // namespace lanternmoss
