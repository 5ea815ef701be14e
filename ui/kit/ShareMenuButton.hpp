#pragma once

// The share control: a "Share" capsule whose menu offers "Copy", which puts the shared text on
// the clipboard, and, when an address is shared, "Open in Browser". The subject titles the
// menu. Nothing is recorded. Only a web address is opened.

#include <QAbstractButton>
#include <optional>

namespace lanternmoss {

class ShareMenuButton : public QAbstractButton {
  Q_OBJECT

 public:
  ShareMenuButton(QString text, QString subject, std::optional<QString> address = std::nullopt,
                  QWidget* parent = nullptr);

  // What is shared now; a shown menu keeps what it offered.
  void setShared(QString text, QString subject, std::optional<QString> address = std::nullopt);
  const QString& sharedText() const { return text_; }
  const std::optional<QString>& address() const { return address_; }
  const QString& subject() const { return subject_; }
  // What "Copy" does, without the menu.
  void copyToClipboard() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showMenu();

  QString text_;
  QString subject_;
  std::optional<QString> address_;
};

}  // namespace lanternmoss
