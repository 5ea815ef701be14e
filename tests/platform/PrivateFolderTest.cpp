// The one check of a folder that keeps what only this user may see or change, under each set of
// rules its users ask for, on real folders.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/PrivateFolder.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

mode_t permissionsOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

void makeFolderOfMode(const fs::path& folder, mode_t mode) {
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

constexpr uid_t kAnotherUser = 65534;

constexpr PrivateFolderRules kLookedAt{};
constexpr PrivateFolderRules kHeld{.holdOpen = true};
constexpr PrivateFolderRules kOthersMayLook{.holdOpen = true, .ownerOnly = S_IWGRP | S_IWOTH};
constexpr PrivateFolderRules kOwnerOnly{.holdOpen = true, .ownerOnly = 0};
constexpr PrivateFolderRules kMade{.create = true};
constexpr PrivateFolderRules kMadeWithParents{.create = true, .createParents = true};
constexpr PrivateFolderRules kMadePrivate{.create = true, .makePrivate = true};
constexpr PrivateFolderRules kAboveToo{.holdOpen = true, .ownerOnly = S_IWGRP | S_IWOTH, .checkFoldersAbove = true};

TEST(PrivateFolder, EachRuleSetAcceptsAndRefusesWhatItShould) {
  struct Case {
    std::string what;
    // Puts what the case needs at `folder` (the one checked) in the case's own folder.
    std::function<void(const fs::path& folder)> make;
    PrivateFolderRules rules;
    FolderFault fault;
    // How many folders above the one checked the fault is.
    int above = 0;
    // The folder's mode afterwards, where the check may change it.
    mode_t modeAfter = 0;
    bool needsRoot = false;
  };
  const auto privateFolder = [](const fs::path& folder) { makeFolderOfMode(folder, 0700); };
  const auto folderOfMode = [](mode_t mode) {
    return [mode](const fs::path& folder) { makeFolderOfMode(folder, mode); };
  };
  const auto nothing = [](const fs::path&) {};
  const auto linkToPrivateFolder = [](const fs::path& folder) {
    makeFolderOfMode(folder.parent_path() / "elsewhere", 0700);
    fs::create_directory_symlink(folder.parent_path() / "elsewhere", folder);
  };
  const auto file = [](const fs::path& folder) { test::writeFileBytes(folder, "not a folder"); };
  const auto othersFolder = [](mode_t mode) {
    return [mode](const fs::path& folder) {
      makeFolderOfMode(folder, mode);
      ASSERT_EQ(::chown(folder.c_str(), kAnotherUser, kAnotherUser), 0);
    };
  };
  const std::vector<Case> cases = {
      {"a private folder, looked at", privateFolder, kLookedAt, FolderFault::none},
      {"a private folder, held", privateFolder, kHeld, FolderFault::none},
      {"nothing there", nothing, kLookedAt, FolderFault::missing},
      {"nothing there, held", nothing, kHeld, FolderFault::missing},
      {"nothing there, made", nothing, kMade, FolderFault::none, 0, 0700},
      {"a symbolic link to a private folder, looked at", linkToPrivateFolder, kLookedAt, FolderFault::symbolicLink},
      {"a symbolic link to a private folder, held", linkToPrivateFolder, kHeld, FolderFault::symbolicLink},
      {"a symbolic link to a private folder, made", linkToPrivateFolder, kMade, FolderFault::symbolicLink},
      {"a file, looked at", file, kLookedAt, FolderFault::notFolder},
      {"a file, held", file, kHeld, FolderFault::notFolder},
      {"others may look in, closed to all others", folderOfMode(0750), kHeld, FolderFault::openToOthers},
      {"others may look in, where they may", folderOfMode(0755), kOthersMayLook, FolderFault::none},
      {"its group may write", folderOfMode(0770), kOthersMayLook, FolderFault::openToOthers},
      {"open to all, mode unchecked", folderOfMode(0777), kOwnerOnly, FolderFault::none},
      {"open to all, made private", folderOfMode(0777), kMadePrivate, FolderFault::none, 0, 0700},
      {"another user's folder", othersFolder(0700), kLookedAt, FolderFault::otherOwner, 0, 0, true},
      {"another user's folder, mode unchecked", othersFolder(0700), kOwnerOnly, FolderFault::otherOwner, 0, 0, true},
      {"another user's folder is not taken over", othersFolder(0777), kMadePrivate, FolderFault::otherOwner, 0, 0777,
       true},
      {"in a folder anyone can write to",
       [](const fs::path& folder) {
         makeFolderOfMode(folder.parent_path(), 0777);
         makeFolderOfMode(folder, 0700);
       },
       kAboveToo, FolderFault::openToOthers, 1},
      {"in a sticky folder anyone can write to",
       [](const fs::path& folder) {
         makeFolderOfMode(folder.parent_path(), 01777);
         makeFolderOfMode(folder, 0700);
       },
       kAboveToo, FolderFault::none},
      {"two folders down from one its group can write to",
       [](const fs::path& folder) {
         makeFolderOfMode(folder.parent_path().parent_path(), 0770);
         makeFolderOfMode(folder.parent_path(), 0700);
         makeFolderOfMode(folder, 0700);
       },
       kAboveToo, FolderFault::openToOthers, 2},
      {"in another user's folder",
       [](const fs::path& folder) {
         makeFolderOfMode(folder.parent_path(), 0755);
         makeFolderOfMode(folder, 0700);
         ASSERT_EQ(::chown(folder.parent_path().c_str(), kAnotherUser, kAnotherUser), 0);
       },
       kAboveToo, FolderFault::otherOwner, 1, 0, true},
  };
  test::TemporaryFolder root;
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    SCOPED_TRACE(c.what);
    const fs::path caseFolder = root.path() / c.what;
    makeFolderOfMode(caseFolder, 0700);
    const fs::path folder = caseFolder / "inner" / "folder";
    makeFolderOfMode(folder.parent_path(), 0700);
    c.make(folder);
    const PrivateFolderCheck check = checkPrivateFolder(folder, c.rules);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(static_cast<bool>(check), c.fault == FolderFault::none);
    fs::path where = folder;
    for (int up = 0; up < c.above; ++up) where = where.parent_path();
    EXPECT_EQ(check.where, where);
    EXPECT_EQ(check.folder.valid(), c.rules.holdOpen && c.fault == FolderFault::none);
    if (c.fault == FolderFault::missing) {
      EXPECT_EQ(check.error, ENOENT);
    }
    if (c.modeAfter != 0) {
      EXPECT_EQ(permissionsOf(folder), c.modeAfter);
    }
  }
}

TEST(PrivateFolder, FoldersAboveAreMadeOnlyWhenAskedAndAFailureNamesTheOneThatCouldNotBe) {
  test::TemporaryFolder root;
  const fs::path folder = root.path() / "a" / "b" / "folder";
  PrivateFolderCheck check = checkPrivateFolder(folder, kMade);
  EXPECT_EQ(check.fault, FolderFault::cannotCreate);
  EXPECT_EQ(check.error, ENOENT);
  EXPECT_EQ(check.where, folder);

  check = checkPrivateFolder(folder, kMadeWithParents);
  EXPECT_TRUE(check);
  EXPECT_EQ(permissionsOf(folder), 0700u);

  // A file where a folder above should be.
  test::writeFileBytes(root.path() / "file", "");
  const fs::path blocked = root.path() / "file" / "below" / "folder";
  check = checkPrivateFolder(blocked, kMadeWithParents);
  EXPECT_EQ(check.fault, FolderFault::cannotCreate);
  EXPECT_EQ(check.where, blocked.parent_path());
}

// A folder reached through a link on the way is judged where it really is too: the folders on
// the path given (the link taken as the folder it leads to) pass, one above the real folder does not.
TEST(PrivateFolder, TheFoldersAboveTheRealFolderCountWhenALinkLeadsThere) {
  test::TemporaryFolder root;
  makeFolderOfMode(root.path() / "open", 0777);
  makeFolderOfMode(root.path() / "open" / "real" / "folder", 0700);
  makeFolderOfMode(root.path() / "open" / "real", 0700);
  makeFolderOfMode(root.path() / "private", 0700);
  fs::create_directory_symlink(root.path() / "open" / "real", root.path() / "private" / "link");
  const PrivateFolderCheck check = checkPrivateFolder(root.path() / "private" / "link" / "folder", kAboveToo);
  EXPECT_EQ(check.fault, FolderFault::openToOthers);
  EXPECT_EQ(check.where, root.path() / "open");
  EXPECT_EQ(check.mode & 07777, 0777u);
}

// A folder inside one held open is found in that very folder, whatever its path leads to now.
TEST(PrivateFolder, AFolderInsideAHeldOneIsLookedUpThere) {
  test::TemporaryFolder root;
  makeFolderOfMode(root.path() / "held", 0700);
  PrivateFolderCheck held = checkPrivateFolder(root.path() / "held", kHeld);
  ASSERT_TRUE(held);
  fs::rename(root.path() / "held", root.path() / "moved");
  const PrivateFolderCheck inside = checkPrivateFolderIn(held.folder.get(), "inside", root.path() / "held" / "inside",
                                                         {.holdOpen = true, .create = true});
  ASSERT_TRUE(inside);
  EXPECT_TRUE(fs::is_directory(root.path() / "moved" / "inside"));
  EXPECT_EQ(permissionsOf(root.path() / "moved" / "inside"), 0700u);
  EXPECT_FALSE(fs::exists(root.path() / "held"));

  fs::create_directory_symlink(root.path(), root.path() / "moved" / "link");
  const PrivateFolderCheck link =
      checkPrivateFolderIn(held.folder.get(), "link", root.path() / "held" / "link", {.holdOpen = true});
  EXPECT_EQ(link.fault, FolderFault::symbolicLink);
  EXPECT_EQ(link.where, root.path() / "held" / "link");
}

}  // namespace
}  // namespace lanternmoss
