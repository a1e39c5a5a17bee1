// Delimited text files: the delimiter chosen from the first line, cells quoted as spreadsheet
// programs write them, a decimal comma with semicolons, numbers recognised cell by cell.
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include <QString>

#include <string_view>

namespace parlux {

namespace {

// Puts the cells into the sheet, row by row.
class CsvSink {
 public:
  CsvSink(SheetData& sheet, bool decimalComma) : sheet_(sheet), decimalComma_(decimalComma) {}

  void Cell(std::string text) {
    double value = 0.0;
    SheetCell content = ParseNumber(text, decimalComma_, value) ? SheetCell::Number(value)
                                                                 : SheetCell::Text(std::move(text));
    if (!sheet_.Set(row_, column_, std::move(content))) overflow_ = true;
    ++column_;
  }
  void EndRow() {
    ++row_;
    column_ = 0;
  }
  bool Overflowed() const { return overflow_; }

 private:
  SheetData& sheet_;
  bool decimalComma_;
  int row_ = 0;
  int column_ = 0;
  bool overflow_ = false;
};

// Splits the text into cells and rows: a row a line (the CR of a CR LF dropped), cells between
// delimiters; a cell opened by a double quote runs to its closing quote, delimiters and line
// ends inside it kept and two quotes read as one. Stops once the sheet refuses a cell.
void SplitDelimited(std::string_view text, char delimiter, CsvSink& sink) {
  std::size_t at = 0;
  while (at < text.size() && !sink.Overflowed()) {
    std::string cell;
    if (text[at] == '"') {
      for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
          cell += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          cell += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    }
    const std::size_t end = std::min(text.find_first_of(std::string{delimiter, '\n'}, at), text.size());
    cell.append(text.substr(at, end - at));
    if (end == text.size() || text[end] == '\n') {
      if (!cell.empty() && cell.back() == '\r') cell.pop_back();
      sink.Cell(std::move(cell));
      sink.EndRow();
    } else {
      sink.Cell(std::move(cell));
    }
    at = end + 1;
  }
}

char ChooseDelimiter(const std::string& bytes) {
  const std::string firstLine = bytes.substr(0, bytes.find('\n'));
  for (char candidate : {';', '\t', ','})
    if (firstLine.find(candidate) != std::string::npos) return candidate;
  return ',';
}

// Text that is not UTF-8 is taken as Latin-1, the usual 8-bit export of spreadsheets here.
std::string AsUtf8(const std::string& bytes) {
  const QByteArray raw = QByteArray::fromStdString(bytes);
  QString text = QString::fromUtf8(raw);
  if (text.toUtf8() == raw) return bytes;
  return QString::fromLatin1(raw).toStdString();
}

}  // namespace

SheetReading ReadDelimitedText(const std::string& bytes, const std::string& sheetName) {
  // Text past the unpacked cap of the zipped workbooks costs as much to read as they would.
  if (bytes.size() > kMaxUnpackedBytes) return TooLargeReading(SheetLimit::UnpackedBytes);
  SheetReading reading;
  const std::string text = AsUtf8(bytes);
  const char delimiter = ChooseDelimiter(text);
  CsvSink sink(reading.sheet, delimiter == ';');
  SplitDelimited(text, delimiter, sink);
  if (reading.sheet.Limit() != SheetLimit::None) return TooLargeReading(reading.sheet.Limit());
  if (sink.Overflowed()) return SheetReading();
  reading.status = ReadStatus::Ok;
  return reading;
}

}  // namespace parlux
