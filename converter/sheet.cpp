// The sheet model and the choice of a reader by file extension; the readers themselves
// live in xls_reader.cpp, biff_formulas.cpp, xlsx_reader.cpp, ods_reader.cpp and csv_reader.cpp.
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include "shared/text/grouped.h"

#include <QString>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <ostream>
#include <new>
#include <utility>
#include <sstream>

namespace parlux {

SheetCell SheetCell::Number(double value) {
  SheetCell cell;
  cell.kind = Kind::Number;
  cell.number = value;
  return cell;
}

// The characters lie directly behind the Block header in the same allocation, so one pointer
// reaches both.
const char* SharedText::Bytes(const Block* block) noexcept {
  return reinterpret_cast<const char*>(block) + sizeof(Block);
}

// length_ doubles as the tag of the storage: up to kSmall it is the length of a text held inside
// the object, and kShared means that block_ points to a counted block. Both share the object's
// space, so length_ must be checked before either is read.
SharedText::SharedText(std::string_view text) {
  if (text.size() <= kSmall) {
    std::memcpy(small_, text.data(), text.size());
    length_ = static_cast<unsigned char>(text.size());
    return;
  }
  void* memory = ::operator new(sizeof(Block) + text.size());
  // The header is constructed in raw memory sized for header and characters together, which is why
  // Release calls the destructor by hand and then frees the memory.
  block_ = new (memory) Block;
  block_->size = text.size();
  std::memcpy(static_cast<char*>(memory) + sizeof(Block), text.data(), text.size());
  length_ = kShared;
}

SharedText::SharedText(const SharedText& other) noexcept : length_(other.length_) {
  if (length_ == kShared) {
    block_ = other.block_;
    // Relaxed order is enough: the source already holds a reference, so the block cannot go away
    // while the count rises.
    block_->references.fetch_add(1, std::memory_order_relaxed);
  } else {
    std::memcpy(small_, other.small_, kSmall);
  }
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  if (this != &other) {
    // The copy takes its reference before the old text is released. If both sides share one block,
    // its count goes from 2 to 3 and back to 2 and never touches 0.
    SharedText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this != &other) {
    Release();
    length_ = other.length_;
    if (length_ == kShared)
      block_ = other.block_;
    else
      std::memcpy(small_, other.small_, kSmall);
    // The reference changes hands without touching the count. Length 0 turns the source into an
    // empty text, so its own Release will not count down the block.
    other.length_ = 0;
  }
  return *this;
}

void SharedText::Release() noexcept {
  // Whoever takes the count from 1 to 0 frees the block. The acquire-release order makes the other
  // holders' earlier use of the block happen before it is destroyed.
  if (length_ == kShared && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block_->~Block();
    ::operator delete(static_cast<void*>(block_));
  }
  length_ = 0;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

SheetCell SheetCell::Text(SharedText value) {
  SheetCell cell;
  // An empty text makes an empty cell, which Set treats as a request to remove the cell.
  cell.kind = value.empty() ? Kind::Empty : Kind::Text;
  cell.text = std::move(value);
  return cell;
}

// Blocks of memory for a sheet's rows and cells, each made whole at once in huge pages where
// the system offers them (a page fault each of their small pages costs more than reading
// the cells), and given back with the sheet.
class SheetData::Arena final : public std::pmr::memory_resource {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() override {
    for (const auto& [block, size] : blocks_) munmap(block, size);
  }

 private:
  // The first block, each next one twice as large up to the largest: a piece of a sheet read
  // in pieces holds few cells, a whole sheet many.
  static constexpr std::size_t kFirstBlock = 256 * 1024;
  static constexpr std::size_t kBlock = 2 * kHugePage;

  // The next bytes of the current block, or of a new one (as large as the request when it
  // passes a block): a sheet leaves at most one block partly unused.
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
    // Rounds the offset up to the alignment: 20 used bytes with alignment 8 start the piece at 24.
    // Blocks come from mmap on page boundaries, so an aligned offset gives an aligned address.
    const std::size_t start = (used_ + alignment - 1) / alignment * alignment;
    if (blocks_.empty() || start + bytes > blocks_.back().second) {
      const std::size_t next = blocks_.empty() ? kFirstBlock : std::min(kBlock, blocks_.back().second * 2);
      // Requests are rounded up to whole multiples of the first block: 300 KB as the first request
      // maps 512 KB. What was left of the previous block is not used again, since only the last
      // block is handed out from.
      const std::size_t size = std::max(next, (bytes + kFirstBlock - 1) / kFirstBlock * kFirstBlock);
      void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) throw std::bad_alloc();
      PrepareLargeBlock(block, size);
      blocks_.emplace_back(block, size);
      used_ = bytes;
      return block;
    }
    used_ = start + bytes;
    return static_cast<char*>(blocks_.back().first) + start;
  }
  void do_deallocate(void*, std::size_t, std::size_t) override {}  // all go with the arena
  // Any arena may stand for another: none gives memory back before it goes, so rows move
  // between sheets whose storage keeps the arena they came from (AppendRows).
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    // The map may take over a node only when the allocators compare equal, which is what lets
    // AppendRows move rows between sheets without copying their cells.
    return dynamic_cast<const Arena*>(&other) != nullptr;
  }

  std::vector<std::pair<void*, std::size_t>> blocks_;
  std::size_t used_ = 0;  // bytes handed out from the last block
};

SheetData::Storage::Storage() : arena(std::make_unique<Arena>()), rows(arena.get()) {}

SheetData::Storage::~Storage() {}  // the rows go with the arenas

SheetData::SheetData() = default;
SheetData::~SheetData() = default;
// The counters and the limit are reset along with the storage, so the source is left as a valid
// empty sheet that can be filled again.
SheetData::SheetData(SheetData&& other) noexcept
    : storage_(std::move(other.storage_)),
      cells_(std::exchange(other.cells_, 0)),
      textBytes_(std::exchange(other.textBytes_, 0)),
      limit_(std::exchange(other.limit_, SheetLimit::None)) {}

SheetData& SheetData::operator=(SheetData&& other) noexcept {
  storage_ = std::move(other.storage_);
  cells_ = std::exchange(other.cells_, 0);
  textBytes_ = std::exchange(other.textBytes_, 0);
  limit_ = std::exchange(other.limit_, SheetLimit::None);
  return *this;
}

SheetData::SheetData(const SheetData& other)
    : cells_(other.cells_), textBytes_(other.textBytes_), limit_(other.limit_) {
  if (!other.storage_) return;
  storage_ = std::make_unique<Storage>();
  // The rows are copied into the new storage's own arena, so the copy does not depend on the other
  // sheet's arenas. The text list is copied in the same order, which keeps the entry numbers in
  // the cells valid.
  for (const auto& [row, cells] : other.storage_->rows) storage_->rows.emplace(row, cells);
  storage_->texts = other.storage_->texts;
  storage_->droppedTexts = other.storage_->droppedTexts;
}

SheetData& SheetData::operator=(const SheetData& other) {
  // The copy is complete before anything here is replaced, so a failed allocation leaves this
  // sheet as it was.
  if (this != &other) *this = SheetData(other);
  return *this;
}

// Moves the rows of `later` below this sheet's last row, shifted by rowOffset. Every check comes
// before the first change, so a refusal leaves both sheets untouched; after success `later` is
// empty.
bool SheetData::AppendRows(SheetData&& later, int rowOffset) {
  if (!later.storage_ || later.storage_->rows.empty()) return later.limit_ == SheetLimit::None;
  auto& moved = later.storage_->rows;
  // Added as long long so that a large offset cannot overflow. With rows up to 99 here, rows 0 to
  // 49 and offset 100 become 100 to 149; offset 99 is refused because row 99 is already there.
  const long long first = static_cast<long long>(moved.begin()->first) + rowOffset;
  const long long last = static_cast<long long>(moved.rbegin()->first) + rowOffset;
  const bool below = !storage_ || storage_->rows.empty() || first > storage_->rows.rbegin()->first;
  if (!below || first < 0 || last >= kMaxRows || limit_ != SheetLimit::None || later.limit_ != SheetLimit::None ||
      cells_ + later.cells_ > kMaxCells || textBytes_ + later.textBytes_ > kMaxTextBytes)
    return false;
  if (!storage_) storage_ = std::make_unique<Storage>();
  auto& texts = storage_->texts;
  // Cells name their text by its position in the list, counted from 1, with 0 for a number. When
  // 10 texts are here already, entry 1 of the later sheet becomes 11, and zeros must stay zero.
  const auto textOffset = static_cast<std::uint32_t>(texts.size());
  while (!moved.empty()) {
    auto node = moved.extract(moved.begin());
    node.key() += rowOffset;
    for (StoredCell& cell : node.mapped())
      if (cell.text != 0) cell.text += textOffset;
    // The nodes come out in ascending order and all lie below the present rows, so the end is the
    // right hint and no search is needed.
    storage_->rows.insert(storage_->rows.end(), std::move(node));
  }
  texts.insert(texts.end(), std::make_move_iterator(later.storage_->texts.begin()),
               std::make_move_iterator(later.storage_->texts.end()));
  storage_->droppedTexts += later.storage_->droppedTexts;
  // The moved rows still lie in the memory of the sheet they came from, so its arena, and those it
  // had adopted itself, must live as long as this storage.
  storage_->adopted.push_back(std::move(later.storage_->arena));
  for (auto& arena : later.storage_->adopted) storage_->adopted.push_back(std::move(arena));
  cells_ += later.cells_;
  textBytes_ += later.textBytes_;
  later = SheetData();
  return true;
}

bool SheetData::LastCell(int& row, int& column) const {
  if (!storage_) return false;
  for (auto r = storage_->rows.rbegin(); r != storage_->rows.rend(); ++r) {
    // A row stays in the map after its last cell is erased, so empty rows have to be passed over.
    if (r->second.empty()) continue;
    row = r->first;
    column = r->second.back().column;
    return true;
  }
  return false;
}

// Cells are kept in ascending column order. The result is the first cell at or right of `column`,
// so callers must still compare the column: with cells in 0, 2 and 5, asking for 3 gives the cell
// of column 5 and asking for 6 gives the end.
SheetData::Row::iterator SheetData::Find(Row& cells, int column) {
  if (!cells.empty() && cells.back().column < column) return cells.end();
  return std::lower_bound(cells.begin(), cells.end(), column,
                          [](const StoredCell& cell, int c) { return cell.column < c; });
}

// Returns null for an absent row unless `make` is set. The last row is tried first, so filling a
// sheet from top to bottom needs no search in the map.
SheetData::Row* SheetData::RowFor(int row, bool make) {
  if (!storage_) {
    if (!make) return nullptr;
    storage_ = std::make_unique<Storage>();
  }
  auto& rows = storage_->rows;
  if (!rows.empty()) {
    auto& [lastRow, lastCells] = *rows.rbegin();
    if (lastRow == row) return &lastCells;
    if (lastRow < row) {
      if (!make) return nullptr;
      // The new row reserves the width of the row above. The arena takes no memory back, so each
      // regrowth of a row would leave its old array behind as waste.
      const std::size_t width = lastCells.size();
      Row& cells = rows.emplace_hint(rows.end(), row, Row())->second;
      cells.reserve(width);
      return &cells;
    }
  }
  const auto found = rows.find(row);
  if (found != rows.end()) return &found->second;
  return make ? &rows[row] : nullptr;
}

// A number cell gets the shared empty text. The reference points into the text list, so it does
// not outlast a Keep or DropText that changes that list.
const SharedText& SheetData::TextOf(const StoredCell& cell) const {
  static const SharedText none;
  return cell.text == 0 ? none : storage_->texts[cell.text - 1];
}

SheetCell SheetData::Cell(const StoredCell& cell) const {
  return cell.text == 0 ? SheetCell::Number(cell.number) : SheetCell::Text(TextOf(cell));
}

// The entry of a text: the last one again when the cell shares it (a shared string's cells, a
// repeated row), else a new one.
std::uint32_t SheetData::Keep(SharedText text) {
  auto& texts = storage_->texts;
  if (texts.empty() || !texts.back().SharesWith(text)) texts.push_back(std::move(text));
  // The text is the last entry in either case, so the size of the list is its number counted from
  // 1. The storage must exist before this is called.
  return static_cast<std::uint32_t>(texts.size());
}

// A cell let go of its text: once half of the entries are held by no cell, the texts are
// gathered again, so that cells written over and over cannot pile up texts.
void SheetData::DropText() {
  auto& texts = storage_->texts;
  // With 10,000 entries the first 6,024 drops are only counted and the next one gathers. The
  // constant part spares small sheets from gathering again and again.
  if (++storage_->droppedTexts <= texts.size() / 2 + 1024) return;
  // Maps old entry numbers to new ones, 0 meaning not met yet; the extra place is there because
  // entries count from 1. Cells holding 5, 2 and 5 end up with 1, 2 and 1, so shared texts stay
  // shared.
  std::vector<std::uint32_t> moved(texts.size() + 1, 0);
  std::vector<SharedText> kept;
  for (auto& [row, cells] : storage_->rows) {
    for (StoredCell& cell : cells) {
      if (cell.text == 0) continue;
      if (moved[cell.text] == 0) {
        kept.push_back(texts[cell.text - 1]);
        moved[cell.text] = static_cast<std::uint32_t>(kept.size());
      }
      cell.text = moved[cell.text];
    }
  }
  texts = std::move(kept);
  storage_->droppedTexts = 0;
}

// Writes, replaces or, with an empty cell, removes one cell. False means a position out of range
// or a limit reached. The limit sticks: after the first refusal for size, each later call returns
// false, while the cells stored before stay as they were.
bool SheetData::Set(int row, int column, SheetCell cell) {
  if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return false;
  if (limit_ != SheetLimit::None) return false;
  // The row is not created yet, so a refused write or the removal of an absent cell leaves no
  // empty row behind.
  Row* cells = RowFor(row, false);
  Row::iterator held;
  const bool holds = cells != nullptr && (held = Find(*cells, column)) != cells->end() && held->column == column;
  if (cell.IsEmpty()) {
    if (holds) {
      --cells_;
      textBytes_ -= static_cast<long long>(TextOf(*held).size());
      if (held->text != 0) DropText();
      // `held` is still valid here, because gathering texts renumbers the cells in place and moves
      // none of them.
      cells->erase(held);
    }
    return true;
  }
  // The totals are worked out as they would be after the write and stored only once they pass.
  // Replacing a 5-byte text by a 3-byte one leaves the count alone and lowers the bytes by 2.
  long long count = cells_ + 1;
  long long bytes = textBytes_ + static_cast<long long>(cell.text.size());
  if (holds) {
    --count;
    bytes -= static_cast<long long>(TextOf(*held).size());
  }
  if (static_cast<long long>(cell.text.size()) > kMaxStringBytes)
    limit_ = SheetLimit::StringBytes;
  else if (count > kMaxCells)
    limit_ = SheetLimit::Cells;
  else if (bytes > kMaxTextBytes)
    limit_ = SheetLimit::TextBytes;
  if (limit_ != SheetLimit::None) return false;
  cells_ = count;
  textBytes_ = bytes;
  if (!storage_) storage_ = std::make_unique<Storage>();
  StoredCell stored;
  stored.column = column;
  if (cell.IsNumber())
    stored.number = cell.number;
  else
    stored.text = Keep(std::move(cell.text));
  if (holds) {
    const bool dropped = held->text != 0;
    *held = stored;
    if (dropped) DropText();  // after the cell holds its new text: the gathering keeps it
    return true;
  }
  if (cells == nullptr) {
    cells = RowFor(row, true);
    held = cells->end();
  }
  // When the column was not held, Find gave the first cell to its right or the end, so inserting
  // there keeps the order that Find relies on: column 2 goes between 0 and 5.
  if (held == cells->end())
    cells->push_back(stored);
  else
    cells->insert(held, stored);
  return true;
}

// Gives a French clause without capital or full stop, to be set into a longer message;
// SheetLimit::None gives an empty string.
std::string LimitText(SheetLimit limit) {
  switch (limit) {
    case SheetLimit::Cells:
      return "une de ses feuilles a plus de " + tvk::text::Grouped(kMaxCells) + " cellules, le plus que Parlux lise";
    case SheetLimit::StringBytes:
      return "un de ses textes dépasse " + tvk::text::Grouped(kMaxStringBytes / 1024) + " Ko, le plus que Parlux lise";
    case SheetLimit::TextBytes:
      return "ses textes dépassent " + tvk::text::Grouped(kMaxTextBytes / (1024 * 1024)) +
             " Mo en tout, le plus que Parlux lise";
    case SheetLimit::UnpackedBytes:
      return "son contenu dépasse " + tvk::text::Grouped(static_cast<long long>(kMaxUnpackedBytes / (1024 * 1024))) +
             " Mo une fois décompressé, le plus que Parlux lise";
    case SheetLimit::None: break;
  }
  return std::string();
}

SheetReading TooLargeReading(SheetLimit limit) {
  SheetReading reading;
  reading.status = ReadStatus::TooLarge;
  reading.limit = limit;
  return reading;
}

// A missing storage, row or cell yields a default cell, and looking never creates a row. The cell
// is returned by value, so it stays usable after the sheet changes.
SheetCell SheetData::At(int row, int column) const {
  if (!storage_) return SheetCell();
  const auto r = storage_->rows.find(row);
  if (r == storage_->rows.end()) return SheetCell();
  Row& cells = r->second;  // the storage is held by pointer: its rows are not const here
  const auto c = Find(cells, column);
  return c == cells.end() || c->column != column ? SheetCell() : Cell(*c);
}

int SheetData::RowWidth(int row) const {
  if (!storage_) return 0;
  const auto r = storage_->rows.find(row);
  if (r == storage_->rows.end() || r->second.empty()) return 0;
  // The width runs to the last cell and counts gaps: cells in columns 0 and 4 give 5.
  return r->second.back().column + 1;
}

// Works on its own copy of the text. With a decimal comma "1,5" is read as 1.5, while "1.234,5"
// turns into "1.234.5" and is refused, so thousands separators are not accepted.
bool ParseNumber(std::string text, bool decimalComma, double& value) {
  if (decimalComma) {
    for (char& c : text)
      if (c == ',') c = '.';
  }
  return ParseNumber(std::string_view(text), value);
}

// The whole text, apart from blanks around it, must be one finite number; otherwise the result is
// false and `value` keeps what it held. The decimal sign is a point whatever the locale.
bool ParseNumber(std::string_view digits, double& value) {
  // The blanks around it, looked for a character at a time (a number is a few of them).
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!digits.empty() && blank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && blank(digits.back())) digits.remove_suffix(1);
  if (digits.empty()) return false;
  // std::from_chars refuses a leading plus, so it is removed here, but not before a minus, or
  // "+-5" would pass as -5.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed,
                                         std::chars_format::general);
  // The end check refuses "12 kg", where parsing stops after 12, and the finite check refuses
  // "inf" and "nan", which std::from_chars accepts.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

// Compared as Unicode, so accented letters also match without regard to case, and blanks around
// either name are ignored.
bool SameSheetName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).trimmed().compare(QString::fromStdString(b).trimmed(),
                                                     Qt::CaseInsensitive) == 0;
}

// The first match wins when several names differ only in case or outer blanks; -1 means none.
int FindSheet(const std::vector<std::string>& names, const std::string& wanted) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameSheetName(names[i], wanted)) return static_cast<int>(i);
  return -1;
}

namespace {

// Files larger than this are not spreadsheets a user turns into one curve.
constexpr std::streamoff kMaxFileBytes = 256LL * 1024 * 1024;

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the position cannot be told. The size is checked before the buffer is
  // made, so an oversized file costs no memory.
  if (size < 0 || size > kMaxFileBytes) return false;
  in.seekg(0, std::ios::beg);
  SizeLargeText(bytes, static_cast<std::size_t>(size));
  in.read(bytes.data(), size);
  // Cut to what was really read, in case the file became shorter after it was measured.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

std::string LowerExtension(const std::string& path) {
  const QString name = QString::fromStdString(path);
  const int slash = name.lastIndexOf('/');
  const int dot = name.lastIndexOf('.');
  // A dot before the last slash belongs to a directory: "/data.v2/curve" has no extension. With
  // neither dot nor slash both are -1, which also ends here.
  if (dot <= slash) return std::string();
  return name.mid(dot).toLower().toStdString();
}

}  // namespace

// Chooses the reader by the extension alone, in either case; an unknown or missing one is read as
// delimited text. ReadXls opens the path itself, so it is called before the file is loaded.
SheetReading ReadSheet(const std::string& path, const std::string& sheetName) {
  try {
    const std::string extension = LowerExtension(path);
    if (extension == ".xls") return ReadXls(path, sheetName);
    std::string bytes;
    if (!ReadBytes(path, bytes)) return SheetReading();
    if (extension == ".xlsx") return ReadXlsx(bytes, sheetName);
    if (extension == ".ods") return ReadOds(bytes, sheetName);
    return ReadDelimitedText(bytes, sheetName);
  } catch (...) {
    // Exceptions, such as the arena's bad_alloc, end here as a default reading, the same result as
    // for a file that cannot be read.
    return SheetReading();
  }
}

}  // namespace parlux
