#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "model/Iso8601.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "services/AppCopyBundle.hpp"
#include "services/AppCopyBundleFetcher.hpp"
#include "services/AppCopyBundleStore.hpp"
#include "services/HttpTransportError.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/services/ServiceTestInputs.hpp"
#include "tests/support/Ed25519SigningKey.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/SignedServiceInputs.hpp"

namespace lanternmoss {
namespace {

using test::cutOff;

using test::FakeHttpReply;
using FetchResult = ServiceResult<std::optional<std::string>>;

const Date kNow = *parseIso8601("2025-03-15T12:00:00Z");

std::string payload(std::string_view version) {
  return R"({"schema_version":"app_copy_bundle_v1","bundle_version":")" + std::string(version) +
         R"(","issued_at":"2025-03-01T00:00:00Z","expires_at":"2025-04-01T00:00:00Z","experiments":[)"
         R"({"key":"browser_setup_copy_v1","variants":[{"id":"privacy_first",)"
         R"("strings":{"browser_setup_banner_detail":"Stays on this computer."}}]}]})";
}

class CopyBundleDownloads : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder.path() / "Optimizer" / "CopyBundles" / "app-copy-bundle.json"; }
  Environment environment() const {
    return {{"COPY_BUNDLE_PUBLIC_KEY", key.publicKeyBase64()},
            {"APP_COPY_BUNDLE_URL", server.url("/copy/bundle.json")}};
  }
  std::unique_ptr<AppCopyBundleFetcher> fetcher(Environment environment, double timeout = 15) {
    return std::make_unique<AppCopyBundleFetcher>(BundleInfo({}), std::move(environment), file(), transport, loop,
                                                  clock, timeout);
  }
  FetchResult fetch(AppCopyBundleFetcher& with) {
    auto slot = std::make_shared<std::optional<FetchResult>>();
    auto mainThread = std::make_shared<bool>(false);
    with.fetchLatestBundle([this, slot, mainThread](FetchResult result) {
      *mainThread = loop.isMainThread();
      slot->emplace(std::move(result));
    });
    EXPECT_TRUE(test::processQtEventsUntil([&] { return slot->has_value(); }, 20));
    EXPECT_TRUE(*mainThread);
    if (!slot->has_value()) return FetchResult::failure(std::make_exception_ptr(std::runtime_error("no completion")));
    return std::move(**slot);
  }
  // The kept file's inode: a new one means the file was written again.
  ino_t inode() const {
    struct stat status {};
    EXPECT_EQ(::stat(file().c_str(), &status), 0);
    return status.st_ino;
  }

  test::Ed25519SigningKey key = test::Ed25519SigningKey::generate();
  test::TemporaryFolder folder;
  test::FakeClock clock{kNow};
  QtMainLoop loop;
  QtHttpTransport transport{loop};
  test::FakeHttpServer server;
};

TEST_F(CopyBundleDownloads, WithoutAnHttpAddressNothingIsRequested) {
  for (const std::optional<std::string>& address :
       {std::optional<std::string>(), std::optional<std::string>("ftp://h.example.invalid/b"),
        std::optional<std::string>("$(APP_COPY_BUNDLE_URL)")}) {
    SCOPED_TRACE(address.value_or("none"));
    Environment environment = this->environment();
    environment.erase("APP_COPY_BUNDLE_URL");
    if (address) environment.emplace("APP_COPY_BUNDLE_URL", *address);
    EXPECT_EQ(fetch(*fetcher(environment)).value(), std::nullopt);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(CopyBundleDownloads, ASignedBundleLandsInTheCacheOnceAndTheStoreServesIt) {
  const std::string bundle = test::signedCopyBundle(key, payload("7"));
  server.reply("GET", "/copy/bundle.json", test::fakeHttpReply(200, bundle));
  const auto fetcherUnderTest = fetcher(environment());

  EXPECT_EQ(fetch(*fetcherUnderTest).value(), "7");
  EXPECT_EQ(test::fileBytes(file()), bundle);
  const test::FakeHttpRequest request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("accept"), std::nullopt);
  EXPECT_EQ(request.header("if-none-match"), std::nullopt);
  EXPECT_EQ(request.header("if-modified-since"), std::nullopt);

  const ino_t first = inode();
  EXPECT_EQ(fetch(*fetcherUnderTest).value(), "7");
  EXPECT_EQ(inode(), first) << "the same bytes are not written again";

  const AppCopyBundleStore store(BundleInfo({}), environment(), file(), clock);
  EXPECT_EQ(store.activeBundleVersion(), "7");
  EXPECT_EQ(AppCopyBundleStore::copyString(ExperimentKey::browserSetupCopyV1, ExperimentVariant::privacyFirst,
                                           AppCopyField::browserSetupBannerDetail, &store),
            "Stays on this computer.");

  const std::string newer = test::signedCopyBundle(key, payload("8"));
  server.reply("GET", "/copy/bundle.json", test::fakeHttpReply(200, newer));
  EXPECT_EQ(fetch(*fetcherUnderTest).value(), "8");
  EXPECT_EQ(test::fileBytes(file()), newer);
}

TEST_F(CopyBundleDownloads, AFailedDownloadLeavesTheKeptFileAsItWas) {
  const std::string kept = test::signedCopyBundle(key, payload("7"));
  test::writeFileBytes(file(), kept);
  const std::string other = test::signedCopyBundle(test::Ed25519SigningKey::generate(), payload("9"));
  struct Case {
    const char* name;
    FakeHttpReply reply;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"not modified", test::fakeHttpReply(304), "The copy bundle request returned HTTP 304."},
      {"not found", test::fakeHttpReply(404, test::signedCopyBundle(key, payload("9"))),
       "The copy bundle request returned HTTP 404."},
      {"signed by another key", test::fakeHttpReply(200, other), "The copy bundle signature verification failed."},
      {"not a bundle", test::fakeHttpReply(200, "<html></html>"), "The copy bundle envelope is malformed."},
  };
  const auto fetcherUnderTest = fetcher(environment());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.replyOnce("GET", "/copy/bundle.json", c.reply);
    EXPECT_EQ(fetch(*fetcherUnderTest).errorDescription(), c.description);
    EXPECT_EQ(test::fileBytes(file()), kept);
  }
  server.replyOnce("GET", "/copy/bundle.json", test::fakeHttpReply(304));
  const FetchResult notModified = fetch(*fetcherUnderTest);
  try {
    notModified.value();
    ADD_FAILURE() << "succeeded";
  } catch (const AppCopyBundleFetchError& error) {
    EXPECT_EQ(error, AppCopyBundleFetchError::unexpectedStatusCode(304));
  }
}

TEST_F(CopyBundleDownloads, ACutOffOrSlowAnswerFailsAsTheTransportSaysAndKeepsTheFile) {
  const std::string kept = test::signedCopyBundle(key, payload("7"));
  test::writeFileBytes(file(), kept);
  const std::string newer = test::signedCopyBundle(key, payload("8"));
  // Only the silent server meets a short time-out, so no case races its time-out on a busy machine.
  FakeHttpReply silent;
  silent.noReply = true;
  struct Case {
    const char* name;
    FakeHttpReply reply;
    double timeoutSeconds;
    HttpErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"cut off", cutOff(test::fakeHttpReply(200, newer), newer.size() / 2), 60, HttpErrorKind::truncatedBody},
      {"slow", silent, 0.5, HttpErrorKind::timedOut},
      {"too large", test::fakeHttpReply(200, std::string(AppCopyBundleFetcher::maximumResponseBytes + 1, ' ')), 60,
       HttpErrorKind::bodyTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.replyOnce("GET", "/copy/bundle.json", c.reply);
    const FetchResult result = fetch(*fetcher(environment(), c.timeoutSeconds));
    try {
      result.value();
      ADD_FAILURE() << "succeeded";
    } catch (const HttpTransportError& error) {
      EXPECT_EQ(error.kind(), c.kind);
    }
    EXPECT_EQ(test::fileBytes(file()), kept);
  }
}

TEST_F(CopyBundleDownloads, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
  test::writeFileBytes(folder.path() / "Optimizer", "a file where the folder belongs");
  server.reply("GET", "/copy/bundle.json", test::fakeHttpReply(200, test::signedCopyBundle(key, payload("7"))));
  const FetchResult result = fetch(*fetcher(environment()));
  EXPECT_FALSE(result.ok());
  EXPECT_THROW(result.value(), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace lanternmoss
