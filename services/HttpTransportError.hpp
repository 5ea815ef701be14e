#pragma once

#include <stdexcept>

#include "platform/HttpTransport.hpp"

namespace lanternmoss {

// A request that got no usable HTTP answer (no connection, time-out, cut-off or oversized
// body, refused redirect), passed to the caller as the transport reported it. what() is
// the transport's description, which names nothing of the request.
class HttpTransportError : public std::runtime_error {
 public:
  explicit HttpTransportError(HttpError error) : std::runtime_error(error.description), error_(std::move(error)) {}
  const HttpError& error() const { return error_; }
  HttpErrorKind kind() const { return error_.kind; }

 private:
  HttpError error_;
};

}  // namespace lanternmoss
