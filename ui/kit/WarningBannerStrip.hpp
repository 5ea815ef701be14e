#pragma once

// The shell's one-line message: a strip with the text and a close button that clears it.
// Hidden while there is no message; it takes its own room and never covers content. A warning
// shows in orange with a warning triangle; a line that confirms an action done (a rule saved)
// in green with a checkmark.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QToolButton;

namespace lanternmoss {

class SymbolBadge;

class WarningBannerStrip : public QWidget {
  Q_OBJECT

 public:
  // `onClose` clears the message where it lives.
  explicit WarningBannerStrip(std::function<void()> onClose, QWidget* parent = nullptr);

  // `confirms`: the message confirms an action done rather than warns.
  void setMessage(const std::optional<std::string>& message, bool confirms = false);
  bool confirms() const { return confirms_; }
  QLabel* textLabel() const { return text_; }
  QToolButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_ = nullptr;
  QToolButton* close_ = nullptr;
  SymbolBadge* symbol_ = nullptr;
  bool confirms_ = false;
};

}  // namespace lanternmoss
