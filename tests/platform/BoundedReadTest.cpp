#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>

#include "platform/FileDescriptor.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

// Bytes that differ along the file, so a piece read twice or left out shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

TEST(BoundedRead, ReadsWholeFilesUpToTheLimitAndOneByteMoreOfLargerOnes) {
  // Sizes about the buffer's first size and its doublings, and about the limit.
  struct Case {
    std::size_t size;
    std::size_t limit;
  };
  const Case cases[] = {{0, 40'000},      {1, 40'000},      {16'383, 40'000}, {16'384, 40'000}, {16'385, 40'000},
                        {32'769, 40'000}, {39'999, 40'000}, {40'000, 40'000}, {40'001, 40'000}, {90'000, 40'000},
                        {0, 0},           {5, 0},           {16'384, 16'384}, {16'385, 16'383}, {300'000, 1 << 20}};
  test::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", limit " + std::to_string(c.limit));
    const std::string content = patterned(c.size);
    const auto path = folder.path() / "file";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());

    const BoundedRead read = readAtMost(fd.get(), c.limit);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.tooLarge, c.size > c.limit);
    EXPECT_EQ(read.bytes, content.substr(0, c.limit + 1));
  }
}

TEST(BoundedRead, CollectsAStreamThatArrivesInSmallPieces) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const FileDescriptor reading(ends[0]);
  const std::string content = patterned(70'001);
  std::thread writer([&] {
    for (std::size_t at = 0; at < content.size(); at += 997) {
      const std::size_t piece = std::min<std::size_t>(997, content.size() - at);
      ASSERT_EQ(::write(ends[1], content.data() + at, piece), static_cast<ssize_t>(piece));
    }
    ::close(ends[1]);
  });
  const BoundedRead read = readAtMost(reading.get(), 100'000);
  writer.join();
  EXPECT_EQ(read.error, 0);
  EXPECT_FALSE(read.tooLarge);
  EXPECT_EQ(read.bytes, content);
}

}  // namespace
}  // namespace lanternmoss
