#include "ui/presenters/SessionControlPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

SessionControlColors sessionControlColors(SessionControlTone tone, SessionControlProminence prominence, bool dark) {
  const auto pick = [dark](double light, double darkValue) { return dark ? darkValue : light; };
  if (prominence == SessionControlProminence::prominent) {
    const ColorValue white{NamedColor::white, 1};
    const ColorValue stroke{NamedColor::white, pick(0.16, 0.18)};
    switch (tone) {
      case SessionControlTone::start:
        return {white, {NamedColor::blue, pick(0.92, 0.98)}, ColorValue{NamedColor::cyan, pick(0.76, 0.86)}, stroke};
      case SessionControlTone::pause:
        return {white, {NamedColor::indigo, pick(0.70, 0.78)}, ColorValue{NamedColor::blue, pick(0.54, 0.62)}, stroke};
      case SessionControlTone::stop:
        return {white, {NamedColor::red, pick(0.88, 0.95)}, ColorValue{NamedColor::orange, pick(0.72, 0.82)}, stroke};
    }
  }
  const ColorValue quietFill{NamedColor::white, pick(0.72, 0.075)};
  switch (tone) {
    case SessionControlTone::start:
      return {{NamedColor::blue, pick(1, 0.95)}, quietFill, std::nullopt, {NamedColor::blue, pick(0.18, 0.28)}};
    case SessionControlTone::pause:
      return {dark ? ColorValue{NamedColor::white, 0.9} : ColorValue{NamedColor::primary, 0.82}, quietFill,
              std::nullopt, dark ? ColorValue{NamedColor::white, 0.12} : ColorValue{NamedColor::black, 0.08}};
    case SessionControlTone::stop:
      return {{NamedColor::red, pick(1, 0.92)},
              {NamedColor::red, pick(0.08, 0.14)},
              std::nullopt,
              {NamedColor::red, pick(0.22, 0.38)}};
  }
  return {};
}

std::vector<SessionControlButtonPresentation> sessionControlButtons(const SessionView& coordinator) {
  using Tone = SessionControlTone;
  using Prominence = SessionControlProminence;
  if (!coordinator.live.currentSession.get())
    return {{SessionAction::start, "play.fill"_symbol, Tone::start, Prominence::prominent, "Start Session",
             "Start Session", true}};
  if (coordinator.isSessionRunning())
    return {{SessionAction::pause, "pause.fill"_symbol, Tone::pause, Prominence::secondary, "Pause Session",
             "Pause Session", true},
            {SessionAction::stop, "stop.fill"_symbol, Tone::stop, Prominence::prominent, "Stop Session", "Stop Session",
             true}};
  return {
      {SessionAction::resume, "play.fill"_symbol, Tone::start, Prominence::prominent,
       resumeBlockedReason(coordinator).value_or("Resume Session"), "Resume Session", coordinator.isResumeAllowed()},
      {SessionAction::stop, "stop.fill"_symbol, Tone::stop, Prominence::secondary, "Stop Session", "Stop Session",
       true}};
}

}  // namespace lanternmoss
