// A start of the program as the single-instance tests drive it, many times over and in odd
// conditions: it settles who is the program exactly as lanternmoss-app does (claimInstance, then
// the socket on the lock it holds), without building the rest of the application.
//
//   lm_instance_tool RECORD [option...] [ARGUMENT...]
//     --patience MS            how long a later start tries to hand over (default 60000)
//     --open-files N           the process's descriptor limit, set first
//     --request-deadline MS    the socket's limits (SingleInstance::Limits)
//     --connections N
//     --exhaust-descriptors MS once listening, holds every descriptor left for that long
//
// As the program it appends "program PID" to RECORD, and "opened ARGUMENT..." for every start
// that hands over to it; "exhausted" once it holds every descriptor and "released" once it has
// let them go. Its hook answers "pid" with its process id and "quit" by ending. Exits 0 as the
// program or when it handed over, 1 when the program did not answer (saying so on standard
// error), 64 on a wrong command line.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/InstanceLock.hpp"
#include "app/SingleInstance.hpp"
#include "services/SupportDirectories.hpp"

using namespace lanternmoss;

namespace {

void appendLine(const std::string& record, const std::string& line) {
  std::ofstream(record, std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lm_instance_tool RECORD [option...] [ARGUMENT...]\n";
    return 64;
  }
  const std::string record = argv[1];
  std::chrono::milliseconds patience{60'000};
  std::chrono::milliseconds exhaust{0};
  SingleInstance::Limits limits;
  std::vector<std::string> arguments;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const bool valued = i + 1 < argc;
    if (option == "--patience" && valued) {
      patience = std::chrono::milliseconds(std::atol(argv[++i]));
    } else if (option == "--open-files" && valued) {
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(std::atol(argv[++i]));
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 64;
    } else if (option == "--request-deadline" && valued) {
      limits.requestDeadline = std::chrono::milliseconds(std::atol(argv[++i]));
    } else if (option == "--connections" && valued) {
      limits.maximumConnections = static_cast<std::size_t>(std::atol(argv[++i]));
    } else if (option == "--exhaust-descriptors" && valued) {
      exhaust = std::chrono::milliseconds(std::atol(argv[++i]));
    } else {
      arguments.push_back(option);
    }
  }

  const InstanceClaim claim = claimInstance(applicationSupportDirectory(), arguments, patience);
  if (claim.outcome == InstanceClaim::Outcome::handedOver) return 0;
  if (const auto words = claimEndingWords(claim)) {
    std::cerr << *words << "\n";
    return 1;
  }
  appendLine(record, "program " + std::to_string(::getpid()));
  QCoreApplication application(argc, argv);
  SingleInstance instance(
      [&record](const std::vector<std::string>& received) {
        std::string line = "opened";
        for (const std::string& argument : received) line += " " + argument;
        appendLine(record, line);
      },
      [](const std::vector<std::string>& command) {
        if (command == std::vector<std::string>{"quit"}) {
          QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
          return InstanceReply{true, "quitting"};
        }
        if (command == std::vector<std::string>{"pid"}) return InstanceReply{true, std::to_string(::getpid())};
        return InstanceReply{false, "unknown command"};
      },
      limits);
  if (!instance.listen(claim.lock)) return 2;
  std::vector<int> held;
  if (exhaust.count() > 0) {
    const auto holdTheRest = [&held] {
      for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(descriptor);
    };
    holdTheRest();
    // The line is written through one of them, taken again after.
    ::close(held.back());
    held.pop_back();
    appendLine(record, "exhausted");
    holdTheRest();
    QTimer::singleShot(exhaust, &application, [&held, &record] {
      for (const int descriptor : held) ::close(descriptor);
      held.clear();
      appendLine(record, "released");
    });
  }
  return application.exec();
}
