#include "services/AppCopyBundleFetcher.hpp"

#include <fstream>
#include <system_error>

#include "platform/AtomicFile.hpp"
#include "services/AppCopyBundle.hpp"
#include "services/DeploymentConfiguration.hpp"
#include "services/HttpTransportError.hpp"

namespace lanternmoss {
namespace {

using FetchReason = AppCopyBundleFetchError::Reason;

std::string describe(FetchReason reason, std::optional<int> statusCode) {
  if (reason == FetchReason::unexpectedStatusCode)
    return "The copy bundle request returned HTTP " + std::to_string(statusCode.value_or(0)) + ".";
  return "The copy bundle response was not an HTTP response.";
}

// Whether the file holds exactly these bytes; an unreadable or missing file does not.
bool fileHolds(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != bytes.size() ||
      error)
    return false;
  std::ifstream file(path, std::ios::binary);
  std::string present(bytes.size(), '\0');
  return file.read(present.data(), static_cast<std::streamsize>(present.size())) && present == bytes;
}

}  // namespace

AppCopyBundleFetchError::AppCopyBundleFetchError(FetchReason reason, std::optional<int> statusCode)
    : std::runtime_error(describe(reason, statusCode)), reason_(reason), statusCode_(statusCode) {}

AppCopyBundleFetchError::AppCopyBundleFetchError(FetchReason reason) : AppCopyBundleFetchError(reason, std::nullopt) {}

AppCopyBundleFetchError AppCopyBundleFetchError::unexpectedStatusCode(int status) {
  return AppCopyBundleFetchError(FetchReason::unexpectedStatusCode, status);
}

AppCopyBundleFetcher::AppCopyBundleFetcher(BundleInfo bundle, Environment environment, std::filesystem::path bundleFile,
                                           HttpTransport& transport, MainLoop& loop, const Clock& clock,
                                           double timeoutSeconds)
    : bundle_(std::move(bundle)),
      environment_(std::move(environment)),
      bundleFile_(std::move(bundleFile)),
      transport_(transport),
      loop_(loop),
      clock_(clock),
      timeoutSeconds_(timeoutSeconds) {}

AppCopyBundleFetcher::~AppCopyBundleFetcher() { queue_.stop(); }

void AppCopyBundleFetcher::fetchLatestBundle(Completion completion) {
  const auto address = configurationValue("APP_COPY_BUNDLE_URL", bundle_, environment_);
  const auto url = address ? parseUrl(*address) : std::nullopt;
  if (!url || (url->scheme != "http" && url->scheme != "https"))
    return complete(std::move(completion), std::optional<std::string>());
  // No headers of our own; the transport keeps no cache, so the answer is always fresh.
  HttpRequest request{.method = "GET",
                      .url = url->text,
                      .headers = {},
                      .body = {},
                      .timeoutSeconds = timeoutSeconds_,
                      .maximumResponseBytes = maximumResponseBytes};
  transport_.send(std::move(request), [this, alive = std::weak_ptr<Alive>(alive_),
                                       completion = std::move(completion)](HttpResult result) mutable {
    if (alive.expired()) return;
    if (auto* error = std::get_if<HttpError>(&result))
      return complete(std::move(completion), ServiceResult<std::optional<std::string>>::failure(
                                                 std::make_exception_ptr(HttpTransportError(std::move(*error)))));
    HttpResponse& response = std::get<HttpResponse>(result);
    if (response.status < 200 || response.status > 299)
      return complete(std::move(completion), ServiceResult<std::optional<std::string>>::failure(std::make_exception_ptr(
                                                 AppCopyBundleFetchError::unexpectedStatusCode(response.status))));
    const Date now = clock_.now();
    queue_.post([this, now, body = std::move(response.body), completion = std::move(completion)]() mutable {
      auto kept = [&]() -> ServiceResult<std::optional<std::string>> {
        try {
          return std::optional<std::string>(keep(body, now));
        } catch (...) {
          return ServiceResult<std::optional<std::string>>::currentFailure();
        }
      }();
      complete(std::move(completion), std::move(kept));
    });
  });
}

std::string AppCopyBundleFetcher::keep(const std::string& body, Date now) const {
  const AppCopyBundlePayload payload = verifyCopyBundle(body, bundle_, environment_, now);
  std::filesystem::create_directories(bundleFile_.parent_path());
  if (!fileHolds(bundleFile_, body)) writeFileAtomically(bundleFile_, body, 0600);
  return payload.bundleVersion;
}

void AppCopyBundleFetcher::complete(Completion completion, ServiceResult<std::optional<std::string>> result) {
  loop_.post([alive = std::weak_ptr<Alive>(alive_), completion = std::move(completion), result = std::move(result)] {
    if (!alive.expired()) completion(result);
  });
}

}  // namespace lanternmoss
