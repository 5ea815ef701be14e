#pragma once

// The share control: a "Share" button whose menu offers "Copy", which puts the shared text on
// the clipboard, and, when an address is shared, "Open in Browser". The subject titles the
// menu. Nothing is recorded. Only a web address is opened. It takes the look of the place it
// stands in: a light capsule (a record card), a capsule tinted with the primary colour (a
// session's detail), or the kit's bordered button beside other bordered buttons.

#include <optional>

#include "ui/kit/BorderedButton.hpp"

namespace lanternmoss {

class ShareMenuButton : public BorderedButton {
  Q_OBJECT

 public:
  enum class ShareLook {
    // White at 0.74 (dark: 0.08), outlined black at 0.08 (dark: white at 0.1).
    capsule,
    // The primary colour at 0.08, outlined by the primary colour at 0.12.
    primaryCapsule,
    // The bordered button, with the share symbol.
    bordered,
  };

  ShareMenuButton(QString text, QString subject, std::optional<QString> address = std::nullopt,
                  QWidget* parent = nullptr);

  void setShareLook(ShareLook look);
  ShareLook shareLook() const { return shareLook_; }
  // A capsule's fill and outline as drawn (before a press darkens the fill).
  QColor capsuleFill() const;
  QColor capsuleOutline() const;

  // What is shared now; a shown menu keeps what it offered.
  void setShared(QString text, QString subject, std::optional<QString> address = std::nullopt);
  const QString& sharedText() const { return text_; }
  const std::optional<QString>& address() const { return address_; }
  const QString& subject() const { return subject_; }
  // What "Copy" does, without the menu.
  void copyToClipboard() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showMenu();

  ShareLook shareLook_ = ShareLook::capsule;
  QString text_;
  QString subject_;
  std::optional<QString> address_;
};

}  // namespace lanternmoss
