#pragma once

// A one-line label that cuts its text with an ellipsis to the width it is given; text() stays
// the whole text.

#include <QLabel>

namespace lanternmoss {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lanternmoss
