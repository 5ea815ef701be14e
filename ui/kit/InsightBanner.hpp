#pragma once

// A tinted banner: a symbol on a soft circle, a title, a detail line and an optional button.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ui/kit/Palette.hpp"

class QLabel;
class QPushButton;

namespace lanternmoss {

class InsightBanner : public QWidget {
  Q_OBJECT

 public:
  InsightBanner(const QString& title, const QString& detail, NamedColor tint, const std::string& systemImage,
                const std::optional<QString>& actionTitle, std::function<void()> action, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* detailLabel() const { return detail_; }
  // None without an action title.
  QPushButton* actionButton() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor tint_;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace lanternmoss
