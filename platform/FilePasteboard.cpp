#include "platform/FilePasteboard.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/AtomicFile.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/PrivateFolder.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

bool isValidName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > 200) return false;
  for (const char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

bool isValidType(std::string_view type) { return !type.empty() && type.find('\n') == std::string_view::npos; }

}  // namespace

std::filesystem::path FilePasteboard::standardFolder() {
  if (const auto runtime = xdgRuntimeDir()) return *runtime / "lanternmoss";
  return xdgCacheHome() / "lanternmoss" / "pasteboard";
}

FilePasteboard::FilePasteboard(std::string name, std::filesystem::path folder, Logger logger)
    : name_(std::move(name)), folder_(std::move(folder)), logger_(std::move(logger)) {
  if (!isValidName(name_)) throw std::invalid_argument("Not a usable pasteboard name: " + name_);
  path_ = folder_ / name_;
}

std::optional<std::string> FilePasteboard::changeStamp() const {
  struct stat status {};
  if (::fstatat(AT_FDCWD, path_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::optional<std::string>("absent") : std::nullopt;
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) +
         ":" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":" +
         std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
}

std::optional<std::string> FilePasteboard::data(std::string_view type) const {
  const auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
    std::string refusal = reason + '\n' + changeStamp().value_or("");
    const std::lock_guard lock(loggedRefusal_->mutex);
    if (refusal == loggedRefusal_->last) return std::nullopt;
    loggedRefusal_->last = std::move(refusal);
    logger_.error("Refused pasteboard " + name_ + ": " + reason);
    return std::nullopt;
  };

  // The folder is this user's; who may look into it is the writer's concern.
  const PrivateFolderCheck folder = checkPrivateFolder(folder_, {.holdOpen = true, .ownerOnly = 0});
  switch (folder.fault) {
    case FolderFault::none:
      break;
    case FolderFault::missing:
      return std::nullopt;  // nothing was ever written
    case FolderFault::cannotInspect:
      return refuse(std::string("cannot inspect its folder: ") + std::strerror(folder.error));
    case FolderFault::otherOwner:
      return refuse("its folder " + folder_.string() + " belongs to another user");
    default:
      return refuse("its folder " + folder_.string() + " cannot be opened as a real folder (" +
                    std::strerror(folder.error) + ")");
  }

  struct stat status {};
  const FileDescriptor file(
      ::openat(folder.folder.get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) return refuse("its file is a symbolic link");
    return refuse(std::string("its file cannot be opened (") + std::strerror(errno) + ")");
  }
  if (::fstat(file.get(), &status) != 0) return refuse(std::string("cannot inspect its file: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return refuse("its file is not a regular file");
  if (status.st_uid != ::geteuid()) return refuse("its file belongs to another user");
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maximumSize)
    return refuse("its file is larger than " + std::to_string(maximumSize) + " bytes");

  // A file that grew after the check is caught by the bounded read.
  BoundedRead read = readAtMost(file.get(), maximumSize);
  if (read.error != 0) return refuse(std::string("its file cannot be read (") + std::strerror(read.error) + ")");
  if (read.tooLarge) return refuse("its file is larger than " + std::to_string(maximumSize) + " bytes");
  const std::string& bytes = read.bytes;

  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string::npos) return refuse("its file holds no type line");
  if (std::string_view(bytes).substr(0, lineEnd) != type) return std::nullopt;
  return bytes.substr(lineEnd + 1);
}

bool FilePasteboard::replaceContents(std::string_view type, std::string_view bytes) {
  const auto fail = [&](const std::string& reason) {
    logger_.error("Could not write pasteboard " + name_ + ": " + reason);
    return false;
  };
  if (!isValidType(type)) return fail("the data type is empty or spans lines");
  if (type.size() + 1 + bytes.size() > maximumSize)
    return fail("the data is larger than " + std::to_string(maximumSize) + " bytes");

  const PrivateFolderCheck folder =
      checkPrivateFolder(folder_, {.create = true, .createParents = true, .makePrivate = true});
  switch (folder.fault) {
    case FolderFault::none:
      break;
    case FolderFault::cannotCreate:
      return fail("cannot create " + folder.where.string() + " (" + std::strerror(folder.error) + ")");
    case FolderFault::symbolicLink:
    case FolderFault::notFolder:
      return fail(folder_.string() + " is not a real folder");
    case FolderFault::otherOwner:
      return fail(folder_.string() + " belongs to another user");
    case FolderFault::cannotMakePrivate:
      return fail("cannot make " + folder_.string() + " private (" + std::strerror(folder.error) + ")");
    default:
      return fail("cannot inspect " + folder_.string() + " (" + std::strerror(folder.error) + ")");
  }

  std::string contents;
  contents.reserve(type.size() + 1 + bytes.size());
  contents.append(type);
  contents += '\n';
  contents.append(bytes);
  try {
    writeFileAtomically(path_, contents, 0600);
  } catch (const AtomicFileError& failure) {
    return fail(failure.what());
  }
  return true;
}

}  // namespace lanternmoss
