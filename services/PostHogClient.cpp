#include "services/PostHogClient.hpp"

#include <map>

#include "model/Iso8601.hpp"
#include "platform/Uuid.hpp"
#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {

struct PostHogClient::Flags {
  std::map<std::string, PostHogFeatureFlag, std::less<>> byKey;
  // Raised by every identity reset, so that an answer for the old identity is not applied.
  std::uint64_t generation = 0;
};

namespace {

// The flags of an answer of the flags endpoint: {"flags": {"<key>": {"enabled": ..., "variant": ...}}}.
std::optional<std::map<std::string, PostHogFeatureFlag, std::less<>>> parseFlags(const std::string& body) {
  Json document;
  try {
    document = parseJson(body);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  const auto flags = document.is_object() ? document.find("flags") : document.end();
  if (flags == document.end() || !flags->is_object()) return std::nullopt;
  std::map<std::string, PostHogFeatureFlag, std::less<>> parsed;
  for (const auto& [key, value] : flags->items()) {
    if (!value.is_object()) continue;
    PostHogFeatureFlag flag;
    flag.key = key;
    if (const auto enabled = value.find("enabled"); enabled != value.end() && enabled->is_boolean())
      flag.enabled = enabled->get<bool>();
    if (const auto variant = value.find("variant"); variant != value.end() && variant->is_string())
      flag.variant = variant->get<std::string>();
    parsed.emplace(key, std::move(flag));
  }
  return parsed;
}

}  // namespace

PostHogClient::PostHogClient(HttpTransport& transport, MainLoop& loop, const Clock& clock, UserDefaults& defaults,
                             TelemetryConfiguration configuration, bool providerEnabled, bool isEnabled, Logger logger)
    : transport_(transport),
      loop_(loop),
      clock_(clock),
      defaults_(defaults),
      configuration_(std::move(configuration)),
      providerEnabled_(providerEnabled),
      isEnabled_(isEnabled),
      logger_(std::move(logger)),
      flags_(std::make_shared<Flags>()) {
  for (const TelemetryEventName event : allCases<TelemetryEventName>()) allowedEventNames_.emplace(rawValue(event));
  for (const TelemetryEventDefinition& definition : telemetryEventDefinitions())
    for (const TelemetryPropertyKey key : definition.allowedProperties) allowedPropertyKeys_.emplace(rawValue(key));
  setupIfNeeded();
}

PostHogClient::~PostHogClient() { loop_.cancel(flushTimer_); }

std::optional<PostHogClient::OutgoingEvent> PostHogClient::beforeSendFilter(OutgoingEvent event) const {
  if (!allowedEventNames_.contains(event.name)) return std::nullopt;
  std::erase_if(event.properties, [&](const auto& property) {
    return !allowedPropertyKeys_.contains(property.first) || !isAllowedTelemetryValue(property.second);
  });
  return event;
}

void PostHogClient::setupIfNeeded() {
  if (didSetup_ || !providerEnabled_ || !configuration_.postHogAPIKey || configuration_.postHogAPIKey->empty()) return;
  const std::optional<Url> host = validatedHTTPURL(configuration_.postHogHost);
  if (!host || host->host.empty()) {
    if (!invalidHostReported_) logger_.error("The analytics host is not an http or https URL; analytics are off.");
    invalidHostReported_ = true;
    return;
  }
  std::string base = host->schemeAndAuthority() + host->path;
  while (base.ends_with('/')) base.pop_back();
  batchURL_ = base + "/batch/";
  flagsURL_ = base + "/flags/?v=2";
  const std::optional<std::string> stored = defaults_.stringValue(std::string(kAnonymousIDKey));
  distinctID_ = stored && !stored->empty() ? *stored : newIdentity();
  optedOut_ = !isEnabled_;
  didSetup_ = true;
}

std::string PostHogClient::newIdentity() {
  std::string identity = makeUuid();
  try {
    defaults_.setString(std::string(kAnonymousIDKey), identity);
  } catch (const UserDefaultsError&) {
    logger_.error("The anonymous analytics identity could not be stored; it lasts until the application quits.");
  }
  return identity;
}

void PostHogClient::capture(std::string_view event, const TelemetryPayload& properties) {
  if (!didSetup_ || optedOut_) return;
  std::optional<OutgoingEvent> filtered = beforeSendFilter({std::string(event), properties});
  if (!filtered) return;
  // What the service itself needs goes in after the filter: who (anonymously) and that
  // no person profile or location is to be derived from it.
  Json eventProperties = Json::object();
  for (auto& [key, value] : filtered->properties) eventProperties[key] = std::move(value);
  eventProperties["distinct_id"] = distinctID_;
  eventProperties["$process_person_profile"] = false;
  eventProperties["$geoip_disable"] = true;
  queue_.push_back(Json{{"event", filtered->name},
                        {"properties", std::move(eventProperties)},
                        {"timestamp", formatIso8601Fractional(clock_.now())}});
  if (queue_.size() > kMaximumQueuedEvents) queue_.erase(queue_.begin());
  if (queue_.size() >= kFlushAt) {
    flush();
  } else if (!flushTimer_) {
    flushTimer_ = loop_.after(kFlushIntervalSeconds, [this] {
      flushTimer_ = {};
      flush();
    });
  }
}

void PostHogClient::flush() {
  loop_.cancel(flushTimer_);
  flushTimer_ = {};
  if (!didSetup_ || optedOut_ || queue_.empty()) return;
  Json batch = Json::array();
  for (Json& event : queue_) batch.push_back(std::move(event));
  queue_.clear();
  const std::size_t count = batch.size();
  send(batchURL_, Json{{"api_key", *configuration_.postHogAPIKey}, {"batch", std::move(batch)}},
       [logger = logger_, count](HttpResult result) {
         if (const auto* error = std::get_if<HttpError>(&result))
           logger.error("Dropped " + std::to_string(count) + " analytics events: " + error->description);
         else if (const auto& response = std::get<HttpResponse>(result); !response.isSuccess())
           logger.error("Dropped " + std::to_string(count) + " analytics events: the service answered " +
                        std::to_string(response.status) + ".");
       });
}

void PostHogClient::optOut() {
  optedOut_ = true;
  queue_.clear();
  loop_.cancel(flushTimer_);
  flushTimer_ = {};
}

void PostHogClient::resetIdentity() {
  if (!didSetup_) return;
  distinctID_ = newIdentity();
  flags_->byKey.clear();
  ++flags_->generation;
}

std::optional<PostHogFeatureFlag> PostHogClient::featureFlagResult(std::string_view key) {
  setupIfNeeded();
  if (!isEnabled_ || !didSetup_) return std::nullopt;
  const auto found = flags_->byKey.find(key);
  if (found == flags_->byKey.end()) return std::nullopt;
  return found->second;
}

void PostHogClient::reloadFeatureFlags(std::function<void()> done) {
  setupIfNeeded();
  if (!isEnabled_ || !didSetup_ || optedOut_) {
    if (done) loop_.post(std::move(done));
    return;
  }
  send(flagsURL_, Json{{"api_key", *configuration_.postHogAPIKey}, {"distinct_id", distinctID_}},
       [weakFlags = std::weak_ptr<Flags>(flags_), generation = flags_->generation, logger = logger_,
        done = std::move(done)](HttpResult result) {
         const auto* response = std::get_if<HttpResponse>(&result);
         auto parsed = response && response->isSuccess() ? parseFlags(response->body) : std::nullopt;
         if (!parsed) logger.error("The feature flags could not be loaded; the last ones stay in use.");
         if (const auto flags = weakFlags.lock(); flags && parsed && flags->generation == generation)
           flags->byKey = std::move(*parsed);
         if (done) done();
       });
}

void PostHogClient::send(std::string url, const Json& body, HttpTransport::Completion completion) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = writeJson(body, JsonWriteOptions{.pretty = false, .sortKeys = false, .escapeSlashes = false});
  request.timeoutSeconds = kRequestTimeoutSeconds;
  request.maximumResponseBytes = 1024 * 1024;
  transport_.send(std::move(request), std::move(completion));
}

}  // namespace lanternmoss
