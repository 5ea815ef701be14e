#include "app/UpdateChecker.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"

namespace lanternmoss {

UpdateChecker::UpdateChecker(std::optional<UpdateFeed> feed, std::string currentVersion,
                             std::shared_ptr<HttpTransport> transport)
    : feed_(std::move(feed)), currentVersion_(std::move(currentVersion)), transport_(std::move(transport)) {
  if (!transport_) {
    loop_ = std::make_unique<QtMainLoop>();
    transport_ = std::make_shared<QtHttpTransport>(*loop_);
  }
}

UpdateChecker::~UpdateChecker() {
  *alive_ = false;
  transport_.reset();
}

std::optional<UpdateFeed> UpdateChecker::configuredFeed() {
  try {
    return UpdateFeed::configured(BundleInfo::standard(), currentEnvironment());
  } catch (const UpdateFeedError&) {
    return std::nullopt;
  }
}

void UpdateChecker::checkForUpdates() {
  if (!feed_) {
    show(Outcome{std::nullopt, "The update feed is not configured."});
    return;
  }
  HttpRequest request;
  request.url = feed_->url;
  request.timeoutSeconds = 20;
  request.maximumResponseBytes = 512 * 1024;
  transport_->send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_)](HttpResult result) {
    if (alive.expired()) return;
    Outcome outcome;
    if (const auto* response = std::get_if<HttpResponse>(&result); response && response->isSuccess()) {
      try {
        outcome.newer = feed_->newerItem(response->body, currentVersion_);
      } catch (const UpdateFeedError& error) {
        outcome.error = error.what();
      }
    } else {
      outcome.error = "The update feed could not be reached.";
    }
    show(outcome);
  });
}

void UpdateChecker::show(const Outcome& outcome) {
  Q_EMIT checked(outcome);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox box(QApplication::activeWindow());
  box.setObjectName("updateMessage");
  box.setWindowTitle("Check for Updates");
  if (outcome.error) {
    box.setIcon(QMessageBox::Warning);
    box.setText("Lanternmoss could not check for updates.");
    box.setInformativeText(QString::fromStdString(*outcome.error));
    box.addButton(QMessageBox::Ok);
  } else if (outcome.newer) {
    box.setIcon(QMessageBox::Information);
    box.setText(QString::fromStdString("Lanternmoss " + outcome.newer->version + " is available."));
    box.setInformativeText(QString::fromStdString("You have version " + currentVersion_ + "."));
    QPushButton* open = box.addButton("Open Download Page", QMessageBox::AcceptRole);
    box.addButton("Later", QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == open) QDesktopServices::openUrl(QUrl(QString::fromStdString(outcome.newer->page)));
    return;
  } else {
    box.setIcon(QMessageBox::Information);
    box.setText("Lanternmoss is up to date.");
    box.setInformativeText(QString::fromStdString("Version " + currentVersion_ + " is the newest version."));
    box.addButton(QMessageBox::Ok);
  }
  box.exec();
}

}  // namespace lanternmoss
