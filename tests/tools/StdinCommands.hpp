#pragma once

// What the fake bus services share with their tests: lines to the test on standard output, and
// the test's commands read line by line from standard input on the event loop.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Hands each complete line to `handle`; the end of the input quits the application.
inline std::unique_ptr<QSocketNotifier> readCommands(std::function<void(const std::string&)> handle) {
  auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(input.get(), &QSocketNotifier::activated,
                   [handle = std::move(handle), pending = std::string()]() mutable {
                     char buffer[256];
                     const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
                     if (count <= 0) {
                       QCoreApplication::quit();
                       return;
                     }
                     pending.append(buffer, static_cast<std::size_t>(count));
                     for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                       const std::string line = pending.substr(0, end);
                       pending.erase(0, end + 1);
                       handle(line);
                     }
                   });
  return input;
}
