#pragma once

// The Qt application of a benchmark that draws in process: on Qt's offscreen platform unless the
// environment names another, made at the first call and never destroyed (by the time static
// objects go at exit, Qt's own have gone).

#include <QApplication>

namespace lanternmoss::bench {

// `name` is the program's name, a literal.
inline QApplication& offscreenApplication(const char* name) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* const made = new QApplication(argc, argv);
  return *made;
}

}  // namespace lanternmoss::bench
