#include "Watchers/bridge/SafariBridge.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "model/FormattingUnicode.hpp"

namespace lanternmoss::SafariBridge {
namespace {

const Json* member(const Json& object, std::string_view key) {
  const auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

// The page fields both readers share: a domain, and a scheme of http or https.
bool readPage(const Json& object, DomainEvent& event) {
  auto domain = lowercasedTrimmedString(member(object, "domain"));
  auto scheme = lowercasedTrimmedString(member(object, "urlScheme"));
  if (!domain || !scheme || (*scheme != "http" && *scheme != "https")) return false;
  event.domain = std::move(*domain);
  event.urlScheme = std::move(*scheme);
  return true;
}

// The sender's running number: 0 when missing or below 1.
std::int64_t readSequence(const Json& object) {
  return std::max<std::int64_t>(intValue(member(object, "sequence")).value_or(0), 0);
}

}  // namespace

void encodeJson(JsonObjectWriter& out, const DomainEvent& event) {
  out.set("browser", event.browser);
  out.set("domain", event.domain);
  out.set("urlScheme", event.urlScheme);
  out.set("href", event.href);
  out.set("pageTitle", event.pageTitle);
  out.setDate("emittedAt", event.emittedAt);
  out.set("sequence", event.sequence);
}

DomainEvent decodeJson(const JsonObjectReader& in, JsonTag<DomainEvent>) {
  DomainEvent event;
  event.browser = in.required<std::string>("browser");
  event.domain = in.required<std::string>("domain");
  event.urlScheme = in.required<std::string>("urlScheme");
  event.href = in.optional<std::string>("href");
  event.pageTitle = in.optional<std::string>("pageTitle");
  event.emittedAt = in.requiredDate("emittedAt");
  event.sequence = in.required<std::int64_t>("sequence");
  return event;
}

std::optional<std::string> trimmedString(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  std::string text = trimmingWhitespaceAndNewlines(value->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> lowercasedTrimmedString(const Json* value) {
  auto text = trimmedString(value);
  if (!text) return std::nullopt;
  return lowercased(*text);
}

std::optional<std::string> normalizedBrowserName(const Json* value) {
  auto name = trimmedString(value);
  if (!name) return std::nullopt;
  const std::string folded = lowercased(*name);
  if (folded == "safari") return "Safari";
  if (folded == "chrome" || folded == "google chrome") return "Chrome";
  return name;
}

std::string_view loggableBrowserName(std::string_view browser) {
  if (browser == "Safari" || browser == "Chrome") return browser;
  return "other";
}

std::optional<double> doubleValue(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  // A value built in memory (from the bus, say) may hold what JSON text cannot.
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> intValue(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  const double truncated = std::trunc(value->get<double>());
  // The bounds are -2^63 and 2^63, both exact doubles; NaN fails both tests.
  if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

Date emittedAtFromMilliseconds(const Json* value, const Clock& clock) {
  if (const auto milliseconds = doubleValue(value)) return *milliseconds / 1000.0;
  return clock.now();
}

std::optional<DomainEvent> parseNativeMessage(const Json& message, const Clock& clock) {
  if (!message.is_object() || message.empty()) return std::nullopt;
  const Json* type = member(message, "type");
  if (type == nullptr || !type->is_string() || type->get_ref<const std::string&>() != activePageMessageType)
    return std::nullopt;
  DomainEvent event;
  if (!readPage(message, event)) return std::nullopt;
  event.browser = normalizedBrowserName(member(message, "browser")).value_or("Safari");
  event.href = trimmedString(member(message, "href"));
  event.pageTitle = trimmedString(member(message, "title"));
  event.emittedAt = emittedAtFromMilliseconds(member(message, "emittedAtMs"), clock);
  event.sequence = readSequence(message);
  return event;
}

std::optional<DomainEvent> parseUserInfo(const Json& userInfo, const Clock& clock) {
  if (!userInfo.is_object()) return std::nullopt;
  DomainEvent event;
  auto browser = trimmedString(member(userInfo, "browser"));
  if (!browser) return std::nullopt;
  event.browser = std::move(*browser);
  if (!readPage(userInfo, event)) return std::nullopt;
  event.href = trimmedString(member(userInfo, "href"));
  event.pageTitle = trimmedString(member(userInfo, "pageTitle"));
  event.emittedAt = doubleValue(member(userInfo, "emittedAt")).value_or(clock.now());
  event.sequence = readSequence(userInfo);
  return event;
}

Json userInfo(const DomainEvent& event) {
  Json info = Json::object();
  info["browser"] = event.browser;
  info["domain"] = event.domain;
  info["urlScheme"] = event.urlScheme;
  info["href"] = event.href.value_or("");
  info["pageTitle"] = event.pageTitle.value_or("");
  info["emittedAt"] = static_cast<double>(event.emittedAt);
  info["sequence"] = event.sequence;
  return info;
}

std::optional<Json> signedUserInfo(const DomainEvent& event, const std::optional<std::string>& secret) {
  if (!secret) return std::nullopt;
  auto signature = bridgeSignature(event, *secret);
  if (!signature) return std::nullopt;
  Json info = userInfo(event);
  info[std::string(signatureUserInfoKey)] = std::move(*signature);
  return info;
}

std::optional<DomainEvent> verifiedEventFromUserInfo(const Json* userInfo, const std::optional<std::string>& secret,
                                                     const Clock& clock) {
  if (userInfo == nullptr) return std::nullopt;
  auto event = parseUserInfo(*userInfo, clock);
  if (!event) return std::nullopt;
  const auto signature = trimmedString(member(*userInfo, signatureUserInfoKey));
  if (!signature || !secret) return std::nullopt;
  if (!bridgeSignatureHolds(*event, *signature, *secret)) return std::nullopt;
  return event;
}

}  // namespace lanternmoss::SafariBridge
