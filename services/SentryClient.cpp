#include "services/SentryClient.hpp"

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include "model/Iso8601.hpp"
#include "model/Json.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/Uuid.hpp"
#include "platform/XdgDirectories.hpp"
#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kRedacted = "<redacted>";

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordCharacter(char c) { return isAsciiAlpha(c) || isAsciiDigit(c) || c == '_' || c == '-'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Where a URL or a secret value ends.
bool endsValue(char c) { return isSpace(c) || std::string_view("\"'<>()[]{},;&").find(c) != std::string_view::npos; }

std::string lowercasedAscii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

void replaceHomeFolder(std::string& text, std::string_view home) {
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  if (home.size() <= 1) return;
  for (std::size_t at = text.find(home); at != std::string::npos; at = text.find(home, at)) {
    const std::size_t end = at + home.size();
    // "/home/al" is not the start of "/home/alice".
    if (end < text.size() && (isWordCharacter(text[end]) || text[end] == '.')) {
      at = end;
      continue;
    }
    text.replace(at, home.size(), "~");
    at += 1;
  }
}

void replaceUrls(std::string& text) {
  for (std::size_t marker = text.find("://"); marker != std::string::npos; marker = text.find("://", marker)) {
    std::size_t start = marker;
    while (start > 0 && (isAsciiAlpha(text[start - 1]) || isAsciiDigit(text[start - 1]) ||
                         std::string_view("+.-").find(text[start - 1]) != std::string_view::npos))
      --start;
    while (start < marker && !isAsciiAlpha(text[start])) ++start;
    std::size_t end = marker + 3;
    while (end < text.size() && !endsValue(text[end])) ++end;
    if (start == marker) {  // no scheme in front: not a URL
      marker = end;
      continue;
    }
    text.replace(start, end - start, "<url>");
    marker = start + 5;
  }
}

// Redacts the value after "<name>=" or "<name>:" when the name ends like a secret's, and
// the word after "Bearer".
void replaceNamedSecrets(std::string& text) {
  static constexpr std::string_view secretNames[] = {"token",     "secret", "password",      "passwd",     "key",
                                                     "signature", "auth",   "authorization", "credential", "dsn"};
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t valueStart = std::string::npos;
    if (text[i] == '=' || text[i] == ':') {
      std::size_t nameEnd = i;
      while (nameEnd > 0 && isSpace(text[nameEnd - 1])) --nameEnd;
      std::size_t nameStart = nameEnd;
      while (nameStart > 0 && isWordCharacter(text[nameStart - 1])) --nameStart;
      const std::string name = lowercasedAscii(std::string_view(text).substr(nameStart, nameEnd - nameStart));
      const bool secret = std::any_of(std::begin(secretNames), std::end(secretNames),
                                      [&](std::string_view suffix) { return name.ends_with(suffix); });
      if (secret) valueStart = i + 1;
    } else if (lowercasedAscii(std::string_view(text).substr(i, 7)) == "bearer " &&
               (i == 0 || !isWordCharacter(text[i - 1]))) {
      valueStart = i + 7;
    }
    if (valueStart == std::string::npos) continue;
    while (valueStart < text.size() &&
           (isSpace(text[valueStart]) || text[valueStart] == '"' || text[valueStart] == '\''))
      ++valueStart;
    std::size_t valueEnd = valueStart;
    while (valueEnd < text.size() && !endsValue(text[valueEnd])) ++valueEnd;
    // "Authorization: Bearer <token>": the scheme's word and the credential after it.
    const std::string word = lowercasedAscii(std::string_view(text).substr(valueStart, valueEnd - valueStart));
    if ((word == "bearer" || word == "basic") && valueEnd < text.size() && text[valueEnd] == ' ') {
      ++valueEnd;
      while (valueEnd < text.size() && !endsValue(text[valueEnd])) ++valueEnd;
    }
    if (valueEnd == valueStart || std::string_view(text).substr(valueStart, valueEnd - valueStart) == kRedacted)
      continue;
    text.replace(valueStart, valueEnd - valueStart, kRedacted);
    i = valueStart + kRedacted.size() - 1;
  }
}

// Long runs of key-like characters holding both letters and digits: API keys, tokens,
// signatures, identifiers of the user's data.
void replaceLongTokens(std::string& text) {
  constexpr std::size_t kMinimumLength = 24;
  const auto isTokenCharacter = [](char c) {
    return isAsciiAlpha(c) || isAsciiDigit(c) || std::string_view("_-+/=").find(c) != std::string_view::npos;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isTokenCharacter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    bool letters = false;
    bool digits = false;
    while (end < text.size() && isTokenCharacter(text[end])) {
      letters = letters || isAsciiAlpha(text[end]);
      digits = digits || isAsciiDigit(text[end]);
      ++end;
    }
    if (end - i >= kMinimumLength && letters && digits) {
      text.replace(i, end - i, kRedacted);
      end = i + kRedacted.size();
    }
    i = end;
  }
}

// One event in the service's envelope format: a header line, an item header line and the
// event itself, each followed by a line break.
std::string buildEnvelope(std::string_view type, std::string_view description, const SentryClient::Tags& tags, Date now,
                          std::string_view level, std::string_view homeFolder) {
  std::string eventID = lowercasedAscii(makeUuid());
  std::erase(eventID, '-');
  const std::string timestamp = formatIso8601Fractional(now);
  Json tagObject = Json::object();
  for (const auto& [key, value] : tags) tagObject[key] = value;
  const Json event{
      {"event_id", eventID},
      {"timestamp", timestamp},
      {"platform", "native"},
      {"level", std::string(level)},
      {"exception",
       {{"values",
         Json::array({Json{{"type", std::string(type)}, {"value", scrubbedErrorText(description, homeFolder)}}})}}},
      {"tags", std::move(tagObject)}};
  const JsonWriteOptions compact{.pretty = false, .sortKeys = false, .escapeSlashes = false};
  const std::string payload = writeJson(event, compact);
  std::string envelope = writeJson(Json{{"event_id", eventID}, {"sent_at", timestamp}}, compact);
  envelope += '\n';
  envelope += writeJson(Json{{"type", "event"}, {"length", payload.size()}}, compact);
  envelope += '\n';
  envelope += payload;
  envelope += '\n';
  return envelope;
}

constexpr std::string_view kPendingReportExtension = ".envelope";
constexpr std::uintmax_t kMaximumPendingReportBytes = 1024 * 1024;

// What the terminate handler needs to leave a report behind: set while a client with a
// pending folder is started.
struct UncaughtReports {
  std::mutex mutex;
  const void* owner = nullptr;
  std::filesystem::path folder;
  std::string homeFolder;
  std::terminate_handler previous = nullptr;
  bool installed = false;
};

// Never destroyed: the handler may run while static objects are being torn down.
UncaughtReports& uncaughtReports() {
  static UncaughtReports* const reports = new UncaughtReports;
  return *reports;
}

void writeUncaughtReport(const std::filesystem::path& folder, const std::string& homeFolder) {
  const std::exception_ptr current = std::current_exception();
  if (!current) return;  // terminate without an exception: nothing to describe
  std::string type = "unknown exception";
  std::string description;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    type = errorTypeName(error);
    description = error.what();
  } catch (...) {
  }
  const Date now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string envelope = buildEnvelope(type, description, {}, now, "fatal", homeFolder);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  ::chmod(folder.c_str(), 0700);
  writeFileAtomically(folder / (makeUuid() + std::string(kPendingReportExtension)), envelope, 0600);
}

[[noreturn]] void reportUncaughtExceptionThenTerminate() {
  UncaughtReports& reports = uncaughtReports();
  std::terminate_handler previous = nullptr;
  {
    // A failure while the lock is held must not deadlock here.
    const std::unique_lock lock(reports.mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      previous = reports.previous;
      if (reports.owner != nullptr) {
        try {
          writeUncaughtReport(reports.folder, reports.homeFolder);
        } catch (...) {
          // Nothing more can be done for this report.
        }
      }
    }
  }
  if (previous != nullptr) previous();
  std::abort();
}

std::string defaultHomeFolder() {
  try {
    return homeFolder().string();
  } catch (const XdgDirectoryError&) {
    return {};
  }
}

}  // namespace

std::string errorTypeName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

std::string scrubbedErrorText(std::string_view text, std::string_view homeFolder) {
  std::string scrubbed(text);
  replaceHomeFolder(scrubbed, homeFolder);
  replaceUrls(scrubbed);
  replaceNamedSecrets(scrubbed);
  replaceLongTokens(scrubbed);
  return scrubbed;
}

SentryClient::SentryClient(HttpTransport& transport, const Clock& clock, TelemetryConfiguration configuration,
                           bool providerEnabled, bool isEnabled, SentryClientOptions options)
    : transport_(transport),
      clock_(clock),
      configuration_(std::move(configuration)),
      providerEnabled_(providerEnabled),
      isEnabled_(isEnabled),
      options_(std::move(options)),
      homeFolder_(options_.homeFolder ? *options_.homeFolder : defaultHomeFolder()) {
  if (const auto& dsn = configuration_.sentryDSN; dsn && !dsn->empty()) {
    endpoint_ = endpointFor(*dsn);
    if (!endpoint_ && providerEnabled_)
      options_.logger.error("The crash-report DSN is not a valid URL; crash reports are off.");
  }
  if (canStart() && isEnabled_) start();
}

SentryClient::~SentryClient() { close(); }

std::optional<SentryClient::Endpoint> SentryClient::endpointFor(const std::string& dsn) {
  const std::optional<Url> url = validatedHTTPURL(dsn);
  if (!url || url->host.empty() || !url->userInfo) return std::nullopt;
  const std::string publicKey = url->userInfo->substr(0, url->userInfo->find(':'));
  std::string path = url->path;
  while (path.ends_with('/')) path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (publicKey.empty() || slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
  const std::string prefix = path.substr(0, slash);
  const std::string project = path.substr(slash + 1);
  return Endpoint{url->schemeAndAuthority() + prefix + "/api/" + project + "/envelope/", publicKey};
}

void SentryClient::start() {
  didStart_ = true;
  if (!options_.pendingReportsFolder) return;
  {
    UncaughtReports& reports = uncaughtReports();
    const std::lock_guard lock(reports.mutex);
    reports.owner = this;
    reports.folder = *options_.pendingReportsFolder;
    reports.homeFolder = homeFolder_;
    if (!reports.installed) {
      reports.previous = std::set_terminate(reportUncaughtExceptionThenTerminate);
      reports.installed = true;
    }
  }
  sendPendingReports();
}

void SentryClient::close() {
  didStart_ = false;
  UncaughtReports& reports = uncaughtReports();
  const std::lock_guard lock(reports.mutex);
  if (reports.owner == this) reports.owner = nullptr;
}

void SentryClient::setEnabled(bool enabled) {
  isEnabled_ = enabled;
  if (!canStart()) return;
  if (enabled && !didStart_) start();
  if (!enabled && didStart_) close();
}

void SentryClient::capture(const std::exception& error, const Tags& tags) {
  capture(errorTypeName(error), error.what(), tags);
}

void SentryClient::capture(std::string_view type, std::string_view description, const Tags& tags) {
  if (!isEnabled_) return;
  if (canStart() && !didStart_) start();
  if (!didStart_) return;
  sendEnvelope(buildEnvelope(type, description, tags, clock_.now(), "error", homeFolder_), nullptr);
}

void SentryClient::sendPendingReports() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(*options_.pendingReportsFolder, error)) {
    const fs::path path = entry.path();
    if (!entry.is_regular_file(error) || entry.is_symlink(error) || path.extension() != kPendingReportExtension)
      continue;
    if (entry.file_size(error) > kMaximumPendingReportBytes) {
      fs::remove(path, error);
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    std::string envelope{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Gone once the service has answered; kept for the next start when it could not be reached.
    sendEnvelope(std::move(envelope), [path] {
      std::error_code ignored;
      fs::remove(path, ignored);
    });
  }
}

void SentryClient::sendEnvelope(std::string envelope, std::function<void()> afterAnswer) {
  HttpRequest request;
  request.method = "POST";
  request.url = endpoint_->envelopeURL;
  request.headers = {
      {"Content-Type", "application/x-sentry-envelope"},
      {"X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=lanternmoss/1, sentry_key=" + endpoint_->publicKey}};
  request.body = std::move(envelope);
  request.timeoutSeconds = kRequestTimeoutSeconds;
  request.maximumResponseBytes = 64 * 1024;
  transport_.send(
      std::move(request), [logger = options_.logger, afterAnswer = std::move(afterAnswer)](HttpResult result) {
        if (const auto* error = std::get_if<HttpError>(&result)) {
          logger.error("A crash report was dropped: " + error->description);
          return;
        }
        if (const auto& response = std::get<HttpResponse>(result); !response.isSuccess())
          logger.error("A crash report was dropped: the service answered " + std::to_string(response.status) + ".");
        if (afterAnswer) afterAnswer();
      });
}

}  // namespace lanternmoss
