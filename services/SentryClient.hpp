#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.hpp"
#include "platform/HttpTransport.hpp"
#include "platform/Logger.hpp"
#include "services/TelemetryConfiguration.hpp"

namespace lanternmoss {

// The error text with what must not leave the machine taken out: URLs become "<url>",
// the home folder "~", and secrets "<redacted>" (the value after a name such as token,
// secret, key, password or signature followed by "=" or ":", the word after "Bearer",
// and any long run of letters and digits that looks like a key or token).
std::string scrubbedErrorText(std::string_view text, std::string_view homeFolder);

// The error's dynamic type, demangled ("lanternmoss::JsonError"): what a report names it by.
std::string errorTypeName(const std::exception& error);

struct SentryClientOptions {
  Logger logger{kLogSubsystem, "CrashReports"};
  // What scrubbing replaces by "~"; the user's home folder when not given.
  std::optional<std::string> homeFolder;
  // Where the report of an uncaught exception waits for the next start; without it
  // uncaught exceptions are not reported.
  std::optional<std::filesystem::path> pendingReportsFolder;
};

// The crash-report client: each captured error goes as one envelope to the service's
// envelope endpoint, derived from the DSN ("https://<key>@<host>/<project>" posts to
// "https://<host>/api/<project>/envelope/" with the key in its auth header). A report holds
// the error's type, its scrubbed description and the caller's tags, nothing else: no
// user, device, server name, address or path. Failed sends are dropped, not retried.
//
// While started it also reports uncaught exceptions: the process cannot send as it ends,
// so the report is written to the pending folder and sent at the next start.
//
// Main thread only; never fails toward its caller.
class SentryClient {
 public:
  using Tags = std::map<std::string, std::string>;

  static constexpr double kRequestTimeoutSeconds = 10;

  // Starts at once when the provider is enabled, `isEnabled` is true and a DSN is
  // configured. A DSN that is not a valid http(s) URL with a key and a project disables
  // the client, with one log line.
  SentryClient(HttpTransport& transport, const Clock& clock, TelemetryConfiguration configuration, bool providerEnabled,
               bool isEnabled, SentryClientOptions options = {});
  SentryClient(const SentryClient&) = delete;
  SentryClient& operator=(const SentryClient&) = delete;
  ~SentryClient();

  const TelemetryConfiguration& configuration() const { return configuration_; }
  bool providerEnabled() const { return providerEnabled_; }
  bool isEnabled() const { return isEnabled_; }
  bool didStart() const { return didStart_; }

  // Follows the effective telemetry state: starts when turned on, closes when turned off.
  void setEnabled(bool enabled);

  // Reports the error with the tags (keys and values as given) when enabled, starting the
  // client first when it has not started; does nothing otherwise.
  void capture(const std::exception& error, const Tags& tags);
  // The same for an error known only by its type name and description.
  void capture(std::string_view type, std::string_view description, const Tags& tags);

 private:
  struct Endpoint {
    std::string envelopeURL;
    std::string publicKey;
  };
  static std::optional<Endpoint> endpointFor(const std::string& dsn);
  bool canStart() const { return providerEnabled_ && endpoint_.has_value(); }
  void start();
  void close();
  void sendEnvelope(std::string envelope, std::function<void()> afterAnswer);
  void sendPendingReports();

  HttpTransport& transport_;
  const Clock& clock_;
  TelemetryConfiguration configuration_;
  bool providerEnabled_;
  bool isEnabled_;
  SentryClientOptions options_;
  std::string homeFolder_;
  std::optional<Endpoint> endpoint_;
  bool didStart_ = false;
};

}  // namespace lanternmoss
