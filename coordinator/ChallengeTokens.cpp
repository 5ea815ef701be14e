#include "coordinator/ChallengeTokens.hpp"

#include <algorithm>

#include "model/FormattingUnicode.hpp"
#include "platform/Url.hpp"
#include "platform/UrlEncoding.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kRedacted = "<redacted>";

// The value of the first item with the name; none when there is no such item, or it has no "=".
std::optional<std::string> firstQueryValue(const Url& url, std::string_view name) {
  for (const UrlQueryItem& item : urlQueryItems(url))
    if (item.name == name) return item.value;
  return std::nullopt;
}

std::vector<std::string> decodedPathComponents(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.push_back(percentDecode(path.substr(start, end - start)));
    start = end + 1;
  }
  return components;
}

void removeEvery(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

bool isTokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string parseChallengeToken(std::string_view text) {
  const std::string trimmed = trimmingWhitespaceAndNewlines(text);
  if (const std::optional<Url> url = parseUrlReference(trimmed)) {
    if (std::optional<std::string> token = firstQueryValue(*url, "token")) return std::move(*token);
    const std::vector<std::string> components = decodedPathComponents(url->path);
    const auto marker = std::find_if(components.begin(), components.end(),
                                     [](const std::string& part) { return part == "c" || part == "challenge"; });
    if (marker != components.end() && marker + 1 != components.end()) return *(marker + 1);
  }
  std::string rest = trimmed;
  for (const std::string_view scheme : {"https", "http"})
    removeEvery(rest, std::string(scheme) + "://" + std::string(kChallengePageHost) + "/c/");
  return std::string(trimmingSlashes(rest));
}

std::optional<ChallengeLink> challengeLink(std::string_view text) {
  const std::optional<Url> url = parseUrl(text);
  // parseUrl lowercases the scheme and the host.
  if (!url || url->scheme != kApplicationURLScheme || url->host != kChallengeLinkHost) return std::nullopt;
  ChallengeLink link;
  if (std::optional<std::string> token = firstQueryValue(*url, "token"); token && !token->empty())
    link.token = std::move(*token);
  return link;
}

std::string redactingChallengeTokens(std::string_view text, const std::vector<std::string>& tokens) {
  std::string result(text);
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    for (std::size_t at = result.find(token); at != std::string::npos; at = result.find(token, at)) {
      const std::size_t end = at + token.size();
      const bool standsAlone =
          (at == 0 || !isTokenCharacter(result[at - 1]) || !isTokenCharacter(token.front())) &&
          (end == result.size() || !isTokenCharacter(result[end]) || !isTokenCharacter(token.back()));
      if (!standsAlone) {
        at += 1;
        continue;
      }
      result.replace(at, token.size(), kRedacted);
      at += kRedacted.size();
    }
  }
  return result;
}

}  // namespace lanternmoss
