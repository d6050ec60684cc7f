/*
 * Tests FileRead against the fake machine. A destination that lies wholly below one megabyte is
 * read by DOS straight into place, in calls of up to 65,520 bytes. Anything else goes through the
 * transfer buffer in 16,384-byte calls and ends up at the destination. Before each test, the
 * fixture fills a 200,000-byte file with a position-dependent pattern, takes the transfer buffer
 * from the low pool and opens the file, so every test starts at position 0. The fake records each
 * DOS read call, so a test can check which path a read took.
 */
#include "services/file_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/memory_arena.h"
#include "support/fake_machine.h"

namespace velmora {
namespace {

constexpr uint32_t kFileSize = 200000;

// The i >> 8 term makes bytes 256 apart always differ, so a chunk landing a multiple of 256 away
// from where it belongs still fails the byte check.
uint8_t PatternByte(uint32_t i) { return static_cast<uint8_t>((i * 7u) ^ (i >> 8)); }

class FileReadTest : public ::testing::Test {
 protected:
  // Extended memory reaches past the highest address the reads go to.
  static constexpr MemoryLayout kLayout{0x10000, 0xA0000, 0x100000, 0x400000};

  void SetUp() override {
    std::vector<uint8_t> file(kFileSize);
    for (uint32_t i = 0; i < kFileSize; ++i) file[i] = PatternByte(i);
    machine_.AddFile("VELMORA.EXE", std::move(file));
    MemoryArena arena = ArenaFromLayout(machine_.Memory());
    ASSERT_TRUE(ArenaAllocLow(arena, kTransferBufferSize, files_.transferBuffer));
    files_.transferBufferSize = kTransferBufferSize;
    ASSERT_FALSE(FileOpen(machine_, files_, "velmora.exe").failed);
  }
  void TearDown() override { FileClose(machine_, files_); }
  void ExpectFileBytes(uint32_t address, uint32_t fileOffset, uint32_t count) {
    const uint8_t* p = machine_.Linear(address);
    for (uint32_t i = 0; i < count; ++i) {
      // ASSERT inside a helper only leaves the helper, so the calling test goes on after a
      // mismatch.
      ASSERT_EQ(p[i], PatternByte(fileOffset + i)) << "byte " << i;
    }
  }

  testing::FakeMachine machine_{nullptr, kLayout};
  FileState files_;
};

TEST_F(FileReadTest, LargeReadIntoLowMemoryLandsContiguouslyInDirectChunks) {
  const uint32_t address = 0x20000;
  const FileResult r = FileRead(machine_, files_, machine_.Linear(address), 150000);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.value, 150000u);
  ExpectFileBytes(address, 0, 150000);
  ASSERT_EQ(machine_.reads.size(), 3u);
  EXPECT_EQ(machine_.reads[0].count, 65520);
  // 0x0FFF paragraphs are 65,520 bytes, so each direct chunk starts where the last one ended.
  EXPECT_EQ(machine_.reads[1].segment, machine_.reads[0].segment + 0x0FFF);
  // 150,000 - 2 × 65,520 = 18,960 bytes for the last call.
  EXPECT_EQ(machine_.reads[2].count, 150000 - 2 * 65520);
}

TEST_F(FileReadTest, BufferEndingAtOneMegabyteGoesDirectOneByteLaterBounces) {
  const uint32_t count = 40000;
  const uint32_t direct = 0x100000 - count;
  FileRead(machine_, files_, machine_.Linear(direct), count);
  ASSERT_EQ(machine_.reads.size(), 1u);
  // The single call's segment:offset is the destination itself, so nothing went through the
  // buffer.
  EXPECT_EQ((uint32_t{machine_.reads[0].segment} << 4) + machine_.reads[0].offset, direct);
  ExpectFileBytes(direct, 0, count);

  machine_.reads.clear();
  FileSeek(machine_, files_, 0, 0);
  const uint32_t bounced = direct + 1;
  const FileResult r = FileRead(machine_, files_, machine_.Linear(bounced), count);
  EXPECT_EQ(r.value, count);
  ASSERT_EQ(machine_.reads.size(), 3u);
  for (const auto& call : machine_.reads) {
    EXPECT_EQ((uint32_t{call.segment} << 4) + call.offset, files_.transferBuffer);
  }
  EXPECT_EQ(machine_.reads[0].count, 16384);
  EXPECT_EQ(machine_.reads[1].count, 16384);
  EXPECT_EQ(machine_.reads[2].count, count - 2 * 16384);
  ExpectFileBytes(bounced, 0, count);
}

TEST_F(FileReadTest, ReadPastEndReturnsShorterCountWithoutFailure) {
  // 0x200000 is above one megabyte, so the same short read is also checked on the bounced path.
  for (const uint32_t address : {0x30000u, 0x200000u}) {  // direct and bounced
    FileSeek(machine_, files_, kFileSize - 1000, 0);
    const FileResult r = FileRead(machine_, files_, machine_.Linear(address), 70000);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.value, 1000u);
    ExpectFileBytes(address, kFileSize - 1000, 1000);
  }
}

TEST_F(FileReadTest, TwoReadsInARowContinue) {
  FileSeek(machine_, files_, 1234, 0);
  FileRead(machine_, files_, machine_.Linear(0x40000), 63999);
  // This read lands above one megabyte and must pick up at file offset 1,234 + 63,999.
  FileRead(machine_, files_, machine_.Linear(0x300000), 768);
  ExpectFileBytes(0x40000, 1234, 63999);
  ExpectFileBytes(0x300000, 1234 + 63999, 768);
}

TEST_F(FileReadTest, HostBufferOutsideTheMachineBounces) {
  std::vector<uint8_t> buffer(20000);
  const FileResult r = FileRead(machine_, files_, buffer.data(), 20000);
  EXPECT_EQ(r.value, 20000u);
  // A host pointer has no linear address, so the read bounces: 20,000 bytes take 16,384 + 3,616,
  // two calls.
  EXPECT_EQ(machine_.reads.size(), 2u);
  EXPECT_EQ(buffer[19999], PatternByte(19999));
}

TEST_F(FileReadTest, FailedOpenLeavesNoHandleAndEverythingAfterFails) {
  FileClose(machine_, files_);
  EXPECT_TRUE(FileOpen(machine_, files_, "other.dat").failed);
  EXPECT_EQ(files_.currentHandle, kNoHandle);
  EXPECT_TRUE(FileSeek(machine_, files_, 10, 0).failed);
  std::vector<uint8_t> buffer(100, 0xAA);
  const FileResult r = FileRead(machine_, files_, machine_.Linear(0x50000), 100);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.value, 0u);
  EXPECT_TRUE(FileClose(machine_, files_).failed);
  ASSERT_FALSE(FileOpen(machine_, files_, "VELMORA.EXE").failed);  // names are case-blind
}

}  // namespace
}  // namespace velmora
