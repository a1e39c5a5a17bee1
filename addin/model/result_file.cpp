// The result file: writing position after position, reading back, the exclusive open.
#include "addin/model/result_file.h"

#include "addin/model/mechanism.h"
#include "addin/model/collections.h"
#include "shared/tables/tvktable.h"
#include "addin/services/model_context.h"
#include "addin/services/replace_file.h"
#include "platform/files/block_writer.h"
#include "shared/text/textfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

int CountActive(const CTvkCollection& collection)
{
  int count = 0;
  for (int i = 0; i < collection.GetCount(); ++i) {
    const CTvkObject* item = collection.GetAt(i);
    if (item != nullptr && item->IsActive()) ++count;
  }
  return count;
}

void PutInt(std::uint8_t* at, std::int32_t value)
{
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt(const std::uint8_t* at)
{
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Writes every byte at that offset: 0, or the error number of the write that failed. A short
// write goes on with the rest, so that the system says why it stopped (a full disk, a limit).
int WriteAt(int fd, const void* data, std::size_t size, off_t offset)
{
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return 0;
}

}  // namespace

CTvkResult::CTvkResult(CMechanism* mechanism, const std::wstring& path)
    : m_pMechanism(mechanism), m_locale(std::make_unique<CEnglishLocale>()), m_path(path)
{
  if (m_pMechanism != nullptr) {
    m_nParts = m_pMechanism->GetParts().GetCount();
    m_nLinks = m_pMechanism->GetLinks().GetCount();
    m_nLoads = CountActive(m_pMechanism->GetLoads());
  }
  m_partBuffer.resize(static_cast<std::size_t>(kPartSize) * static_cast<std::size_t>(m_nParts));
  m_linkBuffer.resize(static_cast<std::size_t>(kLinkSize) * static_cast<std::size_t>(m_nLinks));
  m_loadBuffer.resize(static_cast<std::size_t>(kLoadSize) * static_cast<std::size_t>(m_nLoads));
}

CTvkResult::~CTvkResult() { CloseFile(); }

void CTvkResult::GetFilePath(std::wstring& path) const
{
  if (!m_path.empty()) {
    path = m_path;
    return;
  }
  std::wstring folder, base;
  if (m_pMechanism == nullptr || !m_pMechanism->GetStudyFolder(folder, base)) {
    path.clear();
    return;
  }
  path = folder.empty() ? base + L".trs" : folder + L"/" + base + L".trs";
}

std::int64_t CTvkResult::GetRecordSize() const
{
  std::int64_t size = 8 + std::int64_t{kPartSize} * m_nParts + std::int64_t{kLinkSize} * m_nLinks;
  if (StoresLoads(m_nStudyKind)) size += std::int64_t{kLoadSize} * m_nLoads;
  return size;
}

void CTvkResult::CloseFile()
{
  m_blocks.reset();  // what a run did not write belongs to no file
  if (m_replacing != nullptr) {
    m_replacing.reset();  // an unfinished run's file goes; the study's file stays as it was
  } else if (m_fd >= 0) {
    ::close(m_fd);
  }
  m_fd = -1;
  if (m_lockFd >= 0) {
    ::close(m_lockFd);  // also releases the lock
    m_lockFd = -1;
  }
}

bool CTvkResult::Open(int mode)
{
  CloseFile();
  m_nState = kClosed;
  m_bWriteError = false;
  m_writeFailure.clear();
  if (mode != kWriting && mode != kReading) return false;
  std::wstring path;
  GetFilePath(path);
  if (path.empty()) return false;
  const fs::path file = stavelo::PathFromWide(path);
  // The study's file is held (an advisory lock) for the whole use: a reader or another run
  // keeps it. A run writes beside it and puts its file in place only once complete, so that
  // a run killed or failed leaves the previous results whole. A first run holds its new file
  // instead, which no reader can have yet: no empty result file is made to be held.
  const int flags = mode == kWriting ? (O_RDWR | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
  const int fd = ::open(file.c_str(), flags);
  const bool firstRun = fd < 0 && errno == ENOENT && mode == kWriting;
  if (fd < 0 && !firstRun) return false;
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_lockFd = fd;
  m_bHoldsNewFile = false;
  if (mode == kWriting) {
    m_replacing = std::make_unique<CReplacingFile>(file);
    if (!m_replacing->Create()) {
      m_writeFailure = m_replacing->Reason();
      CloseFile();
      return false;
    }
    if (firstRun) {
      m_lockFd = ::dup(m_replacing->Descriptor());
      m_bHoldsNewFile = true;
      if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        CloseFile();
        return false;
      }
    }
    m_fd = m_replacing->Descriptor();
    m_nRecordCount = 0;
    m_nState = kWriting;
    return true;
  }
  m_fd = ::dup(fd);
  if (m_fd < 0 || !ReadHeader() || m_pMechanism == nullptr || m_nStamp != m_pMechanism->GetChangeCount() ||
      !HoldsItsRecords(path)) {
    CloseFile();
    m_nState = kClosed;
    return false;
  }
  m_nState = kReading;
  m_nNextRecord = 0;
  return true;
}

bool CTvkResult::HoldsItsRecords(const std::wstring& path)
{
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) return false;
  const std::int64_t held = (static_cast<std::int64_t>(info.st_size) - GetHeaderSize()) / GetRecordSize();
  if (held >= m_nRecordCount) return true;
  wchar_t text[160];
  std::swprintf(text, sizeof text / sizeof text[0], kTruncatedFormat, m_nRecordCount,
                static_cast<int>(std::max<std::int64_t>(held, 0)));
  CurrentModelContext().ShowMessage(L"Le fichier de résultats " + path + text, tvk::ui::MessageIcon::Warning);
  return false;
}

void CTvkResult::FailWrite(int error)
{
  m_bWriteError = true;
  if (m_writeFailure.empty() && error != 0) m_writeFailure = tvk::FileErrorReason(error);
}

bool CTvkResult::WriteAll(const void* data, std::size_t size)
{
  if (m_bWriteError) return false;
  // Only a run writes, into its new file: gathered into blocks, so that a position costs no
  // system call, and written while the run computes.
  if (m_blocks == nullptr || !m_blocks->Append(data, size)) {
    FailWrite(m_blocks != nullptr ? m_blocks->Error() : 0);
    return false;
  }
  return true;
}

bool CTvkResult::ReadAll(void* data, std::size_t size)
{
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = ::read(m_fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool CTvkResult::Skip(std::int64_t size)
{
  if (size == 0) return true;
  const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
  const off_t end = ::lseek(m_fd, 0, SEEK_END);
  if (here < 0 || end < 0 || end - here < size) {
    if (here >= 0) ::lseek(m_fd, here, SEEK_SET);
    return false;
  }
  return ::lseek(m_fd, here + static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool CTvkResult::ReadHeader()
{
  std::uint8_t header[16];
  if (::lseek(m_fd, 0, SEEK_SET) != 0) return false;
  for (int i = 0; i < 4; ++i) {
    if (!ReadAll(header + 4 * i, 4)) return false;
    const std::int32_t value = GetInt(header + 4 * i);
    if (i == 0) m_nRecordCount = value;
    if (i == 1) m_nStamp = value;
    if (i == 2) m_nStudyKind = value;
  }
  if (GetInt(header + 12) != kMagic || m_nRecordCount < 0) {
    m_nRecordCount = 0;
    m_nState = kClosed;
    return false;
  }
  return true;
}

bool CTvkResult::WriteHeader()
{
  std::uint8_t header[16];
  PutInt(header, m_nRecordCount);
  PutInt(header + 4, m_nStamp);
  PutInt(header + 8, m_nStudyKind);
  PutInt(header + 12, kMagic);
  // A new start drops what an earlier one wrote.
  m_blocks.reset();
  if (m_replacing == nullptr || ::ftruncate(m_fd, 0) != 0) {
    FailWrite(errno);
    return false;
  }
  // Written at once as well: a file that takes no bytes refuses the run at its start. The
  // blocks then write the file whole from its start, the header again with them.
  if (const int error = WriteAt(m_fd, header, sizeof header, 0); error != 0) {
    FailWrite(error);
    return false;
  }
  static_assert(kWriteBlock == tvk::BlockWriter::kBlockSize);
  m_blocks = std::make_unique<tvk::BlockWriter>();
  if (!m_blocks->Start(m_fd) || !m_blocks->Append(header, sizeof header)) FailWrite(m_blocks->Error());
  return !m_bWriteError;
}

bool CTvkResult::BeginWrite(const void* analysis)
{
  if (analysis == nullptr) return false;
  return BeginWrite(GetInt(static_cast<const std::uint8_t*>(analysis) + 28));
}

bool CTvkResult::BeginWrite(int studyKind)
{
  if (m_nState != kWriting) return false;
  m_nRecordCount = 0;
  m_nStamp = m_pMechanism != nullptr ? m_pMechanism->GetChangeCount() : 0;
  m_nStudyKind = studyKind;
  return WriteHeader();
}

bool CTvkResult::AppendRecord(double parameter)
{
  if (m_nState != kWriting || m_bWriteError) return false;
  if (!WriteAll(&parameter, sizeof parameter) || !WriteAll(m_partBuffer.data(), m_partBuffer.size()) ||
      !WriteAll(m_linkBuffer.data(), m_linkBuffer.size())) {
    return false;
  }
  if (StoresLoads(m_nStudyKind) && !m_loadBuffer.empty() && !WriteAll(m_loadBuffer.data(), m_loadBuffer.size())) {
    return false;
  }
  ++m_nRecordCount;
  return true;
}

bool CTvkResult::Close()
{
  bool ok = true;
  if (m_nState == kWriting && m_replacing != nullptr) {
    // The whole file, its count written last, reaches the disk before it replaces the
    // study's (the commit's flush: the new file is nobody's until then); after a write
    // error the study's file stays.
    ok = !m_bWriteError && m_blocks != nullptr && m_blocks->Finish();
    if (!ok && !m_bWriteError) FailWrite(m_blocks != nullptr ? m_blocks->Error() : 0);
    m_blocks.reset();
    if (ok) {
      std::uint8_t count[4];
      PutInt(count, m_nRecordCount);
      const int error = WriteAt(m_fd, count, sizeof count, 0);
      ok = error == 0;
      if (!ok) FailWrite(error);
      ok = ok && m_replacing->Commit();
      if (!ok && m_writeFailure.empty()) m_writeFailure = m_replacing->Reason();
    }
    m_fd = -1;
    if (!ok) m_bWriteError = true;
    // The previous results, now replaced, go with their last descriptor: not waited for. (A
    // first run's hold is on its own file, which must be let go at once.)
    if (ok && m_lockFd >= 0 && !m_bHoldsNewFile) {
      tvk::CloseInBackground(m_lockFd);
      m_lockFd = -1;
    }
  }
  CloseFile();
  m_nState = kClosed;
  return ok;
}

bool CTvkResult::SeekRecord(int k)
{
  if (m_nState != kReading || k < 0 || k >= m_nRecordCount) return false;
  const std::int64_t offset = GetHeaderSize() + std::int64_t{k} * GetRecordSize();
  if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) != offset) return false;
  m_nNextRecord = k;
  return true;
}

bool CTvkResult::ReadRecord(double* parameter, void* parts, void* links, void* loads)
{
  // Bytes beyond the header's count belong to no finished run.
  if (m_nState != kReading || m_nNextRecord >= m_nRecordCount) return false;
  double value = 0.0;
  if (!ReadAll(&value, sizeof value)) return false;
  if (parameter != nullptr) *parameter = value;
  const std::int64_t sizes[3] = {std::int64_t{kPartSize} * m_nParts, std::int64_t{kLinkSize} * m_nLinks,
                                 StoresLoads(m_nStudyKind) ? std::int64_t{kLoadSize} * m_nLoads : 0};
  void* buffers[3] = {parts, links, loads};
  for (int i = 0; i < 3; ++i) {
    if (sizes[i] == 0) continue;
    const bool ok = buffers[i] != nullptr ? ReadAll(buffers[i], static_cast<std::size_t>(sizes[i])) : Skip(sizes[i]);
    if (!ok) return false;
  }
  ++m_nNextRecord;
  return true;
}

bool CTvkResult::IsUpToDate() const
{
  return m_nState != kClosed && m_pMechanism != nullptr && m_nStamp == m_pMechanism->GetChangeCount();
}

namespace {

class CResultFile : public IResultFile {
 public:
  CResultFile(std::unique_ptr<CTvkResult> store, CMechanism& mechanism)
      : m_store(std::move(store)), m_mechanism(mechanism)
  {
  }
  ~CResultFile() override { m_store->Close(); }
  bool IsUpToDate() override { return m_store->IsUpToDate(); }
  int GetAnalysisKind() override { return m_store->GetAnalysisKind(); }
  int GetRecordCount() override { return m_store->GetRecordCount(); }
  // Every part seen from the first one (the frame), each from where the assembly has it.
  bool GetFirstPartMotion(std::vector<double>& record) override
  {
    record.clear();
    CColPart& parts = m_mechanism.GetParts();
    if (parts.GetCount() == 0 || parts.GetAt(0) == nullptr) return false;
    const std::vector<const double*> placements(static_cast<std::size_t>(parts.GetCount()), nullptr);
    std::unique_ptr<CTvkTable> table(m_store->GetPartMotionTable(parts.GetAt(0)->GetName(), placements));
    if (table == nullptr || table->GetRecordNumber() < 1 || table->GetRecord(0) == nullptr) return false;
    const double* first = table->GetRecord(0);
    record.assign(first, first + table->GetFieldNumber());
    return true;
  }

 private:
  std::unique_ptr<CTvkResult> m_store;
  CMechanism& m_mechanism;
};

CTvkResultStoreFactory g_resultStoreFactory;
// Every model context opens the studies' result files through this store.
[[maybe_unused]] const bool kResultStoreInstalled = (SetDefaultResultStoreFactory(&g_resultStoreFactory), true);

}  // namespace

namespace {

// The day and time of a file's last change, as a French text gives them.
std::wstring FrenchDateTime(const struct timespec& when)
{
  struct tm local {};
  const time_t seconds = when.tv_sec;
  ::localtime_r(&seconds, &local);
  wchar_t text[40];
  std::swprintf(text, sizeof text / sizeof text[0], L"%02d/%02d/%d à %02d:%02d:%02d", local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

std::wstring CTvkResultStoreFactory::WhyNotTheStudysResults(CMechanism& mechanism, int& fileStamp)
{
  fileStamp = 0;
  std::wstring path;
  CTvkResult(&mechanism).GetFilePath(path);
  struct stat results {};
  if (path.empty() || ::stat(stavelo::PathFromWide(path).c_str(), &results) != 0) return {};
  // The header as it stands, without taking the file: a reader only looks.
  std::uint8_t header[16];
  const int fd = ::open(stavelo::PathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = fd >= 0 && ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  if (fd >= 0) ::close(fd);
  wchar_t why[640];
  auto refuse = [&](const std::wstring& reason) {
    std::swprintf(why, sizeof why / sizeof why[0], kNotOfferedFormat, path.c_str(), reason.c_str());
    return std::wstring(why);
  };
  if (!read || GetInt(header + 12) != CTvkResult::kMagic) return refuse(kUnreadableText);
  fileStamp = GetInt(header + 4);
  if (fileStamp > mechanism.GetChangeCount()) return refuse(kUnsavedMechanismText);
  if (fileStamp < mechanism.GetChangeCount()) return refuse(kChangedMechanismText);
  // The run's conditions are written before it starts, its results put in place once it
  // ends: conditions later than the results belong to a run that never ended.
  std::wstring conditions = path;
  conditions.replace(conditions.size() - 4, 4, L".vsc");
  struct stat run {};
  if (::stat(stavelo::PathFromWide(conditions).c_str(), &run) != 0 ||
      run.st_mtim.tv_sec <= results.st_mtim.tv_sec + kRunAfterResultsSeconds) {
    return {};
  }
  wchar_t later[400];
  std::swprintf(later, sizeof later / sizeof later[0], kLaterRunFormat, FrenchDateTime(run.st_mtim).c_str(),
                std::max(GetInt(header), 0));
  return refuse(later);
}

std::unique_ptr<IResultFile> CTvkResultStoreFactory::OpenForReading(CMechanism& mechanism)
{
  auto store = std::make_unique<CTvkResult>(&mechanism);
  if (!store->Open(CTvkResult::kReading)) return nullptr;
  return std::make_unique<CResultFile>(std::move(store), mechanism);
}

}  // namespace torvik_10102006
