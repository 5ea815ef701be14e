#include "app/ApplicationShell.hpp"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "services/SupportDirectories.hpp"

namespace lanternmoss {

void ApplicationShell::openSupportFolder() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(applicationSupportDirectory().string())));
}

}  // namespace lanternmoss
