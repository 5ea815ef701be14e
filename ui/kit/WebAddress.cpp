#include "ui/kit/WebAddress.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <optional>

#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {

bool openWebAddress(const QString& address) {
  const std::optional<Url> url = validatedHTTPURL(address.toStdString());
  if (!url) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url->text), QUrl::StrictMode));
}

}  // namespace lanternmoss
