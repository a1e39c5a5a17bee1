// One sheet of a workbook as Parlux reads it: cells by row and column, and the reading of
// ".xls" (FreeXL and the workbook stream's formula records), ".xlsx" and ".ods" (their parts
// read by one XML parser) and delimited text files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace parlux {

/// A text (UTF-8) held once and shared by every copy: the cells that show one shared string
/// of a workbook, the rows of a repeated row and the list's cells all point at the same bytes,
/// so that a copy costs a reference count, never the text. A short text (a number's, a date's)
/// is kept in place instead: it costs no allocation at all.
class SharedText {
 public:
  SharedText() noexcept { small_[0] = '\0'; }
  SharedText(std::string_view text);                                  // NOLINT: a text converts
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT
  SharedText(const SharedText& other) noexcept;
  SharedText(SharedText&& other) noexcept : length_(other.length_) {
    if (length_ == kShared)
      block_ = other.block_;
    else
      std::memcpy(small_, other.small_, kSmall);
    other.length_ = 0;
  }
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText() {
    if (length_ == kShared) Release();
  }

  std::string_view view() const noexcept {
    return length_ == kShared ? std::string_view(Bytes(block_), block_->size) : std::string_view(small_, length_);
  }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }  // NOLINT
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  /// True when the text is held apart, its bytes shared by every copy (a short text is kept
  /// in place instead, its bytes in the object itself).
  bool IsShared() const noexcept { return length_ == kShared; }
  /// True when both hold the very same bytes (not merely equal ones): a text kept once.
  bool SharesWith(const SharedText& other) const noexcept {
    return IsShared() && other.IsShared() && block_ == other.block_;
  }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }

 private:
  // The reference count and the size, then the bytes.
  struct Block {
    std::atomic<long> references{1};
    std::size_t size = 0;
  };
  static const char* Bytes(const Block* block) noexcept;
  void Release() noexcept;

  static constexpr std::size_t kSmall = 23;
  static constexpr unsigned char kShared = 0xFF;
  union {
    Block* block_;
    char small_[kSmall];
  };
  unsigned char length_ = 0;  ///< the size of a text kept in place, or kShared
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

/// A cell as the workbook holds it: nothing, a number or a text.
struct SheetCell {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0.0;
  SharedText text;

  static SheetCell Number(double value);
  static SheetCell Text(SharedText value);
  bool IsEmpty() const { return kind == Kind::Empty; }
  bool IsNumber() const { return kind == Kind::Number; }
};

/// The caps a workbook is held to, so that no file costs more than a second and a few hundred
/// megabytes to read: far above what a measured curve needs (70,000 rows of a dozen columns),
/// far below what a file made to exhaust the reader asks for.
enum class SheetLimit { None, Cells, StringBytes, TextBytes, UnpackedBytes };
/// Cells that are not empty, in the sheet read (and cells written in one sheet of the file).
inline constexpr long long kMaxCells = 1'000'000;
/// The bytes of one text: a cell's, or one string of the workbook's shared strings.
inline constexpr long long kMaxStringBytes = 64 * 1024;
/// The bytes of all texts together: the cells' texts of the sheet read, or the shared strings.
inline constexpr long long kMaxTextBytes = 16 * 1024 * 1024;

/// The sentence that tells the user which cap a workbook passes, in French: "il a plus de
/// 1 000 000 cellules" and the like. Empty for SheetLimit::None.
std::string LimitText(SheetLimit limit);

/// The cells of one sheet, kept sparse: damaged files may name far-away cells. The sheet holds
/// at most kMaxCells cells and kMaxTextBytes of texts, none longer than kMaxStringBytes; a
/// cell past these is refused and the sheet remembers which cap it met. A cell takes 16 bytes;
/// its text is held apart, once for all the cells that share it.
class SheetData {
 public:
  /// Rows and columns beyond these are refused as damage: they are the largest sheet the
  /// current workbook formats can hold.
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxColumns = 16384;

  SheetData();
  ~SheetData();
  SheetData(const SheetData& other);
  SheetData& operator=(const SheetData& other);
  SheetData(SheetData&& other) noexcept;
  SheetData& operator=(SheetData&& other) noexcept;

  /// False when the position lies outside the largest sheet, or when the cell would pass a
  /// cap (Limit() then names it and every later cell is refused too).
  bool Set(int row, int column, SheetCell cell);
  /// The cap the sheet met, or SheetLimit::None.
  SheetLimit Limit() const { return limit_; }
  /// The bytes of the texts of its cells, each cell's counted.
  long long TextBytes() const { return textBytes_; }
  /// The cell at that position (an empty one when the sheet holds none there).
  SheetCell At(int row, int column) const;
  /// The number of cells of the row, up to its last cell that is not empty.
  int RowWidth(int row) const;
  /// Calls f(row, column, cell) for every cell that is not empty, row by row.
  template <typename F>
  void ForEach(F f) const {
    if (!storage_) return;
    for (const auto& [row, cells] : storage_->rows)
      for (const StoredCell& cell : cells) f(row, cell.column, Cell(cell));
  }
  /// True when every cell of the row is empty.
  bool RowIsEmpty(int row) const { return RowWidth(row) == 0; }
  /// Moves the rows of `later`, each `rowOffset` rows further down, below this sheet's rows,
  /// without copying a cell: the sheet is then as if each of their cells had been Set in
  /// order. False, and both sheets as they were, when that cannot be said: a row of `later`
  /// would not come below every row of this sheet, either sheet met a cap, or the cells
  /// together would pass one (Set one by one then tells which).
  bool AppendRows(SheetData&& later, int rowOffset = 0);
  /// The position of the last cell that is not empty; false when the sheet has none.
  bool LastCell(int& row, int& column) const;

 private:
  // A cell that is not empty: its number, or its text as an index into texts_ (from 1).
  struct StoredCell {
    double number = 0.0;
    int column = 0;
    std::uint32_t text = 0;  // 0: a number
  };
  // The cells of a row in column order: they come in that order from every reader, so a
  // row grows at its end; one allocation a row rather than one a cell. Rows come in order
  // too: a new last row is made beside the one before, as wide as it.
  using Row = std::pmr::vector<StoredCell>;
  // Rows and cells come from large blocks made at once (Arena), not one allocation a row
  // from the heap; the blocks go with the sheet. A moved sheet keeps its blocks.
  class Arena;
  struct Storage {
    Storage();
    ~Storage();
    std::unique_ptr<Arena> arena;
    std::vector<std::unique_ptr<Arena>> adopted;  // the blocks of rows moved in from other sheets
    // Every node and cell of the rows lies in the arenas, which go whole with the storage:
    // the map is never taken apart node by node (nothing in it holds anything else).
    union {
      std::pmr::map<int, Row> rows;
    };
    // The texts of the cells; cells that share a text share its entry. A text no cell holds
    // any more is dropped once they make half of the entries.
    std::vector<SharedText> texts;
    std::size_t droppedTexts = 0;
  };
  static Row::iterator Find(Row& cells, int column);
  Row* RowFor(int row, bool make);
  SheetCell Cell(const StoredCell& cell) const;
  const SharedText& TextOf(const StoredCell& cell) const;
  std::uint32_t Keep(SharedText text);
  void DropText();
  std::unique_ptr<Storage> storage_;
  long long cells_ = 0;
  long long textBytes_ = 0;
  SheetLimit limit_ = SheetLimit::None;
};

/// How reading a sheet ended. NoReader: the ".xls" helper program could not be started;
/// TooLarge: the workbook passes one of the caps (SheetReading::limit).
enum class ReadStatus { Ok, Unreadable, NoSuchSheet, NoReader, TooLarge };

struct SheetReading {
  ReadStatus status = ReadStatus::Unreadable;
  SheetLimit limit = SheetLimit::None;  ///< with TooLarge, the cap passed
  SheetData sheet;
  std::vector<std::string> sheetNames;  ///< every sheet of the workbook, in order
};

/// Reads the named sheet of a workbook without changing the file. The reader follows the
/// file's extension: ".xls", ".xlsx", ".ods", anything else as delimited text (one sheet,
/// read whatever its name). Sheet names compare without case. Never throws.
SheetReading ReadSheet(const std::string& path, const std::string& sheetName);

/// Delimited text: the delimiter is the first of ';', tab, ',' found on the first line;
/// with ';' a decimal comma reads as a point. A cell is a number when its whole text is one.
SheetReading ReadDelimitedText(const std::string& bytes, const std::string& sheetName);

// The workbook readers behind ReadSheet. ReadXls runs ReadXlsInProcess in the helper
// program parlux-xls-reader and reads back its output (SerializeReading, ParseReading).
SheetReading ReadXls(const std::string& path, const std::string& sheetName);
SheetReading ReadXlsInProcess(const std::string& path, const std::string& sheetName);
std::string SerializeReading(const SheetReading& reading);
/// The exit status of parlux-xls-reader for a reading: 0 Ok, 3 NoSuchSheet, 4 TooLarge, 1
/// otherwise.
int HelperExitStatus(ReadStatus status);
bool ParseReading(const std::string& text, SheetReading& reading);
/// The number cells of the named sheet of a legacy workbook read from the workbook stream's
/// records, formula cells with their last results and dates as texts (DateText); false when
/// the stream cannot be read.
bool ReadXlsNumberCells(const std::string& path, const std::string& sheetName, SheetData& cells);
SheetReading ReadXlsx(const std::string& bytes, const std::string& sheetName);
SheetReading ReadOds(const std::string& bytes, const std::string& sheetName);
/// A reading refused for passing `limit`.
SheetReading TooLargeReading(SheetLimit limit);

/// True, with the value, when the whole text (blanks around it aside) is a number in the C
/// locale ("1.5", "-2e3", "+4"), with a decimal comma instead when `decimalComma`. Texts out
/// of range, infinities and NaN are not numbers.
bool ParseNumber(std::string text, bool decimalComma, double& value);
/// The same with a decimal point, read in place from the file's bytes.
bool ParseNumber(std::string_view text, double& value);

/// What a cell's number format makes of its number: the number itself, a calendar date (with
/// or without a time of day) or a time alone.
enum class DateKind { None, Date, Time };

/// The kind of a format code as the workbooks write them ("dd/mm/yyyy", "[h]:mm:ss",
/// "0.00%"): quoted texts, escaped characters, colours and locales aside, a year, day or month
/// makes a date, else hours or seconds a time. Only the first section (positive numbers) counts.
DateKind DateKindOfFormat(std::string_view code);
/// The kind of the workbook formats' numbered formats that no file spells out (14 to 22, 45
/// to 47 are dates and times).
DateKind DateKindOfBuiltinFormat(int id);

/// The one text of a date or time cell whatever the workbook format, so that a date column
/// reads the same from ".xls", ".xlsx" and ".ods": "2024-07-04" for a date at midnight,
/// "2024-07-04 10:30:00" for a date with a time, "10:30:00" for a time (hours past 24 for a
/// duration). Such cells are texts, not numbers: the column is not offered as a curve column.
std::string DateText(int year, int month, int day, int hour, int minute, int second);
std::string TimeText(long long seconds);
/// The text of a serial date (days since the workbook's origin, the fraction being the time
/// of day) under the format kind; `from1904` for the workbooks counted from 1904-01-01. False
/// when the serial is no date (negative, after year 9999, not finite).
bool SerialDateText(double serial, DateKind kind, bool from1904, std::string& text);

/// True when the two sheet names are the same but for case and surrounding blanks.
bool SameSheetName(const std::string& a, const std::string& b);

/// Picks the sheet called `wanted` among `names`; -1 when there is none.
int FindSheet(const std::vector<std::string>& names, const std::string& wanted);

}  // namespace parlux
