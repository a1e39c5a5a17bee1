// A long file written in blocks: every byte at its place whatever the pieces, a refused
// write ending the appends at its block, and a writer dropped half-way leaving only the
// blocks it wrote.
#include "platform/files/block_writer.h"
#include "platform/tests/file_size_limit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class BlockWriterTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    folder = fs::absolute("block-writer-work");
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = folder / "records.trs";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override
  {
    if (fd >= 0) ::close(fd);
    fs::remove_all(folder);
  }
  std::vector<std::uint8_t> Content() const
  {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path)));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  /// The byte at `offset` of the stream the tests append: no period that a block or a piece
  /// would hide.
  static std::uint8_t ByteAt(std::int64_t offset) { return static_cast<std::uint8_t>((offset * 7 + offset / 251) & 0xff); }

  fs::path folder;
  fs::path path;
  int fd = -1;
};

TEST_F(BlockWriterTest, TheFileHoldsEveryByteAppendedInPiecesOfAnySize)
{
  constexpr std::size_t kBlock = tvk::BlockWriter::kBlockSize;
  struct Case {
    std::size_t piece;
    std::int64_t total;
  };
  // Pieces smaller than a block, a record of the four-bar's kinematic study, a block, pieces
  // across block ends, and a file long enough for the writer to flush it on the way.
  const Case cases[] = {{1, 3000},
                        {2376, 3 * static_cast<std::int64_t>(kBlock) + 5},
                        {kBlock, 2 * static_cast<std::int64_t>(kBlock)},
                        {kBlock + 7, 4 * static_cast<std::int64_t>(kBlock)},
                        {3 * kBlock - 1, 7 * static_cast<std::int64_t>(kBlock) + 1},
                        {2376, tvk::BlockWriter::kFlushBytes + 3 * static_cast<std::int64_t>(kBlock) + 11},
                        {100, 0}};
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(tvk::BlockWriter::kFlushBytes) + 3 * kBlock + 11);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = ByteAt(static_cast<std::int64_t>(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.piece) + " bytes a piece, " + std::to_string(c.total) + " in all");
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    tvk::BlockWriter writer;
    ASSERT_TRUE(writer.Start(fd));
    for (std::int64_t at = 0; at < c.total;) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(c.piece), c.total - at));
      ASSERT_TRUE(writer.Append(stream.data() + at, size));
      at += static_cast<std::int64_t>(size);
    }
    EXPECT_EQ(writer.Size(), c.total);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(writer.Error(), 0);
    EXPECT_FALSE(writer.Append("x", 1));  // finished: nothing more
    const std::vector<std::uint8_t> content = Content();
    ASSERT_EQ(static_cast<std::int64_t>(content.size()), c.total);
    const auto wrong = std::mismatch(content.begin(), content.end(), stream.begin()).first;
    EXPECT_EQ(wrong - content.begin(), c.total) << "first wrong byte";
  }
}

TEST_F(BlockWriterTest, ARefusedWriteEndsTheAppendsAtItsBlockAndIsReported)
{
  constexpr std::size_t kBlock = tvk::BlockWriter::kBlockSize;
  // The file may not grow past one block and a half: the second block is refused.
  FileSizeLimit limit(kBlock + kBlock / 2);
  tvk::BlockWriter writer;
  ASSERT_TRUE(writer.Start(fd));
  const std::vector<std::uint8_t> record(2376, 0x5a);
  std::int64_t appended = 0;
  while (appended < 10 * static_cast<std::int64_t>(kBlock) && writer.Append(record.data(), record.size())) {
    appended += static_cast<std::int64_t>(record.size());
  }
  // Refused at the end of the second block, never later.
  EXPECT_GT(appended, static_cast<std::int64_t>(kBlock));
  EXPECT_LT(appended, 2 * static_cast<std::int64_t>(kBlock));
  EXPECT_EQ(writer.Error(), EFBIG);
  EXPECT_FALSE(writer.Append(record.data(), record.size()));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(writer.Error(), EFBIG);
}

TEST_F(BlockWriterTest, AWriterDroppedHalfWayLeavesOnlyTheBlocksItWrote)
{
  constexpr std::size_t kBlock = tvk::BlockWriter::kBlockSize;
  std::vector<std::uint8_t> bytes(kBlock + kBlock / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = ByteAt(static_cast<std::int64_t>(i));
  {
    tvk::BlockWriter writer;
    ASSERT_TRUE(writer.Start(fd));
    ASSERT_TRUE(writer.Append(bytes.data(), bytes.size()));
  }
  const std::vector<std::uint8_t> content = Content();
  ASSERT_EQ(content.size(), kBlock);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), bytes.begin()));

  // Started again, the same writer writes the file anew from its start.
  tvk::BlockWriter writer;
  ASSERT_TRUE(writer.Start(fd));
  ASSERT_TRUE(writer.Append(bytes.data(), 10));
  ASSERT_TRUE(writer.Start(fd));
  ASSERT_TRUE(writer.Append(bytes.data() + 5, 3));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(writer.Size(), 3);
  const std::vector<std::uint8_t> again = Content();
  ASSERT_GE(again.size(), 3u);
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + 3, bytes.begin() + 5));
  EXPECT_FALSE(tvk::BlockWriter().Append("x", 1));  // never started
}

}  // namespace
