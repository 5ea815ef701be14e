#include "platform/qt/VideoDeviceWatch.hpp"

#include <QDir>

namespace lanternmoss {

VideoDeviceWatch::VideoDeviceWatch(std::function<void()> onChange, std::filesystem::path deviceFolder, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)), folder_(QString::fromStdString(deviceFolder.string())) {
  nodes_ = videoNodes();
  watcher_.addPath(folder_);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { folderChanged(); });
}

QStringList VideoDeviceWatch::videoNodes() const {
  QStringList names = QDir(folder_).entryList({"video*"}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

void VideoDeviceWatch::folderChanged() {
  QStringList now = videoNodes();
  if (now == nodes_) return;
  nodes_ = std::move(now);
  if (onChange_) onChange_();
}

}  // namespace lanternmoss
