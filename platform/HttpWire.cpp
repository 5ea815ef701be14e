#include "platform/HttpWire.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace lanternmoss {
namespace {

constexpr const char* kNotHttp = "The server's answer is not HTTP/1.1.";
constexpr const char* kCutOff = "The server stopped before the whole answer arrived.";
// A chunk's size line is a few hex digits and perhaps an extension; nothing needs more.
constexpr std::size_t kMaximumChunkLineBytes = 4096;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmedWhitespace(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isTokenCharacter(char c) {
  static constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || symbols.find(c) != std::string_view::npos;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  c = lowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string tooLargeDescription(std::size_t limit) {
  return "The server's answer is larger than " + std::to_string(limit) + " bytes.";
}

}  // namespace

bool httpMethodSendsEmptyBody(std::string_view method) {
  return method != "GET" && method != "HEAD" && method != "DELETE" && method != "OPTIONS";
}

std::string httpRequestBytes(const HttpRequest& request, std::string_view target, std::string_view host) {
  std::vector<std::pair<std::string_view, std::string>> headers;
  for (const HttpHeader& header : request.headers) {
    const auto same = std::find_if(headers.begin(), headers.end(),
                                   [&](const auto& pair) { return equalIgnoringAsciiCase(pair.first, header.name); });
    if (same == headers.end())
      headers.emplace_back(header.name, header.value);
    else
      same->second += ", " + header.value;
  }
  std::string bytes;
  bytes.reserve(256 + request.body.size());
  bytes.append(request.method).append(" ").append(target).append(" HTTP/1.1\r\n");
  bytes.append("Host: ").append(host).append("\r\n");
  for (const auto& [name, value] : headers) bytes.append(name).append(": ").append(value).append("\r\n");
  if (!request.body.empty() || httpMethodSendsEmptyBody(request.method))
    bytes.append("Content-Length: ").append(std::to_string(request.body.size())).append("\r\n");
  bytes.append("Connection: close\r\n\r\n");
  bytes.append(request.body);
  return bytes;
}

HttpResponseReader::HttpResponseReader(bool headRequest, std::size_t maximumBodyBytes)
    : headRequest_(headRequest), maximumBodyBytes_(maximumBodyBytes) {}

HttpResponseReader::State HttpResponseReader::fail(HttpErrorKind kind, std::string description) {
  state_ = State::failed;
  phase_ = Phase::done;
  error_ = {kind, std::move(description)};
  buffer_.clear();
  offset_ = 0;
  return state_;
}

HttpResponseReader::State HttpResponseReader::complete() {
  state_ = State::complete;
  phase_ = Phase::done;
  buffer_.clear();
  offset_ = 0;
  return state_;
}

std::optional<std::string_view> HttpResponseReader::nextLine() {
  // A line that trickles in a byte at a time is searched once, not again from its start.
  const std::size_t end = buffer_.find('\n', std::max(offset_, searched_));
  if (end == std::string::npos) {
    searched_ = buffer_.size();
    return std::nullopt;
  }
  std::string_view line(buffer_.data() + offset_, end - offset_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  headBytes_ += end + 1 - offset_;
  offset_ = end + 1;
  return line;
}

bool HttpResponseReader::readHead() {
  while (state_ == State::reading) {
    const std::optional<std::string_view> line = nextLine();
    if (headBytes_ + (line ? 0 : buffer_.size() - offset_) > kMaximumHeadBytes) {
      fail(HttpErrorKind::connectionFailed,
           "The server's answer has a head longer than " + std::to_string(kMaximumHeadBytes) + " bytes.");
      return false;
    }
    if (!line) return false;
    if (!statusRead_) {
      // "HTTP/1.x 200 Reason": the reason is optional and means nothing.
      const std::string_view text = *line;
      if (text.size() < 12 || text.substr(0, 7) != "HTTP/1." || !isDigit(text[7]) || text[8] != ' ' ||
          !isDigit(text[9]) || !isDigit(text[10]) || !isDigit(text[11]) || (text.size() > 12 && text[12] != ' ')) {
        fail(HttpErrorKind::connectionFailed, kNotHttp);
        return false;
      }
      response_.status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
      if (response_.status < 100) {
        fail(HttpErrorKind::connectionFailed, kNotHttp);
        return false;
      }
      if (response_.status == 101) {
        fail(HttpErrorKind::connectionFailed, "The server switched to another protocol.");
        return false;
      }
      statusRead_ = true;
      continue;
    }
    if (line->empty()) {
      // An interim answer (100 Continue, 103 Early Hints) comes before the real one.
      if (response_.status < 200) {
        response_ = {};
        statusRead_ = false;
        continue;
      }
      return true;
    }
    if (line->front() == ' ' || line->front() == '\t') {
      // An old folded line continues the header before it.
      if (response_.headers.empty()) {
        fail(HttpErrorKind::connectionFailed, kNotHttp);
        return false;
      }
      response_.headers.back().value.append(" ").append(trimmedWhitespace(*line));
      continue;
    }
    const std::size_t colon = line->find(':');
    const std::string_view name = line->substr(0, colon);
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter)) {
      fail(HttpErrorKind::connectionFailed, kNotHttp);
      return false;
    }
    response_.headers.push_back({std::string(name), std::string(trimmedWhitespace(line->substr(colon + 1)))});
  }
  return false;
}

bool HttpResponseReader::startBody() {
  if (headRequest_ || response_.status == 204 || response_.status == 304) {
    complete();
    return false;
  }
  std::optional<std::string> encoding;
  std::optional<std::uint64_t> length;
  for (const HttpHeader& header : response_.headers) {
    if (equalIgnoringAsciiCase(header.name, "Transfer-Encoding")) {
      encoding = encoding ? *encoding + "," + header.value : header.value;
    } else if (equalIgnoringAsciiCase(header.name, "Content-Length")) {
      // "Content-Length: 12, 12" (or the line twice) is one length; two lengths are none.
      std::string_view rest = header.value;
      while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = trimmedWhitespace(rest.substr(0, comma));
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || (length && *length != value)) {
          fail(HttpErrorKind::connectionFailed, "The server's answer gives no valid length.");
          return false;
        }
        length = value;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
  }
  if (encoding) {
    // The last coding tells the framing; anything but chunks runs to the end of the connection.
    const std::string_view codings = *encoding;
    const std::size_t comma = codings.rfind(',');
    const std::string_view last =
        trimmedWhitespace(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
    phase_ = equalIgnoringAsciiCase(last, "chunked") ? Phase::chunkSize : Phase::untilClose;
    headBytes_ = 0;
    return true;
  }
  if (length) {
    if (*length > maximumBodyBytes_) {
      fail(HttpErrorKind::bodyTooLarge, tooLargeDescription(maximumBodyBytes_));
      return false;
    }
    if (*length == 0) {
      complete();
      return false;
    }
    response_.body.reserve(static_cast<std::size_t>(*length));
    remaining_ = *length;
    phase_ = Phase::lengthBody;
    return true;
  }
  phase_ = Phase::untilClose;
  return true;
}

bool HttpResponseReader::takeBody(std::string_view bytes) {
  if (response_.body.size() + bytes.size() > maximumBodyBytes_) {
    fail(HttpErrorKind::bodyTooLarge, tooLargeDescription(maximumBodyBytes_));
    return false;
  }
  response_.body.append(bytes);
  return true;
}

HttpResponseReader::State HttpResponseReader::received(std::string_view bytes) {
  if (state_ != State::reading) return state_;
  buffer_.append(bytes);
  while (state_ == State::reading) {
    const std::string_view available(buffer_.data() + offset_, buffer_.size() - offset_);
    if (phase_ == Phase::head) {
      if (!readHead() || !startBody()) break;
      continue;
    }
    if (phase_ == Phase::lengthBody || phase_ == Phase::chunkData) {
      if (available.empty()) break;
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, available.size()));
      if (!takeBody(available.substr(0, count))) break;
      offset_ += count;
      remaining_ -= count;
      if (remaining_ == 0) {
        if (phase_ == Phase::lengthBody) {
          complete();
          break;
        }
        phase_ = Phase::chunkDataEnd;
      }
      continue;
    }
    if (phase_ == Phase::untilClose) {
      if (takeBody(available)) offset_ = buffer_.size();
      break;
    }
    // The chunk framing's lines: a size, the line break after a chunk, the trailers.
    const std::optional<std::string_view> next = nextLine();
    if (!next) {
      // A line too long to be what it should be fails as early as it shows, and as it would
      // whole (its carriage return aside).
      if (phase_ == Phase::trailers ? headBytes_ + available.size() > kMaximumHeadBytes
                                    : available.size() > kMaximumChunkLineBytes + 1)
        fail(HttpErrorKind::truncatedBody, kCutOff);
      break;
    }
    const std::string_view line = *next;
    if (phase_ == Phase::chunkDataEnd) {
      if (!line.empty()) fail(HttpErrorKind::truncatedBody, kCutOff);
      phase_ = Phase::chunkSize;
    } else if (phase_ == Phase::chunkSize) {
      std::uint64_t size = 0;
      std::size_t digits = 0;
      for (; digits < line.size() && hexValue(line[digits]) >= 0; ++digits) {
        size = size * 16 + static_cast<std::uint64_t>(hexValue(line[digits]));
        // Past the cap (and far from overflowing) it matters no more how large it is.
        if (size > maximumBodyBytes_) break;
      }
      const std::string_view rest = trimmedWhitespace(line.substr(std::min(digits, line.size())));
      if (digits == 0 || line.size() > kMaximumChunkLineBytes ||
          (!rest.empty() && rest.front() != ';' && size <= maximumBodyBytes_)) {
        fail(HttpErrorKind::truncatedBody, kCutOff);
      } else if (size > maximumBodyBytes_ - response_.body.size()) {
        fail(HttpErrorKind::bodyTooLarge, tooLargeDescription(maximumBodyBytes_));
      } else if (size == 0) {
        phase_ = Phase::trailers;
        headBytes_ = 0;
      } else {
        remaining_ = size;
        phase_ = Phase::chunkData;
      }
    } else if (phase_ == Phase::trailers) {
      if (line.empty()) {
        complete();
      } else if (headBytes_ > kMaximumHeadBytes) {
        fail(HttpErrorKind::truncatedBody, kCutOff);
      }
    }
  }
  if (state_ == State::reading && offset_ > 0) {
    buffer_.erase(0, offset_);
    searched_ = searched_ > offset_ ? searched_ - offset_ : 0;
    offset_ = 0;
  }
  return state_;
}

HttpResponseReader::State HttpResponseReader::closed() {
  if (state_ != State::reading) return state_;
  if (phase_ == Phase::untilClose) return complete();
  if (!statusRead_ && phase_ == Phase::head)
    return fail(HttpErrorKind::connectionFailed, "The connection to the server failed.");
  return fail(HttpErrorKind::truncatedBody, kCutOff);
}

}  // namespace lanternmoss
