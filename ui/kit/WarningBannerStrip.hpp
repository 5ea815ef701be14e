#pragma once

// The shell's one-line message: a strip with the text and a close button that clears it.
// Hidden while there is no message; it takes its own room and never covers content.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QToolButton;

namespace lanternmoss {

class WarningBannerStrip : public QWidget {
  Q_OBJECT

 public:
  // `onClose` clears the message where it lives.
  explicit WarningBannerStrip(std::function<void()> onClose, QWidget* parent = nullptr);

  void setMessage(const std::optional<std::string>& message);
  QLabel* textLabel() const { return text_; }
  QToolButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace lanternmoss
