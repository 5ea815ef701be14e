#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/HttpTransport.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/Url.hpp"
#include "services/ChallengeWireTypes.hpp"
#include "services/ServiceResult.hpp"

namespace lanternmoss {

// The text of a challenge service error code; any other code is the service's own words, as
// one line of at most ChallengeServiceError::maximumShownCharacters (see oneLineExcerpt).
std::string challengeErrorMessage(std::string_view code);

// Why a text cannot be a room token, the first that applies.
enum class ChallengeTokenProblem {
  empty,
  // A "/", or "." or "..", which a server would read as moving to another path.
  notOneSegment,
  // More characters than a pasted link may have (TextLimit::challengeLink).
  tooLong,
  // A control character (a NUL, a tab, a line break, DEL, a C1 control): no link a person
  // passes on carries one.
  controlCharacter,
};
std::optional<ChallengeTokenProblem> challengeTokenProblem(std::string_view token);

// Whether the text can be a room token: one segment of a request path that a link can carry
// and a person pass on (no problem above).
bool namesOneChallengeRoom(std::string_view token);

// A failure of the challenge client itself; what() is the user-facing description.
class ChallengeServiceError : public std::runtime_error {
 public:
  enum class Reason { serverError, invalidBaseURL, invalidResponse };

  // The most of a service's own words that is shown.
  static constexpr std::size_t maximumShownCharacters = 200;

  // The service's error code, or a ready-made text; described by challengeErrorMessage.
  static ChallengeServiceError serverError(std::string codeOrText);
  // invalidBaseURL or invalidResponse.
  explicit ChallengeServiceError(Reason reason);

  Reason reason() const { return reason_; }
  // The serverError's payload: the code as sent, or the ready-made text.
  const std::optional<std::string>& serverCode() const { return serverCode_; }

  bool operator==(const ChallengeServiceError& other) const {
    return reason_ == other.reason_ && serverCode_ == other.serverCode_;
  }

 private:
  ChallengeServiceError(Reason reason, std::optional<std::string> serverCode);

  Reason reason_;
  std::optional<std::string> serverCode_;
};

// The client of the challenge service: six JSON calls under a base URL whose path is the
// prefix of every request path. No authentication: the room token in the path and the
// participant token in the body are what identify the caller, so neither is ever logged.
//
// Each call returns at once; its completion runs exactly once, later, on the main loop,
// with the value or the error: HttpTransportError for a request that got no answer,
// ChallengeServiceError for the service's refusals and answers it cannot use (a success
// body that does not read as the expected type, or a room whose token would not stay one
// path segment, is invalidResponse), JsonError for a body that cannot be written (nothing is
// sent then). Completions of calls still in flight when the service
// is destroyed never run. Calls may overlap; the service keeps no state between them.
class ChallengeService {
 public:
  static constexpr double defaultTimeoutSeconds = 12;
  // Answers are read up to this size; a longer one fails as the transport reports it.
  static constexpr std::size_t maximumResponseBytes = 1024 * 1024;

  // `transport` and `loop` must outlive the service. A plain http base URL is allowed,
  // and logged once as a warning when its host is not this machine.
  ChallengeService(Url baseURL, HttpTransport& transport, MainLoop& loop, double timeoutSeconds = defaultTimeoutSeconds,
                   Logger logger = Logger(kLogSubsystem, "Challenges"));
  ~ChallengeService();
  ChallengeService(const ChallengeService&) = delete;
  ChallengeService& operator=(const ChallengeService&) = delete;

  // POST "challenges": the new room with the creator's own participant (and its token).
  void createRoom(ChallengeRoomMode mode, std::string title, std::int64_t durationMinutes, std::optional<Date> startAt,
                  std::string hostDisplayName, ServiceCompletion<LocalChallengeRoom> completion);
  // POST "challenges/<token>/participants", then fetchRoom: the room with the joiner's record.
  void joinRoom(std::string roomToken, std::string displayName, ServiceCompletion<LocalChallengeRoom> completion);
  // GET "challenges/<token>".
  void fetchRoom(std::string roomToken, ServiceCompletion<ChallengeRoomEnvelope> completion);
  // POST a status update to `path` (statusUpdatePath of the room); the answer's body is ignored.
  void postJSON(std::string path, const ChallengeStatusRequest& body, ServiceCompletion<Done> completion);
  // POST "challenges/<token>/participants/me/result"; the answer's body is ignored.
  void uploadResult(std::string roomToken, std::string participantToken, const ChallengeVerifiedResult& result,
                    ServiceCompletion<Done> completion);
  // POST "sessions" with the result's figures under the given name and title.
  void shareSession(const ChallengeVerifiedResult& result, std::string displayName, std::string title,
                    ServiceCompletion<SharedSessionProof> completion);

  // "challenges/<token>/participants/me/status".
  static std::string statusUpdatePath(std::string_view roomToken);

  // The request for a path under the base URL: its path is the base path and `path`, each
  // without slashes at its ends, joined by "/"; characters a path cannot hold are
  // percent-encoded (a "/" inside a token stays a separator). Throws
  // ChallengeServiceError(invalidBaseURL) when no http(s) URL with a host comes of it.
  HttpRequest makeRequest(std::string_view path, std::string_view method) const;

  const Url& baseURL() const { return baseURL_; }

 private:
  struct Alive {};
  using Checked = std::function<void(ServiceResult<HttpResponse>)>;

  // Sends the request and hands on a response with a 2xx status, or the failure.
  void send(HttpRequest request, Checked checked);
  // Builds and sends a request; a failure to build it is reported through `checked`.
  void sendRequest(std::string_view path, std::string_view method, std::optional<std::string> body, Checked checked);
  template <class T>
  void fail(const ServiceCompletion<T>& completion, std::exception_ptr error);

  Url baseURL_;
  HttpTransport& transport_;
  MainLoop& loop_;
  double timeoutSeconds_;
  Logger logger_;
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace lanternmoss
