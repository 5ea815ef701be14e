#include "services/ChallengeService.hpp"

#include "model/FormattingUnicode.hpp"
#include "model/TextLimits.hpp"
#include "model/Utf8.hpp"
#include "platform/UrlEncoding.hpp"
#include "services/HttpTransportError.hpp"

namespace lanternmoss {
namespace {

using ChallengeReason = ChallengeServiceError::Reason;

std::string describe(ChallengeReason reason, const std::optional<std::string>& serverCode) {
  switch (reason) {
    case ChallengeReason::serverError:
      return challengeErrorMessage(serverCode.value_or(""));
    case ChallengeReason::invalidBaseURL:
      return "The Lanternmoss challenge API URL is invalid.";
    case ChallengeReason::invalidResponse:
      return "The challenge service returned an invalid response.";
  }
  return {};
}

bool isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

// A 2xx answer as it is; any other status as the service's error code when its body
// carries one, else as a text naming the status. Decided by the status alone, so a 4xx
// answer's body is read, not lost.
ServiceResult<HttpResponse> checkedResponse(HttpResult result) {
  if (auto* error = std::get_if<HttpError>(&result))
    return ServiceResult<HttpResponse>::failure(std::make_exception_ptr(HttpTransportError(std::move(*error))));
  HttpResponse& response = std::get<HttpResponse>(result);
  if (response.status >= 200 && response.status <= 299) return std::move(response);
  std::string code;
  try {
    code = readChallengeJson<ChallengeErrorEnvelope>(response.body).error;
  } catch (const JsonError&) {
  }
  // Words that show as nothing are no words.
  if (challengeErrorMessage(code).empty())
    code = "Challenge service failed with HTTP " + std::to_string(response.status) + ".";
  return ServiceResult<HttpResponse>::failure(std::make_exception_ptr(ChallengeServiceError::serverError(code)));
}

template <class T>
ServiceResult<T> invalidResponse() {
  return ServiceResult<T>::failure(std::make_exception_ptr(ChallengeServiceError(ChallengeReason::invalidResponse)));
}

// A room's token goes into the paths of later calls.
bool isUsable(const ChallengeRoomEnvelope& envelope) { return namesOneChallengeRoom(envelope.challenge.token); }
template <class T>
bool isUsable(const T&) {
  return true;
}

// The body of a successful answer read as T, or the failure that came instead. A body that
// is not T is the service's fault, told in its own words: the parser's could quote the body.
template <class T>
ServiceResult<T> decoded(const ServiceResult<HttpResponse>& response) {
  if (!response.ok()) return ServiceResult<T>::failure(response.error());
  try {
    T value = readChallengeJson<T>(response.value().body);
    if (!isUsable(value)) return invalidResponse<T>();
    return value;
  } catch (const JsonError&) {
    return invalidResponse<T>();
  } catch (...) {
    return ServiceResult<T>::currentFailure();
  }
}

ServiceResult<Done> ignoringBody(const ServiceResult<HttpResponse>& response) {
  if (!response.ok()) return ServiceResult<Done>::failure(response.error());
  return Done{};
}

template <class Body>
std::optional<std::string> encodedBody(const Body& body, std::exception_ptr& error) {
  try {
    return challengeJsonText(body);
  } catch (...) {
    error = std::current_exception();
    return std::nullopt;
  }
}

}  // namespace

std::string challengeErrorMessage(std::string_view code) {
  if (code == "challenge_not_found") return "Challenge room not found or expired.";
  if (code == "session_not_found") return "Shared session not found or expired.";
  if (code == "invalid_request") return "The challenge service could not understand that request.";
  if (code == "invalid_participant")
    return "Challenge participant could not be verified. Rejoin the room and try again.";
  return oneLineExcerpt(code, ChallengeServiceError::maximumShownCharacters);
}

std::optional<ChallengeTokenProblem> challengeTokenProblem(std::string_view token) {
  if (token.empty()) return ChallengeTokenProblem::empty;
  if (token == "." || token == ".." || token.find('/') != std::string_view::npos)
    return ChallengeTokenProblem::notOneSegment;
  if (token.size() > TextLimit::challengeLink && utf16Length(token) > TextLimit::challengeLink)
    return ChallengeTokenProblem::tooLong;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const auto byte = static_cast<unsigned char>(token[i]);
    // C0 controls and DEL, and the C1 controls (U+0080 to U+009F, "\xC2\x80" to "\xC2\x9F").
    if (byte < 0x20 || byte == 0x7F) return ChallengeTokenProblem::controlCharacter;
    if (byte == 0xC2 && i + 1 < token.size() && (static_cast<unsigned char>(token[i + 1]) & 0xE0) == 0x80)
      return ChallengeTokenProblem::controlCharacter;
  }
  return std::nullopt;
}

bool namesOneChallengeRoom(std::string_view token) { return !challengeTokenProblem(token); }

ChallengeServiceError::ChallengeServiceError(ChallengeReason reason, std::optional<std::string> serverCode)
    : std::runtime_error(describe(reason, serverCode)), reason_(reason), serverCode_(std::move(serverCode)) {}

ChallengeServiceError::ChallengeServiceError(ChallengeReason reason) : ChallengeServiceError(reason, std::nullopt) {}

ChallengeServiceError ChallengeServiceError::serverError(std::string codeOrText) {
  return ChallengeServiceError(ChallengeReason::serverError, std::move(codeOrText));
}

ChallengeService::ChallengeService(Url baseURL, HttpTransport& transport, MainLoop& loop, double timeoutSeconds,
                                   Logger logger)
    : baseURL_(std::move(baseURL)),
      transport_(transport),
      loop_(loop),
      timeoutSeconds_(timeoutSeconds),
      logger_(std::move(logger)) {
  if (baseURL_.scheme == "http" && !isLoopbackHost(baseURL_.host))
    logger_.error(
        "The challenge service is configured with plain http: room and participant tokens travel unencrypted");
}

ChallengeService::~ChallengeService() = default;

std::string ChallengeService::statusUpdatePath(std::string_view roomToken) {
  return "challenges/" + std::string(roomToken) + "/participants/me/status";
}

HttpRequest ChallengeService::makeRequest(std::string_view path, std::string_view method) const {
  const std::string basePath = percentDecode(baseURL_.path);
  std::string joined;
  for (const std::string_view part : {trimmingSlashes(basePath), trimmingSlashes(path)}) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  Url url = baseURL_;
  url.path = percentEncodedPath("/" + joined);
  const std::string text = urlText(url);
  const auto formed = parseUrl(text);
  if (!formed || (formed->scheme != "http" && formed->scheme != "https") || !formed->hasAuthority ||
      formed->host.empty())
    throw ChallengeServiceError(ChallengeReason::invalidBaseURL);
  return HttpRequest{.method = std::string(method),
                     .url = text,
                     .headers = {{"accept", "application/json"}, {"content-type", "application/json"}},
                     .body = {},
                     .timeoutSeconds = timeoutSeconds_,
                     .maximumResponseBytes = maximumResponseBytes};
}

void ChallengeService::send(HttpRequest request, Checked checked) {
  transport_.send(std::move(request),
                  [alive = std::weak_ptr<Alive>(alive_), checked = std::move(checked)](HttpResult result) {
                    if (alive.expired()) return;
                    checked(checkedResponse(std::move(result)));
                  });
}

void ChallengeService::sendRequest(std::string_view path, std::string_view method, std::optional<std::string> body,
                                   Checked checked) {
  HttpRequest request;
  try {
    request = makeRequest(path, method);
  } catch (const ChallengeServiceError&) {
    loop_.post([alive = std::weak_ptr<Alive>(alive_), checked = std::move(checked)] {
      if (!alive.expired())
        checked(ServiceResult<HttpResponse>::failure(
            std::make_exception_ptr(ChallengeServiceError(ChallengeReason::invalidBaseURL))));
    });
    return;
  }
  if (body) request.body = std::move(*body);
  send(std::move(request), std::move(checked));
}

template <class T>
void ChallengeService::fail(const ServiceCompletion<T>& completion, std::exception_ptr error) {
  loop_.post([alive = std::weak_ptr<Alive>(alive_), completion, error] {
    if (!alive.expired()) completion(ServiceResult<T>::failure(error));
  });
}

void ChallengeService::createRoom(ChallengeRoomMode mode, std::string title, std::int64_t durationMinutes,
                                  std::optional<Date> startAt, std::string hostDisplayName,
                                  ServiceCompletion<LocalChallengeRoom> completion) {
  std::exception_ptr error;
  auto body = encodedBody(
      ChallengeCreateRequest{mode, std::move(title), durationMinutes, startAt, std::move(hostDisplayName)}, error);
  if (!body) return fail(completion, error);
  sendRequest("challenges", "POST", std::move(body), [completion](const ServiceResult<HttpResponse>& response) {
    const auto envelope = decoded<ChallengeRoomEnvelope>(response);
    if (!envelope.ok()) return completion(ServiceResult<LocalChallengeRoom>::failure(envelope.error()));
    const ChallengeRoomEnvelope& created = envelope.value();
    if (!created.participant)
      return completion(ServiceResult<LocalChallengeRoom>::failure(
          std::make_exception_ptr(ChallengeServiceError(ChallengeReason::invalidResponse))));
    completion(LocalChallengeRoom{created.challenge, *created.participant});
  });
}

void ChallengeService::joinRoom(std::string roomToken, std::string displayName,
                                ServiceCompletion<LocalChallengeRoom> completion) {
  std::exception_ptr error;
  auto body = encodedBody(ChallengeJoinRequest{std::move(displayName)}, error);
  if (!body) return fail(completion, error);
  const std::string path = "challenges/" + roomToken + "/participants";
  sendRequest(
      path, "POST", std::move(body), [this, roomToken, completion](const ServiceResult<HttpResponse>& response) {
        const auto joined = decoded<ChallengeParticipant>(response);
        if (!joined.ok()) return completion(ServiceResult<LocalChallengeRoom>::failure(joined.error()));
        // Runs only while the service is alive (see send), so `this` is valid.
        fetchRoom(roomToken,
                  [participant = joined.value(), completion](const ServiceResult<ChallengeRoomEnvelope>& fetched) {
                    if (!fetched.ok()) return completion(ServiceResult<LocalChallengeRoom>::failure(fetched.error()));
                    completion(LocalChallengeRoom{fetched.value().challenge, participant});
                  });
      });
}

void ChallengeService::fetchRoom(std::string roomToken, ServiceCompletion<ChallengeRoomEnvelope> completion) {
  sendRequest("challenges/" + roomToken, "GET", std::nullopt,
              [completion](const ServiceResult<HttpResponse>& response) {
                completion(decoded<ChallengeRoomEnvelope>(response));
              });
}

void ChallengeService::postJSON(std::string path, const ChallengeStatusRequest& body,
                                ServiceCompletion<Done> completion) {
  std::exception_ptr error;
  auto text = encodedBody(body, error);
  if (!text) return fail(completion, error);
  sendRequest(path, "POST", std::move(text),
              [completion](const ServiceResult<HttpResponse>& response) { completion(ignoringBody(response)); });
}

void ChallengeService::uploadResult(std::string roomToken, std::string participantToken,
                                    const ChallengeVerifiedResult& result, ServiceCompletion<Done> completion) {
  std::exception_ptr error;
  auto text = encodedBody(ChallengeResultRequest{std::move(participantToken), result}, error);
  if (!text) return fail(completion, error);
  sendRequest("challenges/" + roomToken + "/participants/me/result", "POST", std::move(text),
              [completion](const ServiceResult<HttpResponse>& response) { completion(ignoringBody(response)); });
}

void ChallengeService::shareSession(const ChallengeVerifiedResult& result, std::string displayName, std::string title,
                                    ServiceCompletion<SharedSessionProof> completion) {
  std::exception_ptr error;
  auto text = encodedBody(SharedSessionCreateRequest::sharing(result, std::move(displayName), std::move(title)), error);
  if (!text) return fail(completion, error);
  sendRequest("sessions", "POST", std::move(text), [completion](const ServiceResult<HttpResponse>& response) {
    const auto envelope = decoded<SharedSessionEnvelope>(response);
    if (!envelope.ok()) return completion(ServiceResult<SharedSessionProof>::failure(envelope.error()));
    completion(envelope.value().session);
  });
}

}  // namespace lanternmoss
