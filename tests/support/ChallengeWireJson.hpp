#pragma once

// The challenge service's answers in their wire form, as a loopback stand-in for the service
// sends them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoss::test {

// A room of the service's pages at "https://challenges.lanternmoss.invalid/c/<token>".
std::string challengeRoomJson(std::string_view token, std::string_view title, std::string_view mode = "challenge",
                              std::int64_t minutes = 45);
// A participant; a token only when given; with a verified result (its JSON), completed.
std::string participantJson(std::string_view id, std::optional<std::string_view> token, std::string_view name,
                            std::string_view role = "guest", const std::optional<std::string>& result = std::nullopt);
// {"challenge": room, "participant": own (when given), "participants": [list]}.
std::string roomEnvelopeJson(const std::string& room, const std::optional<std::string>& own,
                             const std::vector<std::string>& participants);

}  // namespace lanternmoss::test
