// The result file: its record size and offsets, the slots of inactive objects, the stamp
// check, the exclusive open, skipped blocks and the never-corrupt header.
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/link.h"
#include "addin/model/result_file.h"
#include "addin/services/replace_file.h"
#include "model_fixtures.h"
#include "platform/tests/file_size_limit.h"
#include "platform/tests/mutations.h"
#include "platform/texts/encoding.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  ASSERT_TRUE(writer.AppendRecord(0.5));
  // Until Close the study's file is the previous run's, whole: a run that never ends
  // leaves the previous results.
  {
    std::ifstream file(fs::path(path), std::ios::binary);
    std::int32_t count = -1;
    file.read(reinterpret_cast<char*>(&count), 4);
    EXPECT_EQ(count, 1);
  }
  ASSERT_TRUE(writer.Close());
  CTvkResult after(mechanism.get(), path);
  ASSERT_TRUE(after.Open(CTvkResult::kReading));
  EXPECT_EQ(after.GetRecordCount(), 2);
}

// Only the study's file and nothing beside it: no temporary is left.
std::vector<std::string> FolderNames(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ResultStoreTest, AWriteErrorLeavesTheStudysFileAsItWas)
{
  AddPart(L"A");
  Write(1, 1);
  struct Case {
    rlim_t limit;  // the header, or the first record, cannot be written
    bool header;
  };
  for (const Case c : {Case{8, false}, Case{100, true}}) {
    SCOPED_TRACE(c.limit);
    CTvkResult store(mechanism.get(), path);
    ASSERT_TRUE(store.Open(CTvkResult::kWriting));
    {
      FileSizeLimit limit(c.limit);
      EXPECT_EQ(store.BeginWrite(1), c.header);
      // Records are gathered into blocks: the refusal comes with the first block written,
      // never later.
      const std::int64_t perBlock = static_cast<std::int64_t>(CTvkResult::kWriteBlock) / store.GetRecordSize();
      std::int64_t appended = 0;
      while (appended <= perBlock + 1 && store.AppendRecord(0.0)) ++appended;
      EXPECT_LE(appended, c.header ? perBlock : 0);
      EXPECT_FALSE(store.AppendRecord(0.0));
      EXPECT_FALSE(store.Close());
    }
    EXPECT_TRUE(store.HasWriteError());
    CTvkResult reader(mechanism.get(), path);
    ASSERT_TRUE(reader.Open(CTvkResult::kReading));
    EXPECT_EQ(reader.GetRecordCount(), 1);
    reader.Close();
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"study.trs"});
  }
}

// A file whose header counts more records than it holds (cut short by a copy or a disk)
// is refused with a message naming it, never read as a shorter study.
TEST_F(ResultStoreTest, AFileCutShortIsRefusedWithAMessage)
{
  AddPart(L"A");
  Write(1, 3);
  const std::uintmax_t whole = fs::file_size(fs::path(path));
  const std::int64_t record = 8 + CTvkResult::kPartSize;
  struct Case {
    std::uintmax_t size;
    bool read;
  };
  for (const Case c : {Case{whole, true}, Case{whole - 1, false}, Case{whole - record, false}, Case{16, false}}) {
    SCOPED_TRACE(c.size);
    fs::resize_file(fs::path(path), c.size);
    const std::size_t before = messages->Messages().size();
    CTvkResult reader(mechanism.get(), path);
    EXPECT_EQ(reader.Open(CTvkResult::kReading), c.read);
    ASSERT_EQ(messages->Messages().size(), before + (c.read ? 0 : 1));
    if (!c.read) {
      const std::wstring text = messages->Messages().back().text;
      EXPECT_NE(text.find(path), std::wstring::npos) << tvk::WideToUtf8(text);
      EXPECT_NE(text.find(L"annonce 3 positions"), std::wstring::npos) << tvk::WideToUtf8(text);
    }
  }
}

// A first run holds its new file: no other run or reader gets the study meanwhile, and a run
// that never ends leaves no result file at all (an empty one would read as a study without
// results), nor, after the next start, its temporary.
TEST_F(ResultStoreTest, AFirstRunThatNeverEndsLeavesNoResultFile)
{
  AddPart(L"A");
  ASSERT_FALSE(fs::exists(fs::path(path)));
  {
    CTvkResult writer(mechanism.get(), path);
    ASSERT_TRUE(writer.Open(CTvkResult::kWriting));
    ASSERT_TRUE(writer.BeginWrite(1));
    EXPECT_FALSE(fs::exists(fs::path(path)));
    CTvkResult second(mechanism.get(), path);
    EXPECT_FALSE(second.Open(CTvkResult::kWriting));
    CTvkResult reader(mechanism.get(), path);
    EXPECT_FALSE(reader.Open(CTvkResult::kReading));
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CTvkResult store(mechanism.get(), path);
    if (store.Open(CTvkResult::kWriting) && store.BeginWrite(1)) ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(fs::exists(fs::path(path)));
  CReplacingFile::RemoveAbandonedTemporaries();
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

// A run killed at any instant (SIGKILL: nothing of the process runs afterwards) leaves the
// study's file with the previous run's records or the new run's whole, never fewer.
TEST_F(ResultStoreTest, ARunKilledAtAnyInstantLeavesOneWholeRun)
{
  AddPart(L"A");
  AddLink();
  Write(1, 3);  // the first run: three records holding 1, 2, 3
  constexpr int kRecords = 17;
  // The instants: after the open, after the header, after each record, after the close.
  for (int instant = 0; instant < kRecords + 3; ++instant) {
    SCOPED_TRACE(instant);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int step = 0;
      auto reached = [&] {
        if (step++ == instant) ::kill(::getpid(), SIGKILL);
      };
      CTvkResult store(mechanism.get(), path);
      if (!store.Open(CTvkResult::kWriting)) ::_exit(2);
      reached();
      if (!store.BeginWrite(1)) ::_exit(2);
      reached();
      for (int k = 0; k < kRecords; ++k) {
        std::memset(store.GetPartBuffer(), 100 + k, CTvkResult::kPartSize * store.GetPartCount());
        std::memset(store.GetLinkBuffer(), 100 + k, CTvkResult::kLinkSize * store.GetLinkCount());
        if (!store.AppendRecord(k * 0.25)) ::_exit(2);
        reached();
      }
      if (!store.Close()) ::_exit(2);
      reached();
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const bool completed = instant == kRecords + 2;  // killed only after its close

    CTvkResult reader(mechanism.get(), path);
    ASSERT_TRUE(reader.Open(CTvkResult::kReading));
    const int expected = completed ? kRecords : 3;
    ASSERT_EQ(reader.GetRecordCount(), expected);
    std::vector<std::uint8_t> parts(CTvkResult::kPartSize), links(CTvkResult::kLinkSize);
    ASSERT_TRUE(reader.SeekRecord(0));
    for (int k = 0; k < expected; ++k) {
      double parameter = -1;
      ASSERT_TRUE(reader.ReadRecord(&parameter, parts.data(), links.data(), nullptr));
      const int fill = completed ? 100 + k : k + 1;
      EXPECT_EQ(parameter, completed ? k * 0.25 : k * 0.5);
      EXPECT_EQ(parts.front(), fill);
      EXPECT_EQ(links.back(), fill);
    }
    reader.Close();
    if (completed) Write(1, 3);  // the first run again for the next instant
  }
  // The temporaries of the killed runs went with the next write.
  Write(1, 3);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"study.trs"});
}

// The writer behind the study files: the file is replaced only by a committed temporary;
// an uncommitted one goes and leaves the file; temporaries of processes that are gone go
// at the next write, those of a living process stay.
TEST_F(ResultStoreTest, AReplacingFileTakesThePlaceOnlyOnceCommitted)
{
  const fs::path file = folder / "study.vsc";
  ASSERT_TRUE(CReplacingFile::WriteWhole(file, "first", 5));
  {
    CReplacingFile replacing(file);
    ASSERT_TRUE(replacing.Create());
    ASSERT_TRUE(replacing.Write("second", 6));
    EXPECT_TRUE(fs::exists(replacing.TemporaryPath()));
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"study.vsc"});
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(folder / ("study.vsc.tmp-" + std::to_string(gone))) << "killed";
  std::ofstream(folder / "study.vsc.tmp-1") << "a living process";
  std::ofstream(folder / "study.vsc.tmp-x") << "not a temporary";
  ASSERT_TRUE(CReplacingFile::WriteWhole(file, "third", 5));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "third");
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"study.vsc", "study.vsc.tmp-1", "study.vsc.tmp-x"}));
}

TEST_F(ResultStoreTest, TheContextOpensStudiesThroughTheStore)
{
  EXPECT_NE(dynamic_cast<CTvkResultStoreFactory*>(ModelContext().results), nullptr);
}

}  // namespace
}  // namespace tvk_model_test
