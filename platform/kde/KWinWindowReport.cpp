#include "platform/kde/KWinWindowReport.hpp"

#include <QMetaType>
#include <algorithm>
#include <array>
#include <utility>

#include "model/Utf8.hpp"
#include "platform/AppIdentity.hpp"
#include "platform/qt/VariantFields.hpp"

namespace lanternmoss {
namespace {

std::string text(const VariantFields& fields, const char* key, std::size_t maximumBytes) {
  const std::optional<std::string> value = fields.text(key);
  if (!value) return {};
  return std::string(utf8Prefix(*value, maximumBytes));
}

WindowKind kindNamed(const std::string& name) {
  static constexpr std::array kKinds = std::to_array<std::pair<std::string_view, WindowKind>>({
      {"normal", WindowKind::normal},
      {"dock", WindowKind::dock},
      {"desktop", WindowKind::desktop},
      {"notification", WindowKind::notification},
  });
  for (const auto& [raw, kind] : kKinds)
    if (raw == name) return kind;
  throw KWinReportError("the window kind is not one of normal, dock, desktop and notification");
}

}  // namespace

std::string_view withoutRepeatMark(std::string_view caption) {
  if (caption.size() < 4 || caption.back() != '>') return caption;
  const std::size_t open = caption.rfind(" <");
  if (open == std::string_view::npos) return caption;
  const std::string_view number = caption.substr(open + 2, caption.size() - open - 3);
  if (number.empty() || number.size() > 6 || number.front() == '0') return caption;
  for (const char c : number)
    if (c < '0' || c > '9') return caption;
  if (number == "1") return caption;
  return caption.substr(0, open);
}

namespace {

KWinWindowReport decodeFields(const VariantFields& fields) {
  KWinWindowReport report;
  if (!fields.has("script")) throw KWinReportError("the report does not name its script");
  report.load = text(fields, "script", kMaximumKWinNameBytes);

  const std::string id = text(fields, "id", kMaximumKWinNameBytes);
  KWinWindow window;
  window.resourceClass = text(fields, "resourceClass", kMaximumKWinNameBytes);
  window.resourceName = text(fields, "resourceName", kMaximumKWinNameBytes);
  window.desktopFileName = text(fields, "desktopFileName", kMaximumKWinNameBytes);
  // KWin's mark comes off the whole caption, before the tracker cuts a long one.
  window.caption = std::string(withoutRepeatMark(fields.text("caption").value_or("")));
  if (const std::optional<std::int32_t> pid = fields.signed32("pid")) window.processID = std::max(0, *pid);
  if (const std::optional<std::string> kind = fields.text("kind")) window.kind = kindNamed(*kind);

  if (id.empty()) {
    // A report of no window says nothing else.
    if (window != KWinWindow{}) throw KWinReportError("a report without a window describes one");
    return report;
  }
  window.id = id;
  report.window = std::move(window);
  return report;
}

}  // namespace

KWinWindowReport decodeKWinWindowReport(const QVariantMap& map) {
  try {
    return decodeFields(VariantFields(map));
  } catch (const VariantFieldError& error) {
    throw KWinReportError(error.what());
  }
}

ActiveWindow activeWindowOf(const KWinWindow& window, const DesktopEntries& applications, std::int32_t ownProcessID) {
  ActiveWindow result;
  WindowApplicationHints hints;
  hints.instanceName = window.resourceName;
  hints.className = window.resourceClass;
  if (!window.desktopFileName.empty()) hints.desktopID = window.desktopFileName;
  hints.processID = window.processID;
  if (const auto identity = appIdentity(hints, applications, ownProcessID)) {
    result.bundleID = identity->bundleID;
    result.appName = identity->appName;
  }
  result.processID = window.processID;
  if (!window.caption.empty()) result.title = window.caption;
  result.kind = window.kind;
  return result;
}

}  // namespace lanternmoss
