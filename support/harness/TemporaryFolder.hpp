#pragma once

// Temporary folders and whole-file bytes for tests that work on real files.

#include <filesystem>
#include <string>

namespace lanternmoss::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// Replaces the file's bytes, creating the folders on its way.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace lanternmoss::test
