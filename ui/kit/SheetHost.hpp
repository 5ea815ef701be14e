#pragma once

// In-window sheets: one at a time, centred over a dimmed backdrop that covers the window's
// content. Escape and Return do what the presenting code says; a sheet that gives no Escape
// action cannot be dismissed with it or by a click on the backdrop. A sheet that accepts the
// focus has the keyboard first, and the keys it leaves come to the host.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace lanternmoss {

class SheetHost : public QWidget {
  Q_OBJECT

 public:
  struct Behaviour {
    // Escape and a click on the backdrop; none keeps the sheet until its own buttons close it.
    std::function<void()> onEscape;
    std::function<void()> onReturn;
  };

  // Covers `parent` and follows its size; hidden while no sheet shows.
  explicit SheetHost(QWidget* parent);

  // Shows `content` (taking ownership), replacing a sheet that shows.
  void present(QWidget* content, Behaviour behaviour);
  // Removes and deletes the sheet that shows, if any.
  void dismiss();
  QWidget* current() const { return content_; }
  // Rounds the backdrop's corners, for a host over a rounded sheet (a sheet over a sheet).
  void setBackdropCornerRadius(double radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void place();

  QPointer<QWidget> content_;
  Behaviour behaviour_;
  double backdropCornerRadius_ = 0;
};

}  // namespace lanternmoss
