#include "ui/presenters/MenuBarPanelPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/MenuBarLabelPresentation.hpp"
#include "ui/presenters/SessionModeTitles.hpp"
#include "ui/presenters/SessionSourcesPresentation.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/ShellFacts.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

std::vector<MenuBarSessionButton> sessionButtonsFor(const SessionView& c, NamedColor sessionTint) {
  if (!c.live.currentSession.get())
    return {
        {SessionAction::start, "Start Session", "play.fill"_symbol, "Start Session", true, false, sessionTint, true}};
  if (c.isSessionRunning())
    return {{SessionAction::pause, "Pause", "pause.fill"_symbol, "Pause Session", false, false, std::nullopt, true},
            {SessionAction::stop, "Stop", "stop.fill"_symbol, "Stop Session", true, true, std::nullopt, true}};
  return {{SessionAction::resume, "Resume", "play.fill"_symbol, "Resume Session", true, false, sessionTint,
           c.isResumeAllowed()},
          {SessionAction::stop, "Stop", "stop.fill"_symbol, "Stop Session", false, true, std::nullopt, true}};
}

std::string browserValue(const SessionView& c, SignalPhase phase) {
  switch (phase) {
    case SignalPhase::standby:
      return "Standby";
    case SignalPhase::paused:
      return "Paused";
    case SignalPhase::active:
      break;
  }
  return c.inputs.liveBrowserDomain.get().value_or(browserStatusTitle(c));
}

}  // namespace

MenuBarPanelPresentation MenuBarPanelPresentation::make(const SessionView& c) {
  const auto& session = c.live.currentSession.get();
  const auto& segments = c.live.currentSegments.get();
  const SignalPhase phase = c.signalPhase();
  MenuBarPanelPresentation panel;
  panel.tint = menuBarTint(ShellFacts::read(false, std::nullopt, &c));
  panel.sessionTint = session ? panel.tint : NamedColor::accent;
  panel.warningBanner = c.interface.warningBanner.get();
  panel.warningBannerConfirms = lanternmoss::warningBannerConfirms(c);
  if (session) {
    panel.subtitle = sessionTitle(session->goalText, session->startedAt, c.locale());
    panel.tag = sessionConfigurationSummary(session->samplingMode, session->sessionMode,
                                            session->requiresAttentionForFocus, session->scoringMode);
  } else {
    panel.subtitle = "Ready to start a focus session";
  }

  MenuBarHeroPresentation& hero = panel.hero;
  hero.state = segments.empty() ? SessionState::unknown : segments.back().state;
  hero.title = currentStateLabel(c);
  hero.timerText = currentSessionElapsedText(c);
  hero.reasonText = currentStateExplanation(c);
  hero.sourceText = currentSourceLabel(c);
  if (phase == SignalPhase::active) {
    hero.ruleTarget = c.currentClassificationTarget();
    hero.savedClassification =
        SessionSourcesPresentation::savedClassification(hero.ruleTarget, {}, c.history.rules.get());
  }
  hero.tint = panel.sessionTint;
  hero.isManualPause = isManualPause(session);

  panel.sessionButtons = sessionButtonsFor(c, panel.sessionTint);
  if (c.isSessionPaused() && !c.isResumeAllowed()) panel.resumeHint = resumeBlockedReason(c);

  panel.signalRows = {
      {"Camera", cameraStatusTitle(c), "camera.viewfinder"_symbol, NamedColor::blue},
      {"Browser", browserValue(c, phase), "globe"_symbol, NamedColor::teal},
      {"Risk", currentReasonLabel(c), "shield.lefthalf.filled"_symbol, panel.sessionTint},
  };
  return panel;
}

}  // namespace lanternmoss
