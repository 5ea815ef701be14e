// Whatever a server sends, the transport's reading of it must hold together: the same bytes give
// the same answer however the connection splits them, a body never passes the cap, an answer is
// never an interim one, and the end of the connection always settles the reading.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/HttpWire.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

using namespace lanternmoss;
using fuzz::require;

namespace {

constexpr std::size_t kCap = 256;

HttpResponseReader read(std::string_view bytes, std::size_t piece, bool closed) {
  HttpResponseReader reader(false, kCap);
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.received(bytes.substr(at, piece));
  if (closed) reader.closed();
  return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the connection splits the rest.
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const bool closed : {false, true}) {
    const HttpResponseReader whole = read(bytes, bytes.size() + 1, closed);
    const HttpResponseReader split = read(bytes, piece, closed);
    require(whole.state() == split.state());
    if (closed) require(whole.state() != HttpResponseReader::State::reading);
    if (whole.state() == HttpResponseReader::State::failed) {
      require(whole.error() == split.error() && !whole.error().description.empty());
      continue;
    }
    require(whole.response().body.size() <= kCap);
    if (whole.state() == HttpResponseReader::State::complete) {
      require(whole.response() == split.response());
      require(whole.response().status >= 200 && whole.response().status <= 999);
    }
  }
  return 0;
}
