#pragma once

// The applications of this desktop as the program can see them: installed (a program in the
// program folders, or a .desktop file in the application folders), running (a process of this
// user), and started on request (detached, with an argument list). The folders are given, so
// tests point them at fixtures.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoss {

// What one application is called on the desktop.
struct DesktopApplicationNames {
  // Program file names looked up in the program folders, in order of preference.
  std::vector<std::string> programs;
  // .desktop file names looked up in the application folders when no program is found.
  std::vector<std::string> desktopFiles;
  // File names of the executables its processes run (the kernel keeps the first 15 bytes of
  // a process's name, which is compared accordingly).
  std::vector<std::string> processNames;
};

// Where the lookups look.
struct DesktopApplicationRoots {
  std::vector<std::filesystem::path> programFolders;
  std::vector<std::filesystem::path> applicationFolders;
  std::filesystem::path processFolder = "/proc";

  // $PATH (default /usr/local/bin:/usr/bin:/bin), the XDG application folders and /proc.
  static DesktopApplicationRoots standard();
};

// An installed application: its program, or the .desktop file whose Exec line starts it.
struct InstalledApplication {
  std::filesystem::path location;
  // The Exec value when `location` is a .desktop file.
  std::optional<std::string> exec;

  bool operator==(const InstalledApplication&) const = default;
};

class DesktopApplications {
 public:
  explicit DesktopApplications(DesktopApplicationRoots roots);

  // The first program found (names in order, each in the folders' order), else the first
  // .desktop file that is an application, not hidden, with an Exec line and whose TryExec
  // program, when named, is there.
  std::optional<InstalledApplication> find(const DesktopApplicationNames& names) const;
  // A process of this user runs one of the executables.
  bool isRunning(const DesktopApplicationNames& names) const;
  // Starts the application with the arguments (a .desktop file's Exec line places them),
  // detached and without waiting; throws ProgramLaunchError when it cannot be started.
  void open(const InstalledApplication& application, const std::vector<std::string>& arguments) const;

  const DesktopApplicationRoots& roots() const { return roots_; }

 private:
  // An executable file: an absolute path as it is, a bare name in the program folders.
  std::optional<std::filesystem::path> program(const std::string& name) const;

  DesktopApplicationRoots roots_;
};

}  // namespace lanternmoss
