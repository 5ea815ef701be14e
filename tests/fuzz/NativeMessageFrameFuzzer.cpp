// Whatever stream the browser side writes, the native host reads it frame by frame in
// pieces of any size, answers every message with one well-formed frame, and a message it
// signs verifies on the application's side as the same event.

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Watchers/bridge/SafariBridge.hpp"
#include "safari-extension/NativeMessagingHost.hpp"
#include "tests/fuzz/FuzzSupport.hpp"
#include "tests/support/PiecewiseSource.hpp"

namespace {

using namespace lanternmoss;
using fuzz::require;

const std::string kSecret = "bGFudGVybm1vc3MtYnJpZGdlLXRlc3Qta2V5";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FixedClock clock;
  static const Logger quiet(kLogSubsystem, "BrowserBridgeExtension", ::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (size == 0) return 0;
  // The first byte sets how many bytes each read gives, as a pipe may split its data.
  const std::size_t readSize = 1 + data[0] % 16;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  test::PiecewiseSource source{input, readSize};
  std::string output;
  std::size_t answered = 0;
  NativeMessagingHost host(
      std::ref(source),
      [&](std::string_view bytes) {
        output.append(bytes);
        return true;
      },
      [&](const Json& message) {
        ++answered;
        const auto event = SafariBridge::parseNativeMessage(message, clock);
        if (!event) return Json{{"accepted", false}};
        const auto userInfo = SafariBridge::signedUserInfo(*event, kSecret);
        if (!userInfo) return Json{{"accepted", false}};
        require(SafariBridge::verifiedEventFromUserInfo(&*userInfo, kSecret, clock) == event);
        return Json{{"accepted", true}, {"sequence", event->sequence}};
      },
      quiet);
  const int status = host.run();
  require(status == 0 || status == 1);

  // One reply frame per message handled, plus one for a message that was too long.
  test::PiecewiseSource replies{output};
  std::size_t frames = 0;
  for (;;) {
    const auto read = NativeMessagingHost::readMessage(std::ref(replies));
    if (read.status == NativeMessagingHost::ReadStatus::endOfInput) break;
    require(read.status == NativeMessagingHost::ReadStatus::message);
    const Json reply = parseJson(read.payload);
    require(reply.is_object() && reply.at("accepted").is_boolean());
    ++frames;
  }
  require(replies.offset == output.size());
  require(frames == answered + (status == 1 ? 1 : 0));
  return 0;
}
