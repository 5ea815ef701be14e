#include "platform/kde/KWinActiveWindowScript.hpp"

#include <QFile>
#include <stdexcept>

#include "model/Json.hpp"

namespace lanternmoss {
namespace {

// A JSON string is a JavaScript string literal: whatever the text holds stays data.
std::string literal(std::string_view text) { return Json(std::string(text)).dump(); }

// The script as kept in KWinActiveWindowScript.js and compiled in. Its line that tells a
// linter which names come from outside is where the program writes their values.
constexpr std::string_view kDefinitionsLine = "  /* global service, path, iface, method, load */\n";

std::string scriptSource() {
  QFile file(QStringLiteral(":/kwin/KWinActiveWindowScript.js"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the KWin script is not compiled in");
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::string kwinActiveWindowScript(std::string_view service, std::string_view load) {
  std::string script = scriptSource();
  const std::size_t at = script.find(kDefinitionsLine);
  if (at == std::string::npos) throw std::runtime_error("the KWin script has no line for the program's values");
  std::string definitions;
  const auto define = [&](std::string_view name, std::string_view value) {
    definitions += "  var " + std::string(name) + " = " + literal(value) + ";\n";
  };
  define("service", service);
  define("path", kKWinReportPath);
  define("iface", kKWinReportInterface);
  define("method", kKWinReportMethod);
  define("load", load);
  return script.replace(at, kDefinitionsLine.size(), definitions);
}

}  // namespace lanternmoss
