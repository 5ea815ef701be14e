#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HttpWire.hpp"

namespace lanternmoss {
namespace {

using State = HttpResponseReader::State;

TEST(HttpRequestBytes, HoldTheCallersHeadersAndWhatHttpNeedsAndNothingElse) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::string expected;
  };
  const auto request = [](std::string method, HttpHeaders headers = {}, std::string body = {}) {
    HttpRequest made;
    made.method = std::move(method);
    made.headers = std::move(headers);
    made.body = std::move(body);
    return made;
  };
  const std::vector<Case> cases = {
      {"a plain GET", request("GET"), "GET /a?b=1 HTTP/1.1\r\nHost: example.org\r\nConnection: close\r\n\r\n"},
      {"a POST with a body and a repeated header",
       request("POST", {{"content-type", "application/json"}, {"X-Tag", "one"}, {"x-tag", "two"}}, "{}"),
       "POST /a?b=1 HTTP/1.1\r\nHost: example.org\r\ncontent-type: application/json\r\nX-Tag: one, two\r\n"
       "Content-Length: 2\r\nConnection: close\r\n\r\n{}"},
      {"an empty POST says its length", request("POST"),
       "POST /a?b=1 HTTP/1.1\r\nHost: example.org\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"an empty DELETE does not", request("DELETE"),
       "DELETE /a?b=1 HTTP/1.1\r\nHost: example.org\r\nConnection: close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(httpRequestBytes(c.request, "/a?b=1", "example.org"), c.expected);
  }
}

struct ReaderCase {
  std::string name;
  std::string bytes;
  bool closeAfter = false;
  bool headRequest = false;
  State state = State::complete;
  int status = 200;
  std::string body;
  HttpErrorKind error = HttpErrorKind::connectionFailed;
};

enum Ending { staysOpen, thenClosed, toAHead };

ReaderCase answered(std::string name, std::string bytes, int status, std::string body, Ending ending = staysOpen) {
  ReaderCase c;
  c.name = std::move(name);
  c.bytes = std::move(bytes);
  c.closeAfter = ending == thenClosed;
  c.headRequest = ending == toAHead;
  c.status = status;
  c.body = std::move(body);
  return c;
}

ReaderCase failed(std::string name, std::string bytes, HttpErrorKind error, Ending ending = staysOpen) {
  ReaderCase c;
  c.name = std::move(name);
  c.bytes = std::move(bytes);
  c.closeAfter = ending == thenClosed;
  c.state = State::failed;
  c.error = error;
  return c;
}

// Each answer is read whole and again one byte at a time, as a slow connection delivers it.
TEST(HttpResponseReader, ReadsAnswersHoweverTheirBytesArrive) {
  using enum HttpErrorKind;
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::vector<ReaderCase> cases = {
      answered("with a length", "HTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhello", 201, "hello"),
      answered("bytes past the length are ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 500", 200,
               "ok"),
      answered("in chunks with an extension and trailers",
               chunked + "5;x=1\r\nhello\r\nA\r\n, chunked!\r\n0\r\nTrailer: t\r\n\r\n", 200, "hello, chunked!"),
      answered("until the connection closes", "HTTP/1.0 200 OK\r\n\r\nto the end", 200, "to the end", thenClosed),
      answered("after an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
               200, "x"),
      answered("bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nab", 200, "ab"),
      answered("without a reason", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", 404, ""),
      answered("no body after 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 204, ""),
      answered("no body for HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", 200, "", toAHead),
      answered("one length said twice", "HTTP/1.1 200 OK\r\nContent-Length: 1, 1\r\n\r\nz", 200, "z"),
      answered("exactly the cap", "HTTP/1.1 200 OK\r\n\r\n" + std::string(100, 'b'), 200, std::string(100, 'b'),
               thenClosed),
      failed("not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", connectionFailed),
      failed("a broken header line", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", connectionFailed),
      failed("a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n1", connectionFailed),
      failed("two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n12", connectionFailed),
      failed("another protocol", "HTTP/1.1 101 Switching Protocols\r\n\r\n", connectionFailed),
      failed("a head without end", "HTTP/1.1 200 OK\r\n" + std::string(70 * 1024, 'h'), connectionFailed),
      failed("closed before answering", "", connectionFailed, thenClosed),
      failed("closed in the head", "HTTP/1.1 200 OK\r\nContent-Le", truncatedBody, thenClosed),
      failed("closed in the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", truncatedBody, thenClosed),
      failed("closed between chunks", chunked + "1\r\na\r\n", truncatedBody, thenClosed),
      failed("a chunk size that is no number", chunked + "zz\r\n", truncatedBody),
      failed("a chunk without its line break", chunked + "1\r\nab\r\n", truncatedBody),
      failed("a length over the cap, before any of the body", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n",
             bodyTooLarge),
      failed("a chunk over the cap, before any of it", chunked + "60\r\n" + std::string(96, 'c') + "\r\n10\r\n",
             bodyTooLarge),
      failed("a chunk size without end", chunked + std::string(40, 'f') + "\r\n", bodyTooLarge),
      failed("an answer to the close over the cap", "HTTP/1.1 200 OK\r\n\r\n" + std::string(101, 'b'), bodyTooLarge),
  };
  for (const ReaderCase& c : cases) {
    for (const bool bytewise : {false, true}) {
      SCOPED_TRACE(c.name + (bytewise ? ", byte by byte" : ", whole"));
      HttpResponseReader reader(c.headRequest, 100);
      if (bytewise) {
        for (const char byte : c.bytes) reader.received(std::string_view(&byte, 1));
      } else {
        reader.received(c.bytes);
      }
      if (c.closeAfter) reader.closed();
      ASSERT_EQ(reader.state(), c.state) << reader.error().description;
      if (c.state == State::failed) {
        EXPECT_EQ(reader.error().kind, c.error) << reader.error().description;
        EXPECT_FALSE(reader.error().description.empty());
        continue;
      }
      EXPECT_EQ(reader.response().status, c.status);
      EXPECT_EQ(reader.response().body, c.body);
    }
  }
}

TEST(HttpResponseReader, KeepsTheHeadersInTheirOrderWithFoldedLinesJoined) {
  HttpResponseReader reader(false, 100);
  ASSERT_EQ(reader.received("HTTP/1.1 200 OK\r\nX-A: 1\r\nx-a:  2 \r\nX-Long: first\r\n  second\r\n"), State::reading);
  EXPECT_FALSE(reader.headComplete());
  ASSERT_EQ(reader.received("Content-Length: 0\r\n\r\n"), State::complete);
  const HttpHeaders expected = {{"X-A", "1"}, {"x-a", "2"}, {"X-Long", "first second"}, {"Content-Length", "0"}};
  EXPECT_EQ(reader.response().headers, expected);
}

// A server that never stops talking is cut off at the cap, however little it sends at a time.
TEST(HttpResponseReader, AnAnswerThatNeverEndsFailsAtTheCap) {
  HttpResponseReader reader(false, 1000);
  reader.received("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
  std::size_t sent = 0;
  while (reader.state() == State::reading && sent < 100'000) {
    reader.received("1\r\nz\r\n");
    ++sent;
  }
  ASSERT_EQ(reader.state(), State::failed);
  EXPECT_EQ(reader.error().kind, HttpErrorKind::bodyTooLarge);
  EXPECT_EQ(sent, 1001u);
}

}  // namespace
}  // namespace lanternmoss
