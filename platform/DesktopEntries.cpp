#include "platform/DesktopEntries.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "model/FormattingUnicode.hpp"
#include "model/Utf8.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

std::string asciiLowercased(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// The value of a key as the desktop entry format escapes it (\s, \n, \t, \r, \\).
std::string unescaped(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        result += ' ';
        break;
      case 'n':
        result += '\n';
        break;
      case 't':
        result += '\t';
        break;
      case 'r':
        result += '\r';
        break;
      default:
        result += value[i];
    }
  }
  return result;
}

// The keys of the [Desktop Entry] group with their unescaped values; a later line of the
// same key wins.
std::map<std::string, std::string> mainGroupValues(std::string_view text) {
  std::map<std::string, std::string> values;
  bool inMainGroup = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    values[trimmingWhitespaceAndNewlines(line.substr(0, equals))] =
        trimmingWhitespaceAndNewlines(unescaped(line.substr(equals + 1)));
  }
  return values;
}

struct ParsedEntry {
  std::string name;
  std::optional<std::string> startupWMClass;
  bool usable = false;
  bool listed = true;
};

// The [Desktop Entry] group of an application that is not hidden.
ParsedEntry parse(std::string_view text) {
  const std::map<std::string, std::string> values = mainGroupValues(text);
  const auto value = [&](const char* key) -> std::optional<std::string> {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
  ParsedEntry entry;
  entry.name = repairUtf8(value("Name").value_or(""));
  if (const auto wmClass = value("StartupWMClass"); wmClass && !wmClass->empty())
    entry.startupWMClass = repairUtf8(*wmClass);
  entry.usable = value("Type") == "Application" && value("Hidden") != "true" && !entry.name.empty();
  entry.listed = value("NoDisplay") != "true";
  return entry;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, bool followLinks = false) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW)));
  if (!fd.valid()) return std::nullopt;
  BoundedRead read = readAtMost(fd.get(), DesktopEntries::maximumFileSize);
  if (read.error != 0 || read.tooLarge) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace

std::optional<std::map<std::string, std::string>> readDesktopEntryGroup(const std::filesystem::path& file) {
  // Sandboxed installations export their entries as links into the application's folder.
  const auto text = readSmallFile(file, true);
  if (!text) return std::nullopt;
  return mainGroupValues(*text);
}

std::vector<std::string> desktopEntryCommand(std::string_view exec, const std::vector<std::string>& arguments) {
  // Split by the Exec key's quoting: a double-quoted argument may hold spaces and escapes
  // \", \`, \$ and \\; outside quotes a space or tab separates.
  std::vector<std::pair<std::string, bool>> words;  // the word, and whether it was quoted
  std::string word;
  bool inWord = false;
  bool quoted = false;
  bool inQuotes = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.emplace_back(std::move(word), quoted);
      word.clear();
      inWord = quoted = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      inQuotes = quoted = true;
      continue;
    }
    word += c;
  }
  if (inQuotes) return {};
  if (inWord) words.emplace_back(std::move(word), quoted);

  std::vector<std::string> command;
  bool placed = false;
  for (auto& [text, wasQuoted] : words) {
    if (text == "%f" || text == "%F" || text == "%u" || text == "%U") {
      // The program comes first; arguments in its place would be run as one.
      if (command.empty()) return {};
      if (!placed) command.insert(command.end(), arguments.begin(), arguments.end());
      placed = true;
      continue;
    }
    // "%%" is a percent sign; the other field codes name the icon, the entry or its file,
    // which nothing here needs.
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%')
        expanded += text[i];
      else if (i + 1 < text.size() && text[++i] == '%')
        expanded += '%';
    }
    if (!expanded.empty() || wasQuoted) command.push_back(std::move(expanded));
  }
  if (command.empty() || command.front().empty()) return {};
  if (!placed) command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

struct DesktopEntries::Index {
  // By lowercased id, and by lowercased StartupWMClass.
  std::map<std::string, DesktopEntry> byID;
  std::map<std::string, std::string> idByWMClass;
  // Lowercased ids of the entries menus leave out.
  std::set<std::string> unlisted;
};

std::vector<std::filesystem::path> DesktopEntries::standardFolders() {
  std::vector<std::filesystem::path> folders;
  for (const std::filesystem::path& data : xdgDataFolders()) folders.push_back(data / "applications");
  return folders;
}

DesktopEntries::DesktopEntries(std::vector<std::filesystem::path> applicationFolders)
    : folders_(std::move(applicationFolders)) {}
DesktopEntries::DesktopEntries(DesktopEntries&&) noexcept = default;
DesktopEntries& DesktopEntries::operator=(DesktopEntries&&) noexcept = default;
DesktopEntries::~DesktopEntries() = default;

const DesktopEntries::Index& DesktopEntries::index() const {
  if (index_) return *index_;
  auto index = std::make_unique<Index>();
  for (const std::filesystem::path& folder : folders_) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it.depth() >= maximumDepth) it.disable_recursion_pending();
      const std::filesystem::path& path = it->path();
      if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
      // The desktop file id: the path below the folder, "/" turned into "-".
      std::string id = path.lexically_relative(folder).replace_extension().generic_string();
      for (char& c : id)
        if (c == '/') c = '-';
      std::string key = asciiLowercased(id);
      if (index->byID.contains(key)) continue;  // an earlier folder's file of the same id wins
      const auto text = readSmallFile(path);
      if (!text) continue;
      ParsedEntry parsed = parse(*text);
      if (!parsed.usable) continue;
      if (!parsed.listed) index->unlisted.insert(key);
      if (parsed.startupWMClass) index->idByWMClass.try_emplace(asciiLowercased(*parsed.startupWMClass), key);
      index->byID.emplace(std::move(key),
                          DesktopEntry{repairUtf8(id), std::move(parsed.name), std::move(parsed.startupWMClass)});
    }
  }
  index_ = std::move(index);
  return *index_;
}

std::optional<DesktopEntry> DesktopEntries::find(const std::optional<std::string>& desktopID,
                                                 std::string_view instanceName, std::string_view className) const {
  const Index& entries = index();
  const auto byID = [&](std::string_view id) -> std::optional<DesktopEntry> {
    if (id.empty()) return std::nullopt;
    const auto it = entries.byID.find(asciiLowercased(id));
    if (it == entries.byID.end()) return std::nullopt;
    return it->second;
  };
  if (desktopID) {
    if (auto entry = byID(*desktopID)) return entry;
  }
  for (const std::string_view name : {className, instanceName}) {
    if (name.empty()) continue;
    const auto it = entries.idByWMClass.find(asciiLowercased(name));
    if (it != entries.idByWMClass.end()) return entries.byID.at(it->second);
  }
  for (const std::string_view name : {className, instanceName})
    if (auto entry = byID(name)) return entry;
  return std::nullopt;
}

std::vector<DesktopEntry> DesktopEntries::listed() const {
  const Index& entries = index();
  std::vector<DesktopEntry> result;
  for (const auto& [key, entry] : entries.byID)
    if (!entries.unlisted.contains(key)) result.push_back(entry);
  std::stable_sort(result.begin(), result.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
    const std::string left = asciiLowercased(a.name);
    const std::string right = asciiLowercased(b.name);
    return left != right ? left < right : a.id < b.id;
  });
  return result;
}

}  // namespace lanternmoss
