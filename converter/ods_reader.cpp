// ".ods" workbooks: the archive's "content.xml" read with the XML parser. Every cell keeps
// its value as the file types it: numbers, percentages and currencies (office:value)
// are numbers; dates, times, booleans and texts are texts (dates and times as DateText and
// TimeText write them). Formula cells hold their last result in the same attributes.
#include "converter/sheet.h"
#include "converter/xml_stream.h"
#include "converter/zip_archive.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <charconv>
#include <memory>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace parlux {

namespace {

constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
// "2024-07-04" or "2024-07-04T10:30:00[.5][Z]". The patterns are each thread's own: the
// pieces of a content are read on several threads at once.
bool DateValue(const QString& value, std::string& text) {
  static thread_local const QRegularExpression pattern(
      R"(^(-?\d{4,})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}):(\d{2}(?:\.\d+)?))?)");
  const auto match = pattern.match(value);
  if (!match.hasMatch()) return false;
  const long long seconds = std::llround(match.captured(6).isEmpty() ? 0.0 : match.captured(6).toDouble());
  text = DateText(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                  match.captured(4).toInt(), match.captured(5).toInt(),
                  static_cast<int>(std::min(seconds, 59LL)));
  return true;
}

// "PT10H30M00S", "P1DT2H", "-PT1H" (a duration; negative ones are shown as their size).
bool TimeValue(const QString& value, std::string& text) {
  static thread_local const QRegularExpression pattern(
      R"(^-?P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?)?$)");
  const auto match = pattern.match(value);
  if (!match.hasMatch()) return false;
  const double seconds = match.captured(1).toDouble() * 86400.0 + match.captured(2).toDouble() * 3600.0 +
                         match.captured(3).toDouble() * 60.0 + match.captured(4).toDouble();
  if (!std::isfinite(seconds) || seconds > 1e12) return false;
  text = TimeText(std::llround(seconds));
  return true;
}

// A whole number as an attribute writes it; 0 when it is none.
long long WholeNumber(std::string_view text) {
  long long value = 0;
  return WholeNumberValue(text, value) ? value : 0;
}

int Repeat(const XmlAttributes& attributes, std::string_view name, int limit) {
  return static_cast<int>(std::clamp(WholeNumber(attributes.Value(kTable, name)), 1LL, static_cast<long long>(limit)));
}

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Copies the cells of row `first` to the rows below it, `rows` rows in all (the row counted),
// those below the last row a sheet can have left out; false when the sheet meets a cap. The
// copies share the row's texts.
bool RepeatRow(SheetData& sheet, int first, long long rows) {
  if (rows <= 1 || sheet.RowIsEmpty(first)) return true;
  std::vector<std::pair<int, SheetCell>> cells;
  const int width = sheet.RowWidth(first);
  for (int c = 0; c < width; ++c)
    if (SheetCell cell = sheet.At(first, c); !cell.IsEmpty()) cells.emplace_back(c, std::move(cell));
  for (long long r = 1; r < rows && first + r < SheetData::kMaxRows; ++r)
    for (const auto& [c, cell] : cells)
      if (!sheet.Set(static_cast<int>(first + r), c, cell)) return false;
  return true;
}

// The value of a cell from its attributes, when they give it: numbers, percentages and
// currencies (office:value) are numbers; dates, times and booleans texts; a string its
// office:string-value. Otherwise the cell's shown text is its value.
bool ValueOfAttributes(const XmlAttributes& attributes, SheetCell& cell) {
  const std::string_view type = attributes.Value(kOffice, "value-type");
  std::string text;
  if (type == "float" || type == "percentage" || type == "currency") {
    double number = 0.0;
    if (!ParseNumber(attributes.Value(kOffice, "value"), number)) return false;
    cell = SheetCell::Number(number);
    return true;
  }
  if (type == "date") {
    if (!DateValue(Utf8(attributes.Value(kOffice, "date-value")), text)) return false;
  } else if (type == "time") {
    if (!TimeValue(Utf8(attributes.Value(kOffice, "time-value")), text)) return false;
  } else if (type == "boolean") {
    text = TrueValue(attributes.Value(kOffice, "boolean-value")) ? "VRAI" : "FAUX";
  } else {
    bool found = false;
    const std::string_view value = attributes.Value(kOffice, "string-value", &found);
    if (type != "string" || !found) return false;
    text = value;
  }
  cell = SheetCell::Text(std::move(text));
  return true;
}

// The content: the names of its tables, and the cells of the one asked for. A table's rows
// and cells follow one another (repeated ones counted); a cell's shown text is its
// paragraphs joined by line feeds, with the spaces, tabs and line breaks the format writes
// as elements, its annotation left out. A text grows no longer than one past the cap, so
// that spaces written as counts cannot make it large; the sheet then refuses it. A cell
// below the last row a sheet can have is damage.
//
// The rows of the table asked for may be read in pieces at once. A piece's handler reads
// from a place where the rows before it are not known: it counts its rows from 0, keeps
// only the cells written (a repeated row's copies are made when the pieces are put
// together, in Absorb) and leaves out the name of the table its piece opens with (the one
// asked for, written again before it).
class ContentPart final : public XmlHandler {
 public:
  ContentPart(const std::string& wanted, bool piece) : wanted_(wanted), piece_(piece) {}

  SheetReading& Reading() { return reading_; }
  bool Found() const { return found_; }

  /// Puts the rows a piece read below those read so far, its repeated rows copied and the
  /// names of the tables after it added; false when the sheet meets a cap or a cell lies
  /// below the last row a sheet can have (the sheet's Limit() tells which).
  bool Absorb(ContentPart& piece) {
    const long long offset = endRow_;
    if (piece.repeats_.empty() && offset < SheetData::kMaxRows &&
        reading_.sheet.AppendRows(std::move(piece.reading_.sheet), static_cast<int>(offset))) {
      AbsorbEnd(piece, offset);
      return true;
    }
    auto repeat = piece.repeats_.begin();
    long long pendingRow = -1;  // the row of the piece whose cells are being put
    bool within = true;
    auto finishRow = [&] {
      if (pendingRow < 0) return;
      while (repeat != piece.repeats_.end() && repeat->first < pendingRow) ++repeat;
      if (repeat != piece.repeats_.end() && repeat->first == pendingRow)
        within = within && RepeatRow(reading_.sheet, static_cast<int>(offset + pendingRow), repeat->second);
    };
    piece.reading_.sheet.ForEach([&](int row, int column, const SheetCell& cell) {
      if (!within) return;
      if (row != pendingRow) {
        finishRow();
        pendingRow = row;
      }
      within = within && offset + row < SheetData::kMaxRows &&
               reading_.sheet.Set(static_cast<int>(offset + row), column, cell);
    });
    finishRow();
    AbsorbEnd(piece, offset);
    return within;
  }

  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    ++depth_;
    if (cellDepth_ > 0) {
      StartInCell(name, attributes);
      return;
    }
    if (tableDepth_ == 0) {
      if (name.Is(kTable, "table")) StartTable(attributes);
      return;
    }
    if (name.Is(kTable, "table-row")) {
      rows_ = Repeat(attributes, "number-rows-repeated", SheetData::kMaxRows);
      firstRow_ = row_;
      column_ = 0;
      if (sheet_ != nullptr && !piece_) CutHere();
    } else if (name.Is(kTable, "table-cell") || name.Is(kTable, "covered-table-cell")) {
      StartCell(name, attributes);
    }
  }

  void End(const XmlName& name) override {
    --depth_;
    if (cellDepth_ > 0) {
      if (depth_ < cellDepth_) EndCell();
      else if (annotationDepth_ > 0 && depth_ < annotationDepth_) annotationDepth_ = 0;
      return;
    }
    if (tableDepth_ == 0) return;
    if (depth_ < tableDepth_) {
      if (sheet_ != nullptr) endRow_ = row_;
      tableDepth_ = 0;
      sheet_ = nullptr;
    } else if (name.Is(kTable, "table-row")) {
      EndRow();
    }
  }

  void Text(std::string_view text) override {
    if (keepText_ && annotationDepth_ == 0) Append(text);
  }

 private:
  // After a piece's cells: its rows counted below those read, the tables after it named.
  void AbsorbEnd(ContentPart& piece, long long offset) {
    endRow_ = offset + piece.endRow_;
    reading_.sheetNames.insert(reading_.sheetNames.end(), piece.reading_.sheetNames.begin(),
                               piece.reading_.sheetNames.end());
    piece.reading_ = SheetReading();
  }

  void StartTable(const XmlAttributes& attributes) {
    const std::string name(attributes.Value(kTable, "name"));
    const bool wanted = !found_ && SameSheetName(name, wanted_);
    if (!(piece_ && wanted)) reading_.sheetNames.push_back(name);
    found_ = found_ || wanted;
    tableDepth_ = depth_;
    sheet_ = wanted ? &reading_.sheet : nullptr;
    row_ = 0;
  }

  void EndRow() {
    if (sheet_ != nullptr && rows_ > 1 && firstRow_ < SheetData::kMaxRows) {
      if (piece_ && !sheet_->RowIsEmpty(static_cast<int>(firstRow_)))
        repeats_.emplace_back(firstRow_, rows_);
      else if (!piece_ && !RepeatRow(*sheet_, static_cast<int>(firstRow_), rows_))
        return Stop();
    }
    row_ = firstRow_ + rows_;
  }

  void StartCell(const XmlName& name, const XmlAttributes& attributes) {
    cellDepth_ = depth_;
    columns_ = Repeat(attributes, "number-columns-repeated", SheetData::kMaxColumns);
    cell_ = SheetCell();
    text_.clear();
    paragraphs_ = 0;
    keepText_ = false;
    if (sheet_ == nullptr || name.local != "table-cell") return;
    keepText_ = !ValueOfAttributes(attributes, cell_);
  }

  void StartInCell(const XmlName& name, const XmlAttributes& attributes) {
    if (!keepText_ || annotationDepth_ > 0) return;
    if (name.Is(kOffice, "annotation")) {
      annotationDepth_ = depth_;
      return;
    }
    if (name.uri != kText) return;
    if (name.local == "p" && paragraphs_++ > 0) Append("\n");
    if (name.local == "s") AppendSpaces(std::clamp(WholeNumber(attributes.Value(kText, "c")), 1LL, 1000LL));
    if (name.local == "tab") Append("\t");
    if (name.local == "line-break") Append("\n");
  }

  // The cell, and its repeated copies, put into the row; past the last row a sheet can have,
  // a cell is damage.
  void EndCell() {
    cellDepth_ = 0;
    annotationDepth_ = 0;
    if (keepText_) cell_ = SheetCell::Text(std::move(text_));
    keepText_ = false;
    if (!cell_.IsEmpty() && sheet_ != nullptr) {
      if (firstRow_ >= SheetData::kMaxRows) return Stop();
      for (int i = 0; i < columns_ && column_ + i < SheetData::kMaxColumns; ++i)
        if (!sheet_->Set(static_cast<int>(firstRow_), column_ + i, cell_)) return Stop();
    }
    column_ = std::min(column_ + columns_, SheetData::kMaxColumns);
  }

  // The room a text has left: it grows to one byte past the cap of a text, no further.
  std::size_t Room() const {
    const std::size_t cap = static_cast<std::size_t>(kMaxStringBytes) + 1;
    return cap - std::min(text_.size(), cap);
  }

  void Append(std::string_view piece) {
    text_.append(piece.substr(0, std::min(Room(), piece.size())));
    if (text_.size() > static_cast<std::size_t>(kMaxStringBytes)) RefuseLongText();
  }

  // Spaces written as a count: only those the text has room for are made.
  void AppendSpaces(long long count) {
    text_.append(std::min(Room(), static_cast<std::size_t>(count)), ' ');
    if (text_.size() > static_cast<std::size_t>(kMaxStringBytes)) RefuseLongText();
  }

  // A text past the cap of a text makes the sheet refuse the cell at its end, where it would
  // be put: the sheet is told now, and the rest of the cell is not read.
  void RefuseLongText() {
    if (sheet_ == nullptr || firstRow_ >= SheetData::kMaxRows || column_ >= SheetData::kMaxColumns) return;
    if (!sheet_->Set(static_cast<int>(firstRow_), column_, SheetCell::Text(text_))) Stop();
  }

  std::string wanted_;
  bool piece_;
  SheetReading reading_;
  bool found_ = false;
  int depth_ = 0;
  // The table being read (its depth, 0 outside), and its sheet when it is the one asked for.
  int tableDepth_ = 0;
  SheetData* sheet_ = nullptr;
  // Rows as counted, not bounded: a row repeated past the last row a sheet can have is no
  // damage unless a cell lies there.
  long long row_ = 0;
  long long firstRow_ = 0;
  long long rows_ = 1;
  long long endRow_ = 0;  // the rows of the table asked for, once read
  std::vector<std::pair<long long, long long>> repeats_;  // a piece's repeated rows: first, count
  int column_ = 0;
  // The cell being read (its depth, 0 outside).
  int cellDepth_ = 0;
  int columns_ = 1;
  int annotationDepth_ = 0;
  SheetCell cell_;
  bool keepText_ = false;
  std::string text_;
  int paragraphs_ = 0;
};

// The named sheet of the content, its rows read in pieces at once when it is large.
SheetReading ReadContent(std::string_view xml, const std::string& sheetName) {
  auto part = std::make_unique<ContentPart>(sheetName, false);
  std::vector<std::unique_ptr<XmlHandler>> pieces;
  XmlOutcome outcome =
      ParseXml(xml, *part, [&sheetName] { return std::make_unique<ContentPart>(sheetName, true); }, pieces);
  bool within = true;
  for (std::size_t i = 0; outcome == XmlOutcome::Read && within && i < pieces.size(); ++i)
    within = part->Absorb(static_cast<ContentPart&>(*pieces[i]));
  pieces.clear();
  if (outcome == XmlOutcome::Retry) {
    // The pieces could not stand for the whole: it is read again whole, which alone tells
    // how it reads.
    part = std::make_unique<ContentPart>(sheetName, false);
    outcome = ParseXml(xml, *part);
  }
  SheetReading& reading = part->Reading();
  if (reading.sheet.Limit() != SheetLimit::None) return TooLargeReading(reading.sheet.Limit());
  if (outcome != XmlOutcome::Read || !within || reading.sheetNames.empty()) return SheetReading();
  reading.status = part->Found() ? ReadStatus::Ok : ReadStatus::NoSuchSheet;
  return std::move(reading);
}

}  // namespace

SheetReading ReadOds(const std::string& bytes, const std::string& sheetName) {
  std::vector<ZipMember> members;
  bool tooLarge = false;
  if (!ReadZipDirectory(bytes, members, &tooLarge))
    return tooLarge ? TooLargeReading(SheetLimit::UnpackedBytes) : SheetReading();
  const auto content = std::find_if(members.begin(), members.end(),
                                    [](const ZipMember& m) { return m.name == "content.xml"; });
  std::string xml;
  if (content == members.end() || !UnpackZipMember(bytes, *content, xml)) return SheetReading();
  return ReadContent(xml, sheetName);
}

}  // namespace parlux
