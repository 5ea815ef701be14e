#pragma once

// Tells when video capture devices come or go: watches the device folder (inotify through
// QFileSystemWatcher) and reports a change only when the set of its video nodes changed, not
// for every other device the folder gains or loses.

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>

namespace lanternmoss {

class VideoDeviceWatch : public QObject {
  Q_OBJECT

 public:
  // `deviceFolder` stands for "/dev" so that tests can point the watch elsewhere.
  VideoDeviceWatch(std::function<void()> onChange, std::filesystem::path deviceFolder = "/dev",
                   QObject* parent = nullptr);

  // The names of the folder's video nodes (video0, video1, ...), sorted.
  QStringList videoNodes() const;

 private:
  void folderChanged();

  std::function<void()> onChange_;
  QString folder_;
  QFileSystemWatcher watcher_;
  QStringList nodes_;
};

}  // namespace lanternmoss
