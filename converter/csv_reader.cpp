// Delimited text files read with liborcus's CSV parser: the delimiter chosen from the first
// line, a decimal comma with semicolons, numbers recognised cell by cell.
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include <orcus/csv_parser.hpp>

#include <QString>

namespace parlux {

namespace {

// Receives the parser's cells and puts them into the sheet, row by row.
class CsvSink {
 public:
  CsvSink(SheetData& sheet, bool decimalComma) : sheet_(sheet), decimalComma_(decimalComma) {}

  void begin_parse() {}
  void end_parse() {}
  void begin_row() { column_ = 0; }
  void end_row() { ++row_; }
  void cell(const char* p, std::size_t n, bool /*transient*/) {
    std::string text = p == nullptr ? std::string() : std::string(p, n);
    // Lines ended by CR LF leave the CR on the last cell of the row.
    while (!text.empty() && text.back() == '\r') text.pop_back();
    double value = 0.0;
    SheetCell content = ParseNumber(text, decimalComma_, value) ? SheetCell::Number(value)
                                                                 : SheetCell::Text(text);
    if (!sheet_.Set(row_, column_, std::move(content))) overflow_ = true;
    ++column_;
  }
  bool Overflowed() const { return overflow_; }

 private:
  SheetData& sheet_;
  bool decimalComma_;
  int row_ = 0;
  int column_ = 0;
  bool overflow_ = false;
};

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
  orcus::csv::parser_config config;
  config.delimiters = std::string(1, delimiter);
  config.text_qualifier = '"';
  config.trim_cell_value = false;
  CsvSink sink(reading.sheet, delimiter == ';');
  try {
    orcus::csv_parser<CsvSink> parser(text.data(), text.size(), sink, config);
    parser.parse();
  } catch (const std::exception&) {
    return SheetReading();
  }
  if (reading.sheet.Limit() != SheetLimit::None) return TooLargeReading(reading.sheet.Limit());
  if (sink.Overflowed()) return SheetReading();
  reading.status = ReadStatus::Ok;
  return reading;
}

}  // namespace parlux
