#include "model/ChromeExtensionIdentifiers.hpp"

#include <algorithm>

namespace lanternmoss {

bool isChromeExtensionIdentifier(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'p'; });
}

ChromeExtensionIdentifierList chromeExtensionIdentifiers(std::string_view list) {
  ChromeExtensionIdentifierList result;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find_first_of(",; \t\r\n\v\f", start), list.size());
    const std::string_view entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    // ASCII only: no other letter may turn into one of an identifier's.
    std::string identifier(entry);
    for (char& c : identifier)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (isChromeExtensionIdentifier(identifier))
      result.identifiers.insert(std::move(identifier));
    else
      result.refused.emplace_back(entry);
  }
  return result;
}

}  // namespace lanternmoss
