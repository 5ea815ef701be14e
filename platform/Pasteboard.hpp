#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// A named place that two processes share: one writes its latest item, the other reads it.
// It holds data under one type at a time.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  // The data held for the type; none when the pasteboard is empty, holds another type or
  // cannot be read safely.
  virtual std::optional<std::string> data(std::string_view type) const = 0;

  // Clears the pasteboard and keeps `bytes` under `type` as its only content, in one
  // step, so a reader sees the old content or the new one, never none in between.
  // False when the content could not be kept (the reason is logged); the old content
  // then stays.
  virtual bool replaceContents(std::string_view type, std::string_view bytes) = 0;

  // A token that is the same for two calls only when nothing was written in between, so a
  // reader may skip reading content it has seen; none when this pasteboard cannot tell.
  virtual std::optional<std::string> changeStamp() const { return std::nullopt; }
};

}  // namespace lanternmoss
