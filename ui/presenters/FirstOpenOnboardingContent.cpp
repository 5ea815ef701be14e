#include "ui/presenters/FirstOpenOnboardingContent.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

using C = NamedColor;

FirstOpenOnboardingContent makeStandard() {
  FirstOpenOnboardingContent content;
  content.title = "Welcome to Lanternmoss";
  content.headline = "Before you start, here's what Lanternmoss can and can't see on this computer.";
  content.detail =
      "Nothing is tracked until you start a session. Browser setup is optional and can be added later. If "
      "Lanternmoss misclassifies something, you can fix that later from Home or Rules.";
  content.badges = {
      {"Session-only", "play.circle.fill"_symbol, C::blue},
      {"Stays on-device", "lock.shield.fill"_symbol, C::mint},
      {"Browser optional", "puzzlepiece.extension.fill"_symbol, C::orange},
  };
  content.sections = {
      {"What It Tracks",
       "Only during sessions you start",
       C::blue,
       "scope"_symbol,
       {
           {"macwindow.on.rectangle"_symbol, C::blue, "The app you're currently using."},
           {"globe"_symbol, C::blue,
            "If you add Chrome setup, only the frontmost site's active page metadata during a running session."},
           {"moon.zzz.fill"_symbol, C::indigo,
            "Whether you've been inactive, so it can tell when you're working versus away."},
           {"camera.fill"_symbol, C::mint, "Optional camera-based desk checks, like whether you're at your desk."},
           {"play.fill"_symbol, C::green,
            "Nothing starts automatically. Tracking only begins when you start a session."},
       }},
      {"What It Does Not Track",
       "Hard privacy limits",
       C::orange,
       "eye.slash.fill"_symbol,
       {
           {"power.circle.fill"_symbol, C::red, "It does not track anything when no session is running."},
           {"video.slash.fill"_symbol, C::orange, "It does not save raw camera video."},
           {"globe"_symbol, C::blue, "Browser activity stays off until you install the Chrome extension."},
           {"rectangle.stack.fill.badge.person.crop"_symbol, C::orange,
            "It does not read background tabs or send your full browser history off this computer."},
       }},
      {"How Focus States Work",
       "How the app decides whether time counts",
       C::mint,
       "square.stack.3d.up.fill"_symbol,
       {
           {"checkmark.circle.fill"_symbol, C::green, "Focused means your current activity counts toward focus time."},
           {"minus.circle.fill"_symbol, C::yellow,
            "Neutral means the activity is allowed, but it does not count toward focus time."},
           {"pause.circle.fill"_symbol, C::orange,
            "Attention Required, Phone Visible (if enabled), Distracting, and Away all pause focus time."},
           {"hourglass.circle.fill"_symbol, C::indigo,
            "Setup or Waiting means the app still needs more information before it can judge the time."},
       }},
      {"Best Fit Right Now",
       "Where the app is strongest today",
       C::teal,
       "sparkles"_symbol,
       {
           {"book.closed.fill"_symbol, C::mint, "Reading, textbook study, and desk-based research"},
           {"square.and.pencil"_symbol, C::orange, "Writing, outlining, and drafting"},
           {"chevron.left.forwardslash.chevron.right"_symbol, C::blue, "Coding and technical work"},
       }},
      {"What Stays On This Computer",
       "Local by default",
       C::mint,
       "lock.shield.fill"_symbol,
       {
           {"internaldrive.fill"_symbol, C::mint, "Camera, browser, app, and session logs stay on this computer."},
           {"checkmark.shield.fill"_symbol, C::green,
            "Anonymous telemetry is optional and never includes raw camera, browser, app, or session logs."},
       }},
  };
  content.footerText = "You can review privacy and add browser setup later in Settings.";
  content.footerSymbol = "slider.horizontal.3"_symbol;
  content.continueTitle = "Got it";
  content.continueSymbol = "arrow.right.circle.fill"_symbol;
  return content;
}

}  // namespace

const FirstOpenOnboardingContent& FirstOpenOnboardingContent::standard() {
  static const FirstOpenOnboardingContent content = makeStandard();
  return content;
}

std::optional<std::string> FirstOpenOnboardingContent::failureAfterContinue(const SessionView& coordinator) {
  if (!coordinator.interface.showsFirstOpenOnboarding.get()) return std::nullopt;
  return coordinator.interface.warningBanner.get();
}

}  // namespace lanternmoss
