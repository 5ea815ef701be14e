// A bare Qt Widgets window of the program's window's size, with nothing of Lanternmoss in it: the
// floor bench_OpenWindow measures the open window against, on the same kind of desktop and the
// same way. What a toolkit's window costs to keep open and to change, and nothing else.
//
//   lm_bare_window still                  the window, doing nothing
//   lm_bare_window label-each-second      a clock's label changed once a second
//   lm_bare_window label-10-a-second      a 56 px label redrawn 10 times a second
//   lm_bare_window gradient-20-a-second   a label and a gradient area redrawn 20 times a second
//
// It writes "painted" to its standard output once the window has been painted the first time.

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The program's main window's default size.
constexpr int kWidth = 1180;
constexpr int kHeight = 760;

class Window final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (painted_) return;
    painted_ = true;
    std::puts("painted");
    std::fflush(stdout);
  }

 private:
  bool painted_ = false;
};

// A band whose gradient moves with its phase, as a breathing glow does.
class GradientArea final : public QWidget {
 public:
  explicit GradientArea(QWidget* parent) : QWidget(parent) { setFixedHeight(96); }
  void step() {
    phase_ = std::fmod(phase_ + 0.05, 1.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    const double level = 0.5 + 0.5 * std::sin(phase_ * 2 * M_PI);
    gradient.setColorAt(0, QColor(255, 149, 0, static_cast<int>(40 + 160 * level)));
    gradient.setColorAt(phase_, QColor(255, 204, 0, 220));
    gradient.setColorAt(1, QColor(52, 199, 89, static_cast<int>(40 + 160 * (1 - level))));
    painter.fillRect(rect(), gradient);
  }

 private:
  double phase_ = 0;
};

QLabel* addLabel(QVBoxLayout& layout, int pixels) {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setPixelSize(pixels);
  label->setFont(font);
  layout.addWidget(label);
  return label;
}

QTimer* every(QObject& owner, int milliseconds, const std::function<void()>& step) {
  auto* timer = new QTimer(&owner);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, step);
  timer->start(milliseconds);
  return timer;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const char* kind = argc > 1 ? argv[1] : "still";
  Window window;
  window.setWindowTitle("Bare window");
  window.resize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(&window);
  int count = 0;
  if (std::strcmp(kind, "still") == 0) {
    addLabel(*layout, 13)->setText("Still");
  } else if (std::strcmp(kind, "label-each-second") == 0) {
    QLabel* label = addLabel(*layout, 13);
    label->setText("0:00:00");
    every(window, 1000, [label, &count] {
      ++count;
      label->setText(QString("%1:%2:%3")
                         .arg(count / 3600)
                         .arg(count / 60 % 60, 2, 10, QChar('0'))
                         .arg(count % 60, 2, 10, QChar('0')));
    });
  } else if (std::strcmp(kind, "label-10-a-second") == 0) {
    QLabel* label = addLabel(*layout, 56);
    every(window, 100, [label, &count] { label->setText(QString::number(++count % 1000)); });
  } else if (std::strcmp(kind, "gradient-20-a-second") == 0) {
    QLabel* label = addLabel(*layout, 56);
    auto* area = new GradientArea(&window);
    layout->addWidget(area);
    every(window, 50, [label, area, &count] {
      label->setText(QString::number(++count % 1000));
      area->step();
    });
  } else {
    std::fprintf(stderr, "lm_bare_window: no such kind: %s\n", kind);
    return 2;
  }
  layout->addStretch();
  window.show();
  return application.exec();
}
