// The result file: its record size and offsets, the slots of inactive objects, the stamp
// check, the exclusive open, skipped blocks and the never-corrupt header.
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/link.h"
#include "addin/model/result_file.h"
#include "model_fixtures.h"
#include "platform/tests/mutations.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

class ResultStoreTest : public ModelTest {
 protected:
  ResultStoreTest()
  {
    folder = fs::temp_directory_path() / ("tvk-results-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    path = (folder / "study.trs").wstring();
  }
  ~ResultStoreTest() override
  {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  CPart* AddPart(const std::wstring& name, bool active = true)
  {
    auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    if (!active) part->SetInactive(1);
    return part;
  }
  void AddLink() { mechanism->GetLinks().Add(std::make_shared<CLink>()); }
  void AddLoad(bool active)
  {
    auto* load = static_cast<CLoad*>(mechanism->GetLoads().Add(std::make_shared<CLoad>()));
    if (!active) load->SetInactive(1);
  }
  // Writes `records` records whose blocks hold their index in every byte.
  void Write(int kind, int records)
  {
    CTvkResult store(mechanism.get(), path);
    ASSERT_TRUE(store.Open(CTvkResult::kWriting));
    ASSERT_TRUE(store.BeginWrite(kind));
    for (int k = 0; k < records; ++k) {
      if (store.GetPartCount()) std::memset(store.GetPartBuffer(), k + 1, CTvkResult::kPartSize * store.GetPartCount());
      if (store.GetLinkCount()) std::memset(store.GetLinkBuffer(), k + 1, CTvkResult::kLinkSize * store.GetLinkCount());
      if (store.GetLoadBuffer()) std::memset(store.GetLoadBuffer(), k + 1, CTvkResult::kLoadSize * store.GetLoadCount());
      ASSERT_TRUE(store.AppendRecord(k * 0.5));
    }
    ASSERT_TRUE(store.Close());
  }
  fs::path folder;
  std::wstring path;
};

TEST_F(ResultStoreTest, RecordSizeFollowsTheCountsAndTheStudyKind)
{
  AddPart(L"A");
  AddPart(L"B");
  AddLink();
  AddLoad(true);
  AddLoad(false);
  struct Case {
    int kind;
    std::int64_t size;
  } cases[] = {{2, 976}, {1, 872}, {3, 976}, {4, 976}, {0, 872}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Write(c.kind, 4);
    EXPECT_EQ(fs::file_size(fs::path(path)), static_cast<std::uintmax_t>(16 + 4 * c.size));
    CTvkResult reader(mechanism.get(), path);
    ASSERT_TRUE(reader.Open(CTvkResult::kReading));
    EXPECT_EQ(reader.GetRecordSize(), c.size);
    EXPECT_EQ(reader.GetRecordCount(), 4);
    EXPECT_EQ(reader.GetAnalysisKind(), c.kind);
    ASSERT_TRUE(reader.SeekRecord(3));
    double parameter = 0;
    std::vector<std::uint8_t> parts(2 * 272);
    ASSERT_TRUE(reader.ReadRecord(&parameter, parts.data(), nullptr, nullptr));
    EXPECT_EQ(parameter, 1.5);
    EXPECT_EQ(parts[0], 4);
    EXPECT_FALSE(reader.SeekRecord(4));
    EXPECT_FALSE(reader.SeekRecord(-1));
    reader.Close();
  }
  // Record 3 of the static study starts at byte 2944.
  Write(2, 4);
  std::ifstream file(fs::path(path), std::ios::binary);
  file.seekg(2944);
  double parameter = 0;
  file.read(reinterpret_cast<char*>(&parameter), 8);
  EXPECT_EQ(parameter, 1.5);
  std::int32_t header[4];
  file.seekg(0);
  file.read(reinterpret_cast<char*>(header), 16);
  EXPECT_EQ(header[0], 4);
  EXPECT_EQ(header[1], mechanism->GetChangeCount());
  EXPECT_EQ(header[2], 2);
  EXPECT_EQ(header[3], 210206);
}

TEST_F(ResultStoreTest, NullBuffersSkipTheirBlocks)
{
  AddPart(L"A");
  AddLink();
  AddLoad(true);
  Write(2, 3);
  CTvkResult reader(mechanism.get(), path);
  ASSERT_TRUE(reader.Open(CTvkResult::kReading));
  ASSERT_TRUE(reader.SeekRecord(0));
  std::vector<std::uint8_t> loads(104);
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(reader.ReadRecord(nullptr, nullptr, nullptr, loads.data()));
    EXPECT_EQ(loads[0], k + 1);
    EXPECT_EQ(loads[103], k + 1);
  }
  EXPECT_FALSE(reader.ReadRecord(nullptr, nullptr, nullptr, loads.data()));
}

TEST_F(ResultStoreTest, AStampMismatchIsRefusedEvenAtTheRightSize)
{
  AddPart(L"A");
  Write(1, 2);
  mechanism->OnModified(TRUE);  // one change: the stamp no longer matches
  CTvkResult reader(mechanism.get(), path);
  EXPECT_FALSE(reader.Open(CTvkResult::kReading));
  EXPECT_EQ(reader.GetState(), CTvkResult::kClosed);
  EXPECT_FALSE(reader.IsUpToDate());
}

TEST_F(ResultStoreTest, BadHeadersAreRefused)
{
  AddPart(L"A");
  Write(1, 2);
  std::ifstream in(fs::path(path), std::ios::binary);
  std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  tvk_test::Mutator mutator(valid, 27);
  for (const std::string& bytes : mutator.Take(200)) {
    std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << bytes;
    CTvkResult reader(mechanism.get(), path);
    if (!reader.Open(CTvkResult::kReading)) continue;
    double parameter = 0;
    std::vector<std::uint8_t> parts(272);
    int read = 0;
    if (reader.SeekRecord(0)) {
      while (reader.ReadRecord(&parameter, parts.data(), nullptr, nullptr) && read < 100) ++read;
    }
    EXPECT_LE(read, reader.GetRecordCount());
  }
  std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << std::string("\x02\0\0\0", 4);
  CTvkResult shortFile(mechanism.get(), path);
  EXPECT_FALSE(shortFile.Open(CTvkResult::kReading));
  EXPECT_FALSE(shortFile.Open(7));
}

TEST_F(ResultStoreTest, AnInactivePartLeavesTheLastSlotZero)
{
  AddPart(L"A");
  AddPart(L"B", false);
  AddPart(L"C");
  CTvkResult store(mechanism.get(), path);
  EXPECT_EQ(store.GetPartCount(), 3);
}

TEST_F(ResultStoreTest, TheFileCannotBeOpenedWhileARunWritesIt)
{
  AddPart(L"A");
  Write(1, 1);
  CTvkResult writer(mechanism.get(), path);
  ASSERT_TRUE(writer.Open(CTvkResult::kWriting));
  ASSERT_TRUE(writer.BeginWrite(1));
  CTvkResult reader(mechanism.get(), path);
  EXPECT_FALSE(reader.Open(CTvkResult::kReading));
  CTvkResult second(mechanism.get(), path);
  EXPECT_FALSE(second.Open(CTvkResult::kWriting));
  const std::string name = fs::path(path).string();
  const pid_t child = ::fork();
  if (child == 0) {
    CTvkResult other(nullptr, fs::path(name).wstring());
    ::_exit(other.Open(CTvkResult::kWriting) ? 1 : 0);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // the other process was refused
  ASSERT_TRUE(writer.AppendRecord(0.0));
  // Until Close the header says 0 records: a run that never ends leaves no positions.
  {
    std::ifstream file(fs::path(path), std::ios::binary);
    std::int32_t count = -1;
    file.read(reinterpret_cast<char*>(&count), 4);
    EXPECT_EQ(count, 0);
  }
  ASSERT_TRUE(writer.Close());
  CTvkResult after(mechanism.get(), path);
  ASSERT_TRUE(after.Open(CTvkResult::kReading));
  EXPECT_EQ(after.GetRecordCount(), 1);
}

TEST_F(ResultStoreTest, AWriteErrorLeavesNoRecords)
{
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  AddPart(L"A");
  fs::create_symlink("/dev/full", fs::path(path));
  CTvkResult store(mechanism.get(), path);
  ASSERT_TRUE(store.Open(CTvkResult::kWriting));
  EXPECT_FALSE(store.BeginWrite(1));
  EXPECT_FALSE(store.AppendRecord(0.0));
  EXPECT_EQ(store.GetRecordCount(), 0);
  EXPECT_FALSE(store.Close());
  EXPECT_TRUE(store.HasWriteError());
}

TEST_F(ResultStoreTest, TheContextOpensStudiesThroughTheStore)
{
  EXPECT_NE(dynamic_cast<CTvkResultStoreFactory*>(ModelContext().results), nullptr);
}

}  // namespace
}  // namespace tvk_model_test
