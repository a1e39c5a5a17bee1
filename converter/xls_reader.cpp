// Legacy ".xls" workbooks read with FreeXL, which opens the file for reading only, and whose
// number cells then come from the workbook stream's records (ReadXlsNumberCells): FreeXL
// reports no formula cells. FreeXL overruns its buffers on some damaged files, so the reading
// runs in a helper process (parlux-xls-reader, beside the program) and the sheet comes back
// through its output.
#include "converter/sheet.h"

#include <freexl.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <system_error>

namespace parlux {

namespace {

// Name of the helper program, in the folder of the running program.
constexpr const char* kHelperName = "parlux-xls-reader";
// A workbook that takes longer than this to read is taken as damaged.
constexpr int kHelperTimeoutMs = 30000;
// The helper's output is refused beyond this size (a full legacy sheet stays well below).
constexpr qint64 kMaxHelperOutput = 512LL * 1024 * 1024;

// Closes the FreeXL handle whatever way the reading ends.
class XlsHandle {
 public:
  explicit XlsHandle(const std::string& path) {
    if (freexl_open(path.c_str(), &handle_) != FREEXL_OK) Close();
  }
  ~XlsHandle() { Close(); }
  XlsHandle(const XlsHandle&) = delete;
  XlsHandle& operator=(const XlsHandle&) = delete;
  const void* get() const { return handle_; }

 private:
  void Close() {
    if (handle_ != nullptr) freexl_close(handle_);
    handle_ = nullptr;
  }
  const void* handle_ = nullptr;
};

SheetCell CellOf(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT: return SheetCell::Number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      // An infinite or undefined value is no number to plot: that cell, not the workbook.
      if (!std::isfinite(value.value.double_value)) return SheetCell::Text("#NOMBRE!");
      return SheetCell::Number(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return SheetCell::Text(value.value.text_value != nullptr ? value.value.text_value : "");
    default: return SheetCell();
  }
}

// The helper's output: "parlux-xls 2", the status, the cap passed, the sheet names, then one record per
// cell that is not empty; texts are written as their length, a blank and their bytes.
constexpr const char* kOutputTag = "parlux-xls 2";

void PutText(std::ostream& out, const std::string& text) { out << text.size() << ' ' << text << '\n'; }

bool GetText(std::istream& in, std::string& text) {
  std::size_t size = 0;
  if (!(in >> size) || in.get() != ' ' || size > kMaxHelperOutput) return false;
  text.resize(size);
  return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(size))) && in.get() == '\n';
}

std::filesystem::path HelperPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(kHelperName) : self.parent_path() / kHelperName;
}

}  // namespace

SheetReading ReadXlsInProcess(const std::string& path, const std::string& sheetName) {
  SheetReading reading;
  XlsHandle xls(path);
  if (xls.get() == nullptr) return reading;
  unsigned int protection = 0;
  if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) != FREEXL_OK ||
      protection == FREEXL_BIFF_OBFUSCATED)
    return reading;
  unsigned int count = 0;
  if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    return reading;
  for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
      return SheetReading();
    reading.sheetNames.emplace_back(name != nullptr ? name : "");
  }
  const int index = FindSheet(reading.sheetNames, sheetName);
  if (index < 0) {
    reading.status = ReadStatus::NoSuchSheet;
    return reading;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
      freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
    return SheetReading();
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(xls.get(), r, c, &value) != FREEXL_OK) return SheetReading();
      if (!reading.sheet.Set(static_cast<int>(r), c, CellOf(value)))
        return reading.sheet.Limit() != SheetLimit::None ? TooLargeReading(reading.sheet.Limit()) : SheetReading();
    }
  }
  // Numbers, dates and the results of formulas as the other workbook formats give them.
  SheetData numbers;
  if (ReadXlsNumberCells(path, reading.sheetNames[static_cast<std::size_t>(index)], numbers)) {
    numbers.ForEach(
        [&reading](int row, int column, const SheetCell& cell) { reading.sheet.Set(row, column, cell); });
    if (reading.sheet.Limit() != SheetLimit::None) return TooLargeReading(reading.sheet.Limit());
  }
  reading.status = ReadStatus::Ok;
  return reading;
}

std::string SerializeReading(const SheetReading& reading) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << kOutputTag << '\n' << static_cast<int>(reading.status) << '\n' << static_cast<int>(reading.limit) << '\n'
      << reading.sheetNames.size() << '\n';
  for (const std::string& name : reading.sheetNames) PutText(out, name);
  reading.sheet.ForEach([&out](int row, int column, const SheetCell& cell) {
    out << row << ' ' << column << ' ';
    if (cell.IsNumber())
      out << "N " << cell.number << '\n';
    else {
      out << "T ";
      PutText(out, cell.text);
    }
  });
  return out.str();
}

bool ParseReading(const std::string& text, SheetReading& reading) {
  reading = SheetReading();
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string tag;
  int status = 0;
  int limit = 0;
  std::size_t names = 0;
  if (!std::getline(in, tag) || tag != kOutputTag || !(in >> status >> limit >> names) || in.get() != '\n' ||
      status < 0 || status > static_cast<int>(ReadStatus::TooLarge) ||
      status == static_cast<int>(ReadStatus::NoReader) || limit < 0 ||
      limit > static_cast<int>(SheetLimit::UnpackedBytes) || names > 0xFFFF)
    return false;
  for (std::size_t i = 0; i < names; ++i) {
    std::string name;
    if (!GetText(in, name)) return false;
    reading.sheetNames.push_back(name);
  }
  int row = 0, column = 0;
  std::string kind;
  // The same text in many cells (a shared string of the workbook) is held once. Only a text
  // held apart is remembered, by a view of its shared bytes: a short one is kept in the cell
  // itself, which goes at the end of each turn, and costs nothing to copy anyway.
  std::unordered_map<std::string_view, SharedText> texts;
  while (in >> row >> column >> kind) {
    SheetCell cell;
    if (kind == "N") {
      std::string number;
      if (!(in >> number) || !ParseNumber(number, false, cell.number)) return false;
      cell.kind = SheetCell::Kind::Number;
    } else if (std::string text; kind != "T" || in.get() != ' ' || !GetText(in, text)) {
      return false;
    } else if (const auto held = texts.find(text); held != texts.end()) {
      cell = SheetCell::Text(held->second);
    } else {
      cell = SheetCell::Text(std::move(text));
      if (cell.text.IsShared()) texts.emplace(cell.text.view(), cell.text);
    }
    if (!reading.sheet.Set(row, column, cell)) return false;
  }
  if (!in.eof()) return false;
  reading.status = static_cast<ReadStatus>(status);
  reading.limit = static_cast<SheetLimit>(limit);
  return true;
}

int HelperExitStatus(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok: return 0;
    case ReadStatus::NoSuchSheet: return 3;
    case ReadStatus::TooLarge: return 4;
    default: return 1;
  }
}

SheetReading ReadXls(const std::string& path, const std::string& sheetName) {
  QProcess helper;
  helper.setProcessChannelMode(QProcess::SeparateChannels);
  helper.setStandardErrorFile(QProcess::nullDevice());
  helper.setStandardInputFile(QProcess::nullDevice());
  helper.start(QString::fromStdString(HelperPath().string()),
               {QString::fromStdString(path), QString::fromStdString(sheetName)});
  QByteArray output;
  if (!helper.waitForStarted(kHelperTimeoutMs)) {
    SheetReading missing;
    missing.status = ReadStatus::NoReader;
    return missing;
  }
  while (helper.state() != QProcess::NotRunning) {
    if (!helper.waitForReadyRead(kHelperTimeoutMs) && helper.state() != QProcess::NotRunning) {
      helper.kill();
      helper.waitForFinished();
      return SheetReading();
    }
    output += helper.readAllStandardOutput();
    if (output.size() > kMaxHelperOutput) {
      helper.kill();
      helper.waitForFinished();
      return SheetReading();
    }
  }
  output += helper.readAllStandardOutput();
  SheetReading reading;
  // The output and the exit status must tell the same ending.
  if (helper.exitStatus() != QProcess::NormalExit || !ParseReading(output.toStdString(), reading) ||
      helper.exitCode() != HelperExitStatus(reading.status))
    return SheetReading();
  return reading;
}

}  // namespace parlux
