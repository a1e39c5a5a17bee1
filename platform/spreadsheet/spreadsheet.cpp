// The libxlsxwriter workbook behind tvk::spreadsheet::Workbook.
#include "platform/spreadsheet/spreadsheet.h"

#include "platform/files/replacing_file.h"
#include "platform/texts/encoding.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace tvk::spreadsheet {

namespace {

// The library prints its failures on the standard error in English ("[ERROR]
// workbook_close(): ..."); the caller words them for the user. While this object lives the
// standard error goes nowhere.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_saved = nowhere >= 0 ? ::fcntl(2, F_DUPFD_CLOEXEC, 3) : -1;
    if (m_saved >= 0 && ::dup2(nowhere, 2) < 0) {
      ::close(m_saved);
      m_saved = -1;
    }
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStandardError() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    const int error = errno;
    ::dup2(m_saved, 2);
    ::close(m_saved);
    errno = error;
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int m_saved = -1;
};

// The library writes each part into a temporary file and does not check those writes: on a
// full disk it packs cut parts and reports success. Each XML part of the package must end
// with its closing tag, the sheets and shared strings with their own.
bool PartsWhole(const std::string& path)
{
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) return false;
  bool whole = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; whole && i < count; ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (part == nullptr) {
      whole = false;
      break;
    }
    std::string tail;
    char buffer[65536];
    zip_int64_t read = 0;
    while ((read = zip_fread(part, buffer, sizeof buffer)) > 0) {
      tail.append(buffer, static_cast<std::size_t>(read));
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    zip_fclose(part);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
    const char* closing = name.starts_with("xl/worksheets/") ? "</worksheet>"
                          : name == "xl/sharedStrings.xml" ? "</sst>"
                                                           : ">";
    whole = read == 0 && tail.ends_with(closing);
  }
  zip_discard(archive);
  return whole;
}

}  // namespace

struct Workbook::Impl {
  explicit Impl(const std::wstring& path) : file(WidePath(path)) {}
  // The library writes the workbook into a temporary beside the file, which replaces the
  // file only once saved whole.
  ReplacingFile file;
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  bool failed = false;
};

Workbook::Workbook(const std::wstring& path) : m_impl(std::make_unique<Impl>(path)) {
  if (!m_impl->file.Create()) return;
  m_impl->book = workbook_new(m_impl->file.TemporaryPath().c_str());
  if (!m_impl->book) return;
  m_impl->bold = workbook_add_format(m_impl->book);
  if (m_impl->bold) {
    format_set_font_name(m_impl->bold, "Arial");
    format_set_font_size(m_impl->bold, 10);
    format_set_bold(m_impl->bold);
  }
}

Workbook::~Workbook() {
  // libxlsxwriter frees a workbook only by writing it: one never saved is written into its
  // temporary, which then goes; the file stays as it was.
  if (m_impl->book) {
    QuietStandardError quiet;
    workbook_close(m_impl->book);
  }
}

bool Workbook::AddSheet(const std::wstring& name) {
  if (!m_impl->book) return false;
  const std::string utf8 = WideToUtf8(name);
  lxw_worksheet* sheet = workbook_add_worksheet(m_impl->book, name.empty() ? nullptr : utf8.c_str());
  if (!sheet) return false;
  m_impl->sheet = sheet;
  return true;
}

bool Workbook::WriteText(int row, int column, const std::wstring& text, bool bold) {
  if (!m_impl->sheet || row < 0 || column < 0) return false;
  const lxw_error result =
      worksheet_write_string(m_impl->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                             WideToUtf8(text).c_str(), bold ? m_impl->bold : nullptr);
  return result == LXW_NO_ERROR;
}

bool Workbook::WriteNumber(int row, int column, double value) {
  if (!m_impl->sheet || row < 0 || column < 0 || !std::isfinite(value)) return false;
  return worksheet_write_number(m_impl->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                nullptr) == LXW_NO_ERROR;
}

std::wstring Workbook::CreationFailure() const {
  if (m_impl->book) return {};
  return m_impl->file.Reason().empty() ? std::wstring(L"classeur non créé") : Utf8ToWide(m_impl->file.Reason());
}

bool Workbook::Save(std::wstring& error) {
  if (!m_impl->book) {
    error = CreationFailure();
    return false;
  }
  if (!m_impl->sheet) AddSheet();
  lxw_error result = LXW_NO_ERROR;
  int fileError = 0;
  {
    QuietStandardError quiet;
    errno = 0;
    result = workbook_close(m_impl->book);
    fileError = errno;
  }
  m_impl->book = nullptr;
  m_impl->sheet = nullptr;
  if (result != LXW_NO_ERROR) {
    // A file the library could not write: the system's reason (a full disk) rather than the
    // library's guess.
    const bool fileStep = result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE ||
                          result == LXW_ERROR_ZIP_FILE_OPERATION || result == LXW_ERROR_ZIP_FILE_ADD ||
                          result == LXW_ERROR_ZIP_CLOSE;
    error = fileStep && fileError != 0
                ? Utf8ToWide(FileErrorReason(fileError))
                : L"le classeur n'a pas pu être écrit (erreur " + std::to_wstring(static_cast<int>(result)) + L")";
    m_impl->file.Discard();
    return false;
  }
  if (!PartsWhole(m_impl->file.TemporaryPath().string())) {
    error = Utf8ToWide(FileErrorReason(fileError != 0 ? fileError : ENOSPC));
    m_impl->file.Discard();
    return false;
  }
  if (!m_impl->file.Commit()) {
    error = Utf8ToWide(m_impl->file.Reason());
    return false;
  }
  return true;
}

}  // namespace tvk::spreadsheet
