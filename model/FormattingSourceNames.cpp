#include "model/FormattingSourceNames.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kMiddleDot = "\u00B7";

bool isLoginWindow(std::string_view trimmed) {
  const std::string lower = lowercased(trimmed);
  return lower == "loginwindow" || lower == "com.apple.loginwindow";
}

// Endings of a bundle-identifier part that mark a helper or a generic word, not a name.
constexpr std::array<std::string_view, 10> kRejectedEndings{"app",     "application", "browser",   "client", "console",
                                                            "desktop", "editor",      "extension", "helper", "viewer"};

bool namesAnApplication(std::string_view piece) {
  const std::string c = lowercased(trimmingWhitespaceAndNewlines(piece));
  if (c.empty()) return false;
  if (std::find(bundleIDStopWords.begin(), bundleIDStopWords.end(), c) != bundleIDStopWords.end()) return false;
  return std::none_of(kRejectedEndings.begin(), kRejectedEndings.end(),
                      [&](std::string_view ending) { return c.ends_with(ending); });
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFixedSpellings{{
    {"ios", "iOS"},
    {"ipn", "IPN"},
    {"macos", "macOS"},
    {"osx", "OSX"},
    {"pdf", "PDF"},
    {"rdc", "RDC"},
    {"tv", "TV"},
    {"ui", "UI"},
    {"url", "URL"},
    {"vpn", "VPN"},
}};

// A blank between an ASCII letter and a digit, in either order.
std::string partLettersFromDigits(const std::string& text) {
  // Compiled once; a compiled pattern may be shared, its matchers may not.
  static const std::unique_ptr<icu::RegexPattern> boundary = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8("(?<=[A-Za-z])(?=[0-9])|(?<=[0-9])(?=[A-Za-z])"), 0, parseError, status));
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
  }();
  if (!boundary) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  const std::unique_ptr<icu::RegexMatcher> matcher(boundary->matcher(input, status));
  if (U_FAILURE(status)) return text;
  const icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(u" "), status);
  if (U_FAILURE(status)) return text;
  std::string out;
  replaced.toUTF8String(out);
  return out;
}

}  // namespace

std::string normalizedSourceLabelPart(std::string_view text) {
  std::string trimmed = trimmingWhitespaceAndNewlines(text);
  if (!trimmed.empty() && isLoginWindow(trimmed)) return "Lock Screen";
  return trimmed;
}

std::string normalizedSourceLabel(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find(kMiddleDot, start);
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + kMiddleDot.size();
  }
  if (pieces.size() < 2) return normalizedSourceLabelPart(text);

  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += " \u00B7 ";
    joined += normalizedSourceLabelPart(pieces[i]);
  }
  return joined;
}

std::string displayNameForBundleID(std::string_view bundleID, const std::optional<std::string>& name) {
  if (name) {
    std::string trimmed = trimmingWhitespaceAndNewlines(*name);
    if (!trimmed.empty()) return trimmed;
  }

  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start <= bundleID.size();) {
    const std::size_t dot = std::min(bundleID.find('.', start), bundleID.size());
    if (dot > start) pieces.push_back(bundleID.substr(start, dot - start));
    start = dot + 1;
  }
  if (pieces.empty()) return std::string(bundleID);

  const auto chosen = std::find_if(pieces.rbegin(), pieces.rend(), namesAnApplication);
  std::string result = humaniseIdentifier(chosen != pieces.rend() ? *chosen : pieces.back());
  return result.empty() ? std::string(bundleID) : result;
}

std::string humaniseIdentifier(std::string_view identifier) {
  std::string text(identifier);
  std::replace(text.begin(), text.end(), '-', ' ');
  std::replace(text.begin(), text.end(), '_', ' ');

  std::string result;
  for (const std::string& piece : splitAtWhitespace(partLettersFromDigits(text))) {
    if (!result.empty()) result += ' ';
    result += titleCaseToken(piece);
  }
  return result;
}

std::string titleCaseToken(std::string_view token) {
  const std::string lower = lowercased(token);
  for (const auto& [key, spelling] : kFixedSpellings) {
    if (lower == key) return std::string(spelling);
  }
  if (lower != token) return std::string(token);
  return uppercasingFirstCharacter(token);
}

}  // namespace lanternmoss
