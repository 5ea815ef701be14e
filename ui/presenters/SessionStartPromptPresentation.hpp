#pragma once

// What the session-start prompt shows from the coordinator's start settings: the goal and its
// suggestion chips, the mode cards, the signals card's subtitle for the mode and its three
// switches with their explanations and whether each can be changed. Also the prompt's two
// writes that are not a single coordinator operation: the mode choice and the phone switch.

#include <string>
#include <string_view>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"

namespace lanternmoss {

class SessionRequests;
class SessionView;

enum class SessionStartSignal { cameraTracking, phoneDetection, attentionRequired };

struct SessionStartSuggestionChip {
  std::string title{};
  // The goal equals the suggestion exactly, letter case included.
  bool isHighlighted = false;

  bool operator==(const SessionStartSuggestionChip&) const = default;
};

struct SessionStartToggleRowPresentation {
  SessionStartSignal signal = SessionStartSignal::cameraTracking;
  std::string title{};
  std::string detail{};
  bool isOn = false;
  // A disabled row cannot be switched as a whole.
  bool isEnabled = true;

  bool operator==(const SessionStartToggleRowPresentation&) const = default;
};

struct SessionStartPromptPresentation {
  // The surface the prompt's start and mode choice are recorded under.
  static constexpr std::string_view surfaceID = "session_start_prompt";

  std::string goalText{};
  std::vector<SessionStartSuggestionChip> suggestions{};
  bool showsSessionModeSection = true;
  std::vector<SessionModeCardPresentation> modes{};
  std::string signalsSubtitle{};
  // Camera tracking, phone detection, attention required, in this order.
  std::vector<SessionStartToggleRowPresentation> signalRows{};

  static SessionStartPromptPresentation make(const SessionView& coordinator);
  // "Study", "Working", "Writing", "Reading", "Planning".
  static const std::vector<std::string>& suggestionTitles();
  // The signals card's subtitle for a mode.
  static std::string signalsSubtitleFor(FocusSessionMode mode);

  // A mode chosen in the prompt: the coordinator's mode choice, recorded for the start copy
  // experiment's surface.
  static void selectMode(SessionRequests& requests, FocusSessionMode mode);
  // Phone detection looks through the camera, so it stays off while camera tracking is off.
  static void setPhoneDetection(SessionRequests& requests, bool enabled);
  // The switch's write: through the coordinator's operation for it.
  static void setSignal(SessionRequests& requests, SessionStartSignal signal, bool enabled);

  bool operator==(const SessionStartPromptPresentation&) const = default;
};

}  // namespace lanternmoss
