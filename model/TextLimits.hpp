#pragma once

// How long the free texts that a person or another program hands the system may be. Each is cut
// (or its field stops taking more) where it is entered or received, so that nothing behind it,
// the screens' layout, the store and the exports, ever meets a text without bound. Counted in
// characters as a person sees them; a field counts UTF-16 units, which are never fewer.

#include <cstddef>

namespace lanternmoss::TextLimit {

// A session's goal: a phrase that the live screen shows in at most two lines.
inline constexpr std::size_t goal = 200;
// A rule's value: a domain name has at most 253 characters, and bundle identifiers and app
// family names are shorter still. The rule search matches these values, so it needs no more.
inline constexpr std::size_t ruleValue = 253;
// A challenge link or room code pasted to join: links longer than this are not handled by
// browsers and servers in common use.
inline constexpr std::size_t challengeLink = 2048;
// A window's title or a browser tab's title: shown on one line and stored with every event of
// the window or page; no title bar or tab shows more.
inline constexpr std::size_t title = 512;

}  // namespace lanternmoss::TextLimit
