#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/BundleInfo.hpp"
#include "platform/Clock.hpp"
#include "platform/Configuration.hpp"
#include "platform/HttpTransport.hpp"
#include "platform/MainLoop.hpp"
#include "platform/SerialQueue.hpp"
#include "services/ServiceResult.hpp"

namespace lanternmoss {

// A download that did not bring a bundle; what() is the description.
class AppCopyBundleFetchError : public std::runtime_error {
 public:
  enum class Reason { unexpectedStatusCode, invalidResponse };

  static AppCopyBundleFetchError unexpectedStatusCode(int status);
  explicit AppCopyBundleFetchError(Reason reason);

  Reason reason() const { return reason_; }
  std::optional<int> statusCode() const { return statusCode_; }

  bool operator==(const AppCopyBundleFetchError& other) const {
    return reason_ == other.reason_ && statusCode_ == other.statusCode_;
  }

 private:
  AppCopyBundleFetchError(Reason reason, std::optional<int> statusCode);

  Reason reason_;
  std::optional<int> statusCode_;
};

// Downloads the copy bundle from APP_COPY_BUNDLE_URL, verifies it and keeps it in
// `bundleFile`. The verification and the file work run on the fetcher's own queue, off
// the main thread. The file is replaced atomically, and only by a verified bundle whose
// bytes differ: a failed, refused or not-modified download leaves it as it was.
class AppCopyBundleFetcher {
 public:
  static constexpr double defaultTimeoutSeconds = 15;
  // A bundle is a few kilobytes; a longer answer is not one.
  static constexpr std::size_t maximumResponseBytes = 1024 * 1024;

  // `environment` is the process environment the key lookups read first; `transport`,
  // `loop` and `clock` must outlive the fetcher.
  AppCopyBundleFetcher(BundleInfo bundle, Environment environment, std::filesystem::path bundleFile,
                       HttpTransport& transport, MainLoop& loop, const Clock& clock,
                       double timeoutSeconds = defaultTimeoutSeconds);
  // Waits for file work in progress; completions not yet run never run.
  ~AppCopyBundleFetcher();
  AppCopyBundleFetcher(const AppCopyBundleFetcher&) = delete;
  AppCopyBundleFetcher& operator=(const AppCopyBundleFetcher&) = delete;

  // Runs one download. The completion runs on the main loop with the verified bundle's
  // "bundle_version", with none when no http(s) download address is configured (nothing
  // is requested then), or with the failure: HttpTransportError as the transport reported
  // it, AppCopyBundleFetchError for a status outside 2xx, AppCopyBundleLoadError or
  // Ed25519KeyError from the verification, AtomicFileError or std::filesystem_error from
  // keeping the file.
  void fetchLatestBundle(ServiceCompletion<std::optional<std::string>> completion);

  const std::filesystem::path& bundleFile() const { return bundleFile_; }

 private:
  struct Alive {};
  using Completion = ServiceCompletion<std::optional<std::string>>;

  // On the queue: verifies the body and keeps it; the bundle version.
  std::string keep(const std::string& body, Date now) const;
  void complete(Completion completion, ServiceResult<std::optional<std::string>> result);

  BundleInfo bundle_;
  Environment environment_;
  std::filesystem::path bundleFile_;
  HttpTransport& transport_;
  MainLoop& loop_;
  const Clock& clock_;
  double timeoutSeconds_;
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
  // Last, so that it stops, waiting for the file work, before anything it uses goes.
  SerialQueue queue_{"com.velmora.Lanternmoss.copyBundle"};
};

}  // namespace lanternmoss
