// ".xlsx" workbooks read part by part with the XML parser: the package's relationships, the
// workbook's sheets, the number format of each cell format, the shared strings, then the
// cells of the one sheet asked for, numbers by std::from_chars on the text XML gives.
#include "converter/sheet.h"
#include "converter/xml_stream.h"
#include "converter/zip_archive.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace parlux {

namespace {

// The spreadsheet namespaces of the transitional and the strict form of the format.
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelations = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kPackageRelations = "http://schemas.openxmlformats.org/package/2006/relationships";

bool IsMain(const XmlName& name, std::string_view local) {
  return name.local == local && (name.uri == kMain || name.uri == kStrictMain);
}

// Row and column (from 0) of an "A1" reference ("B12", "$C$3"); false when it is not one.
bool CellReference(std::string_view reference, int& row, int& column) {
  std::size_t i = 0;
  auto skipDollar = [&] {
    if (i < reference.size() && reference[i] == '$') ++i;
  };
  skipDollar();
  long letters = 0;
  const std::size_t lettersStart = i;
  for (; i < reference.size() && ((reference[i] >= 'A' && reference[i] <= 'Z') || (reference[i] >= 'a' && reference[i] <= 'z')); ++i) {
    letters = letters * 26 + ((reference[i] & ~0x20) - 'A' + 1);
    if (letters > SheetData::kMaxColumns) return false;
  }
  if (i == lettersStart) return false;
  skipDollar();
  long number = 0;
  const std::size_t digitsStart = i;
  for (; i < reference.size() && reference[i] >= '0' && reference[i] <= '9'; ++i) {
    number = number * 10 + (reference[i] - '0');
    if (number > SheetData::kMaxRows) return false;
  }
  if (i == digitsStart || i != reference.size() || number == 0) return false;
  row = static_cast<int>(number - 1);
  column = static_cast<int>(letters - 1);
  return true;
}

// Appends a piece of text to a text being read, never beyond one byte past the cap of a
// text: the sheet then refuses the cell, and no text grows without bound.
void AppendCapped(std::string& text, std::string_view piece) {
  const auto room = static_cast<std::size_t>(kMaxStringBytes) + 1 - std::min<std::size_t>(text.size(), kMaxStringBytes + 1);
  text.append(piece.substr(0, std::min(room, piece.size())));
}

// The parts of the package, each unpacked when first asked for.
class Package {
 public:
  explicit Package(std::string_view bytes) : bytes_(bytes) {}
  bool Open(bool& tooLarge) { return ReadZipDirectory(bytes_, members_, &tooLarge); }

  /// The unpacked part; false when the package has none of that name or it does not unpack.
  bool Part(const std::string& name, std::string& data) const {
    for (const ZipMember& member : members_)
      if (member.name == name) return UnpackZipMember(bytes_, member, data);
    return false;
  }
  bool Has(const std::string& name) const {
    return std::any_of(members_.begin(), members_.end(), [&name](const ZipMember& m) { return m.name == name; });
  }

 private:
  std::string_view bytes_;
  std::vector<ZipMember> members_;
};

// The part a relationship names, from the part that holds it: a target from the package's
// root ("/xl/workbook.xml") or relative to the source's folder, "." and ".." resolved.
std::string ResolvePart(const std::string& source, std::string_view target) {
  std::string path;
  if (!target.starts_with('/')) path = source.substr(0, source.rfind('/') + 1);
  path.append(target);
  std::vector<std::string> segments;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string segment = path.substr(at, slash - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = slash + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
  return resolved;
}

// The relationships of one part ("<folder>/_rels/<name>.rels"): identifier, type and target.
struct Relationship {
  std::string id, type, target;
};

class RelationshipsPart final : public XmlHandler {
 public:
  std::vector<Relationship> relationships;

  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    if (!name.Is(kPackageRelations, "Relationship") || attributes.Value({}, "TargetMode") == "External") return;
    relationships.push_back({std::string(attributes.Value({}, "Id")), std::string(attributes.Value({}, "Type")),
                             std::string(attributes.Value({}, "Target"))});
  }
  void End(const XmlName&) override {}
  void Text(std::string_view) override {}
};

std::string RelationshipsOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// The relationships of `source`; false when the package holds them but they cannot be read.
bool ReadRelationships(const Package& package, const std::string& source, std::vector<Relationship>& out) {
  const std::string name = RelationshipsOf(source);
  out.clear();
  if (!package.Has(name)) return true;
  std::string xml;
  RelationshipsPart part;
  if (!package.Part(name, xml) || ParseXml(xml, part) != XmlOutcome::Read) return false;
  out = std::move(part.relationships);
  return true;
}

// The part of the first relationship whose type ends with `/kind`; empty when there is none.
std::string PartOfType(const std::vector<Relationship>& relationships, const std::string& source, std::string_view kind) {
  for (const Relationship& relationship : relationships) {
    const std::string_view type = relationship.type;
    if (type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/')
      return ResolvePart(source, relationship.target);
  }
  return std::string();
}

// The workbook part: its sheets (name and relationship) and its date origin.
class WorkbookPart final : public XmlHandler {
 public:
  std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship
  bool from1904 = false;

  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    if (IsMain(name, "sheet")) {
      bool found = false;
      std::string_view relation = attributes.Value(kRelations, "id", &found);
      if (!found) relation = attributes.Value(kStrictRelations, "id");
      sheets.emplace_back(std::string(attributes.Value({}, "name")), std::string(relation));
    } else if (IsMain(name, "workbookPr")) {
      from1904 = TrueValue(attributes.Value({}, "date1904"));
    }
  }
  void End(const XmlName&) override {}
  void Text(std::string_view) override {}
};

// The styles part: of each cell format ("cellXfs") the kind of its number format, from the
// formats the part spells out ("numFmts") or the numbered ones the format defines.
class StylesPart final : public XmlHandler {
 public:
  /// The kind of every cell format, by its number.
  std::vector<DateKind> CellFormatKinds() {
    // The first format spelled out under a number counts; one look-up a cell format.
    std::stable_sort(formats_.begin(), formats_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DateKind> kinds;
    kinds.reserve(cellFormats_.size());
    for (const std::uint32_t id : cellFormats_) {
      const auto spelled = std::lower_bound(formats_.begin(), formats_.end(), id,
                                            [](const auto& format, std::uint32_t i) { return format.first < i; });
      kinds.push_back(spelled != formats_.end() && spelled->first == id ? spelled->second
                                                                        : DateKindOfBuiltinFormat(static_cast<int>(id)));
    }
    return kinds;
  }

  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    long long id = 0;
    if (IsMain(name, "cellXfs")) {
      inCellFormats_ = true;
    } else if (IsMain(name, "numFmt")) {
      if (WholeNumberValue(attributes.Value({}, "numFmtId"), id) && id <= UINT32_MAX)
        formats_.emplace_back(static_cast<std::uint32_t>(id), DateKindOfFormat(attributes.Value({}, "formatCode")));
    } else if (IsMain(name, "xf") && inCellFormats_) {
      cellFormats_.push_back(WholeNumberValue(attributes.Value({}, "numFmtId"), id) && id <= UINT32_MAX
                                 ? static_cast<std::uint32_t>(id)
                                 : 0);
    }
  }
  void End(const XmlName& name) override {
    if (IsMain(name, "cellXfs")) inCellFormats_ = false;
  }
  void Text(std::string_view) override {}

 private:
  std::vector<std::pair<std::uint32_t, DateKind>> formats_;  // identifier, kind
  std::vector<std::uint32_t> cellFormats_;                  // number format of each cell format
  bool inCellFormats_ = false;
};

// The text of a string item (<si> of the shared strings, <is> of a cell): its <t> runs,
// phonetic guides (<rPh>) left out.
class StringItem {
 public:
  void Begin() {
    text_.clear();
    phonetic_ = 0;
    inRun_ = false;
  }
  void Start(const XmlName& name) {
    if (IsMain(name, "rPh")) ++phonetic_;
    if (IsMain(name, "t")) inRun_ = phonetic_ == 0;
  }
  void End(const XmlName& name) {
    if (IsMain(name, "rPh")) --phonetic_;
    if (IsMain(name, "t")) inRun_ = false;
  }
  void Text(std::string_view text) {
    if (inRun_) AppendCapped(text_, text);
  }
  const std::string& Content() const { return text_; }

 private:
  std::string text_;
  int phonetic_ = 0;
  bool inRun_ = false;
};

// The shared strings, in one block of bytes (so that a million empty strings cost 4 bytes
// each); the texts longer than a text kept in place are made once, shared by every cell
// that shows them. The strings are held to the caps of a text and of all texts.
class SharedStringsPart final : public XmlHandler {
 public:
  /// As a piece of the strings read in pieces, the strings of its piece alone.
  explicit SharedStringsPart(bool piece = false) : piece_(piece) {}

  SheetLimit Limit() const { return limit_; }

  SharedText At(long long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= ends_.size()) return SharedText();
    const auto i = static_cast<std::size_t>(index);
    if (const auto held = long_.find(i); held != long_.end()) return held->second;
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return SharedText(std::string_view(bytes_).substr(begin, ends_[i] - begin));
  }

  /// Adds the strings a piece read after those read so far; false when they pass the cap
  /// of all texts.
  bool Absorb(SharedStringsPart& piece) {
    if (static_cast<long long>(bytes_.size() + piece.bytes_.size()) > kMaxTextBytes) {
      limit_ = SheetLimit::TextBytes;
      return false;
    }
    const std::size_t first = ends_.size();
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_ += piece.bytes_;
    ends_.reserve(ends_.size() + piece.ends_.size());
    for (const std::uint32_t end : piece.ends_) ends_.push_back(end + offset);
    for (auto& [index, text] : piece.long_) long_.emplace(first + index, std::move(text));
    return true;
  }

  void Start(const XmlName& name, const XmlAttributes&) override {
    if (IsMain(name, "si")) {
      inItem_ = true;
      item_.Begin();
      if (!piece_) CutHere();
    } else if (inItem_) {
      item_.Start(name);
    }
  }
  void End(const XmlName& name) override {
    if (!inItem_) return;
    if (!IsMain(name, "si")) {
      item_.End(name);
      return;
    }
    inItem_ = false;
    const std::string& text = item_.Content();
    if (static_cast<long long>(text.size()) > kMaxStringBytes) {
      limit_ = SheetLimit::StringBytes;
    } else if (static_cast<long long>(bytes_.size() + text.size()) > kMaxTextBytes) {
      limit_ = SheetLimit::TextBytes;
    }
    if (limit_ != SheetLimit::None) {
      Stop();
      return;
    }
    if (text.size() > kInPlace) long_.emplace(ends_.size(), SharedText(text));
    bytes_ += text;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  void Text(std::string_view text) override {
    if (inItem_) item_.Text(text);
  }

 private:
  // Texts up to this length are kept in place by every cell (SharedText), not shared.
  static constexpr std::size_t kInPlace = 23;

  bool piece_;
  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // where each string ends in bytes_
  std::unordered_map<std::size_t, SharedText> long_;
  StringItem item_;
  bool inItem_ = false;
  SheetLimit limit_ = SheetLimit::None;
};

// The shared strings part read, in pieces at once when it is large; null when it is
// damaged or passes a cap (then `limit` names it).
std::unique_ptr<SharedStringsPart> ReadSharedStrings(std::string_view xml, SheetLimit& limit) {
  auto strings = std::make_unique<SharedStringsPart>();
  std::vector<std::unique_ptr<XmlHandler>> pieces;
  XmlOutcome outcome = ParseXml(xml, *strings, [] { return std::make_unique<SharedStringsPart>(true); }, pieces);
  for (std::size_t i = 0; outcome == XmlOutcome::Read && i < pieces.size(); ++i)
    if (!strings->Absorb(static_cast<SharedStringsPart&>(*pieces[i]))) outcome = XmlOutcome::Stopped;
  pieces.clear();
  if (outcome == XmlOutcome::Retry) {
    // The pieces could not stand for the whole: read again whole.
    strings = std::make_unique<SharedStringsPart>();
    outcome = ParseXml(xml, *strings);
  }
  limit = strings->Limit();
  if (outcome != XmlOutcome::Read) strings.reset();
  return strings;
}

// A cell read, with its position.
struct PlacedCell {
  int row;
  int column;
  SheetCell cell;
};

// The cells of a sheet as they are read, put into the sheet in row and column order: cells
// that come in that order (as every writer writes them) go straight in; the others wait, and
// the sheet is then made again from all its cells sorted once, so that cells written in any
// order cost a sort, never an insertion each.
class OrderedCells {
 public:
  explicit OrderedCells(SheetData& sheet) : sheet_(sheet) {}

  /// False when the sheet meets a cap.
  bool Put(int row, int column, SheetCell cell) {
    if (late_.empty() && (row > row_ || (row == row_ && column > column_))) {
      row_ = row;
      column_ = column;
      return sheet_.Set(row, column, std::move(cell)) || sheet_.Limit() == SheetLimit::None;
    }
    late_.push_back({row, column, std::move(cell)});
    return true;
  }

  /// True while every cell came in row and column order: each went straight into the sheet.
  bool InOrder() const { return late_.empty(); }

  /// Moves the rows of `later` below the sheet's when its cells, in their order, would all
  /// go straight in; false, and nothing moved, otherwise (or when they would meet a cap).
  bool AppendRows(SheetData& later) {
    int row = -1;
    int column = -1;
    if (!late_.empty() || !later.LastCell(row, column) || !sheet_.AppendRows(std::move(later))) return false;
    row_ = row;
    column_ = column;
    return true;
  }

  /// Puts the cells that came out of order; false when the sheet meets a cap.
  bool Finish() {
    if (late_.empty()) return true;
    std::vector<PlacedCell> cells;
    sheet_.ForEach([&cells](int row, int column, const SheetCell& cell) { cells.push_back({row, column, cell}); });
    cells.insert(cells.end(), std::make_move_iterator(late_.begin()), std::make_move_iterator(late_.end()));
    late_.clear();
    // The last written of one position is kept: the sort keeps the order of equal positions.
    std::stable_sort(cells.begin(), cells.end(), [](const PlacedCell& a, const PlacedCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    sheet_ = SheetData();
    for (PlacedCell& placed : cells)
      if (!sheet_.Set(placed.row, placed.column, std::move(placed.cell)) && sheet_.Limit() != SheetLimit::None)
        return false;
    return true;
  }

 private:
  SheetData& sheet_;
  int row_ = -1;
  int column_ = -1;
  std::vector<PlacedCell> late_;
};

// The cell elements each piece of a worksheet read in pieces has met so far, and the bytes of
// the texts of the cells it has put, in the pieces' order (the first piece, then the others),
// noted as it goes: what a piece has met after the least the pieces before it have met tells
// when it has passed the cap of a sheet's cells, so that it stops where a reading of the
// whole has stopped. The texts tell where a reading of the whole has met the cap of texts
// when the pieces' cells all follow each other in order, which is then checked.
class CellCounts {
 public:
  // A piece notes its count, and looks at those before it, once this many cells: often enough
  // that a piece reads little past the cap, seldom enough that the pieces share no cache
  // line at every cell.
  static constexpr long long kNoteEvery = 256;

  void Note(std::size_t piece, long long count) { counts_[piece].cells.store(count, std::memory_order_relaxed); }
  void NoteTexts(std::size_t piece, long long bytes) { counts_[piece].texts.store(bytes, std::memory_order_relaxed); }
  /// The least count of the cell elements before the piece.
  long long Before(std::size_t piece) const { return SumBefore(piece, &Count::cells); }
  /// The least bytes of the texts put before the piece.
  long long TextsBefore(std::size_t piece) const { return SumBefore(piece, &Count::texts); }

 private:
  struct alignas(64) Count {
    std::atomic<long long> cells{0};
    std::atomic<long long> texts{0};
  };
  long long SumBefore(std::size_t piece, std::atomic<long long> Count::*noted) const {
    long long before = 0;
    for (std::size_t i = 0; i < piece; ++i) before += (counts_[i].*noted).load(std::memory_order_relaxed);
    return before;
  }
  std::array<Count, kMaxXmlPieceCount> counts_;
};

// The cells of a worksheet: each <row> and <c> with its position (written, or following the
// one before as the format allows), its type and cell format, and its value. Every <c> counts
// against the cap of a sheet's cells, empty or not, so that no sheet costs more than a
// million cells' work.
class WorksheetPart final : public XmlHandler {
 public:
  /// Reads into `sheet`, or, without one, as a piece of a worksheet read in pieces (`piece`
  /// from 1, `counts` shared by the pieces): into a sheet of its own, from a place where the
  /// rows written before are not known (a row or cell that would follow them without its own
  /// position makes it stop).
  WorksheetPart(const SharedStringsPart& strings, const std::vector<DateKind>& kinds, bool from1904, SheetData* sheet,
                CellCounts& counts, std::size_t piece = 0)
      : strings_(strings),
        kinds_(kinds),
        from1904_(from1904),
        piece_(sheet == nullptr),
        sheet_(sheet != nullptr ? *sheet : own_),
        cells_(sheet_),
        counts_(counts),
        index_(piece),
        positionKnown_(!piece_) {}

  /// The cap the sheet met, if any.
  SheetLimit Limit() const { return limit_ != SheetLimit::None ? limit_ : sheet_.Limit(); }
  /// Puts the cells that came out of order; false when the sheet meets a cap.
  bool Finish() { return cells_.Finish(); }
  /// The cell elements read, empty ones too.
  long long Written() const { return count_; }
  /// True while every cell came in row and column order (none waits for Finish).
  bool InOrder() const { return cells_.InOrder(); }
  /// Puts the cells a piece read after those read so far; false when the sheet meets a cap.
  bool Absorb(WorksheetPart& piece) {
    if (!piece.Finish()) return false;
    return cells_.AppendRows(piece.own_) || AbsorbPuts(piece, -1);
  }
  /// Puts the cells of a piece whose cells all came in order that the piece had put before
  /// its cell elements passed `elements`: what one reading of the whole had put before it
  /// stopped at the cap of a sheet's cells within that piece. False when the sheet meets a cap.
  bool AbsorbUntilElements(WorksheetPart& piece, long long elements) {
    long long puts = 0;
    for (const PutMark& mark : piece.putMarks_)
      if (mark.written <= elements) puts = mark.puts;
    return AbsorbPuts(piece, puts);
  }
  /// The bytes of the texts of the cells a piece whose cells all came in order had put before
  /// its cell elements passed `elements` (all of them when negative).
  long long TextBytesUntilElements(long long elements) const {
    if (elements < 0) return sheet_.TextBytes();
    long long bytes = 0;
    for (const PutMark& mark : putMarks_)
      if (mark.written <= elements) bytes = mark.textBytes;
    return bytes;
  }

  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    if (inCell_) {
      StartInCell(name);
      return;
    }
    if (IsMain(name, "sheetData")) {
      inData_ = true;
    } else if (inData_ && IsMain(name, "row")) {
      StartRow(attributes);
    } else if (inData_ && IsMain(name, "c")) {
      StartCell(attributes);
    }
  }

  void End(const XmlName& name) override {
    if (!inCell_) {
      if (IsMain(name, "sheetData")) {
        inData_ = false;
        counts_.Note(index_, count_);  // the piece's whole count, for the pieces after it
      }
      if (IsMain(name, "row") || IsMain(name, "sheetData")) PutRow();
      return;
    }
    if (--cellDepth_ == 0) {
      inCell_ = false;
      if (placed_) Place();
    } else if (cellDepth_ == 1) {
      if (reading_ == Reading::Value || reading_ == Reading::InlineString) reading_ = Reading::Done;
    } else if (reading_ == Reading::InlineString) {
      item_.End(name);
    }
  }

  void Text(std::string_view text) override {
    if (reading_ == Reading::Value) AppendCapped(value_, text);
    else if (reading_ == Reading::InlineString) item_.Text(text);
    // A piece of long texts and few cells looks again, now and then, whether the pieces
    // before it have passed the cap since its last cell.
    textBytes_ += static_cast<long long>(text.size());
    if (piece_ && textBytes_ >= nextLook_) {
      nextLook_ = textBytes_ + kLookEveryBytes;
      if (count_ > 0 && counts_.Before(index_) + count_ > kMaxCells) StopAsWhole();
    }
  }

 private:
  // What the cell's content is being read for: its <v>, its <is>, or nothing more; and which
  // of the two holds its value.
  enum class Reading { None, Value, InlineString, Done };
  enum class Content { None, Value, InlineString };

  // A row: its number as written, or the one after the row before; the rest of the rows may
  // be read in pieces from here.
  void StartRow(const XmlAttributes& attributes) {
    PutRow();
    long long number = 0;
    if (WholeNumberValue(attributes.Value({}, "r"), number) && number >= 1 && number <= SheetData::kMaxRows) {
      row_ = static_cast<int>(number - 1);
      positionKnown_ = true;
    } else if (!positionKnown_) {
      Stop();  // a piece cannot know which row this is
      return;
    } else {
      row_ = std::min(row_ + 1, SheetData::kMaxRows);
    }
    column_ = -1;
    inRow_ = true;
    if (!piece_) CutHere();
  }

  void StartCell(const XmlAttributes& attributes) {
    if (++count_ > kMaxCells && !piece_) {
      limit_ = SheetLimit::Cells;
      Stop();
      return;
    }
    if (count_ % CellCounts::kNoteEvery == 0 || count_ == 1 || count_ > kMaxCells) {
      counts_.Note(index_, count_);
      // Past the cap after the cells before the piece: a reading of the whole stopped here or before.
      if (piece_ && counts_.Before(index_) + count_ > kMaxCells) {
        StopAsWhole();
        return;
      }
      // The texts before the piece past their cap: a reading of the whole stopped before it.
      if (piece_ && counts_.TextsBefore(index_) > kMaxTextBytes) {
        StopAsWhole();
        return;
      }
    }
    inCell_ = true;
    cellDepth_ = 1;
    reading_ = Reading::None;
    content_ = Content::None;
    value_.clear();
    // Its type, cell format and reference: the unprefixed "t", "s" and "r", looked for at once.
    std::string_view type;
    std::string_view style;
    std::string_view reference;
    bool written = false;
    for (const XmlAttributes::Attribute& attribute : attributes.All()) {
      const std::string_view local = attribute.name.local;
      if (!attribute.name.uri.empty() || local.size() != 1) continue;
      if (local[0] == 't') type = attribute.value;
      if (local[0] == 's') style = attribute.value;
      if (local[0] == 'r') {
        reference = attribute.value;
        written = true;
      }
    }
    type_ = CollapsedValue(type);
    long long format = 0;
    format_ = WholeNumberValue(style, format) ? format : 0;
    placed_ = true;
    if (!written) {
      if (!positionKnown_) Stop();  // a piece cannot know which cell this is
      column_ = std::min(column_ + 1, SheetData::kMaxColumns);
    } else if (CellReference(CollapsedValue(reference), row_, column_)) {
      positionKnown_ = true;
    } else {
      placed_ = false;
    }
  }

  // The first <v> or <is> among the cell's own elements holds its value.
  void StartInCell(const XmlName& name) {
    ++cellDepth_;
    if (cellDepth_ == 2 && reading_ == Reading::None) {
      if (IsMain(name, "v")) {
        reading_ = Reading::Value;
        content_ = Content::Value;
      } else if (IsMain(name, "is")) {
        reading_ = Reading::InlineString;
        content_ = Content::InlineString;
        item_.Begin();
      }
    } else if (reading_ == Reading::InlineString) {
      item_.Start(name);
    }
  }

  // The first `puts` cells a piece put (all of them when negative), put after those read so
  // far; the piece's cells go with it.
  bool AbsorbPuts(WorksheetPart& piece, long long puts) {
    bool within = true;
    long long left = puts;
    piece.own_.ForEach([&](int row, int column, const SheetCell& cell) {
      if (!within || left == 0) return;
      --left;
      within = cells_.Put(row, column, cell);
    });
    piece.own_ = SheetData();
    return within;
  }

  // The cells of a row element wait for its end, put then in column order: a row written
  // from its last column to its first costs a sort of its cells.
  void Place() {
    SheetCell cell = Value();
    if (cell.IsEmpty()) return;
    if (inRow_) {
      rowCells_.push_back({row_, column_, std::move(cell)});
    } else if (!cells_.Put(row_, column_, std::move(cell))) {
      Stop();
    } else {
      MarkPuts(1);
    }
  }

  // A piece notes, after each batch of cells put, how many cell elements it had read then and
  // how many cells it had put: where a reading of the whole would have stopped is then known
  // once the pieces before it are counted.
  // The texts it has put then are noted for the pieces after it; a piece whose texts, after
  // the least the pieces before it have put, pass the cap of texts stops as the whole would,
  // if the cells of all follow each other in order (ReadWorksheet checks that they do).
  void MarkPuts(long long put) {
    if (put == 0) return;
    const long long textBytes = sheet_.TextBytes();
    counts_.NoteTexts(index_, textBytes);
    if (!piece_) return;
    puts_ += put;
    putMarks_.push_back({count_, puts_, textBytes});
    if (textBytes >= nextTextLook_) {
      nextTextLook_ = textBytes + kLookEveryBytes;
      if (counts_.TextsBefore(index_) + textBytes > kMaxTextBytes) StopAsWhole();
    }
  }

  void PutRow() {
    inRow_ = false;
    const auto before = [](const PlacedCell& a, const PlacedCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(rowCells_.begin(), rowCells_.end(), before))
      std::stable_sort(rowCells_.begin(), rowCells_.end(), before);
    for (PlacedCell& placed : rowCells_) {
      if (!cells_.Put(placed.row, placed.column, std::move(placed.cell))) {
        Stop();
        break;
      }
    }
    MarkPuts(static_cast<long long>(rowCells_.size()));
    rowCells_.clear();
  }

  // The cell's value from its type: a number (a date or time under a date format), a shared
  // string, a boolean, an inline string, or the text the file writes (a formula's text
  // result, an error).
  SheetCell Value() const {
    if (content_ == Content::InlineString)
      return type_ == "inlineStr" ? SheetCell::Text(item_.Content()) : SheetCell();
    if (content_ == Content::None || value_.empty()) return SheetCell();
    if (type_.empty() || type_ == "n") {
      double number = 0.0;
      if (!ParseNumber(std::string_view(value_), number)) return SheetCell::Text(value_);
      const DateKind kind = format_ >= 0 && static_cast<std::size_t>(format_) < kinds_.size()
                                ? kinds_[static_cast<std::size_t>(format_)]
                                : DateKind::None;
      std::string date;
      if (kind != DateKind::None && SerialDateText(number, kind, from1904_, date)) return SheetCell::Text(date);
      return SheetCell::Number(number);
    }
    if (type_ == "s") {
      long long index = 0;
      return WholeNumberValue(value_, index) ? SheetCell::Text(strings_.At(index)) : SheetCell();
    }
    if (type_ == "b") {
      long long flag = 0;
      return SheetCell::Text(WholeNumberValue(value_, flag) && flag != 0 ? "VRAI" : "FAUX");
    }
    return SheetCell::Text(value_);
  }

  const SharedStringsPart& strings_;
  const std::vector<DateKind>& kinds_;
  bool from1904_;
  bool piece_;
  SheetData own_;  // a piece's own cells
  SheetData& sheet_;
  OrderedCells cells_;
  CellCounts& counts_;
  std::size_t index_;  // the piece's place among the pieces
  std::vector<PlacedCell> rowCells_;  // the cells of the row element being read
  long long puts_ = 0;                // a piece's cells put
  // After each batch of cells put: the cell elements read, the cells put, their texts' bytes.
  struct PutMark {
    long long written;
    long long puts;
    long long textBytes;
  };
  std::vector<PutMark> putMarks_;
  bool positionKnown_;
  // The texts' bytes read, and when a piece looks again at the pieces before it.
  static constexpr long long kLookEveryBytes = 64 * 1024;
  long long textBytes_ = 0;
  long long nextLook_ = kLookEveryBytes;
  // When a piece looks again at the texts put before it.
  long long nextTextLook_ = kLookEveryBytes;
  bool inRow_ = false;
  long long count_ = 0;
  SheetLimit limit_ = SheetLimit::None;
  bool inData_ = false;
  int row_ = -1;
  int column_ = -1;
  // The cell being read.
  bool inCell_ = false;
  int cellDepth_ = 0;
  bool placed_ = false;
  Content content_ = Content::None;
  Reading reading_ = Reading::None;
  std::string type_;
  long long format_ = 0;
  std::string value_;
  StringItem item_;
};

// The cap a sheet read in pieces meets first, its first `count` pieces all read with their
// cells in order (the last of them may have stopped where it saw the whole stop): their cells
// are put piece after piece, as one reading of the whole puts them, until the sheet meets a
// cap or the element past the cap of cells is reached; None when neither happens.
SheetLimit AbsorbUntilCap(WorksheetPart& worksheet, std::vector<std::unique_ptr<XmlHandler>>& pieces,
                          std::size_t count) {
  // Cells in order, each written once, make the sheet's texts the sum of the pieces': when the
  // cap of cells is reached and the texts before it stay within theirs, it is the one met,
  // and no cell need be put to know it.
  long long before = worksheet.Written();
  long long textBytes = worksheet.TextBytesUntilElements(-1);
  bool reached = false;
  for (std::size_t i = 0; !reached && i < count; ++i) {
    const auto& piece = static_cast<const WorksheetPart&>(*pieces[i]);
    reached = before + piece.Written() > kMaxCells;
    textBytes += piece.TextBytesUntilElements(reached ? kMaxCells - before : -1);
    before += piece.Written();
  }
  if (reached && textBytes <= kMaxTextBytes && worksheet.Limit() == SheetLimit::None) return SheetLimit::Cells;
  before = worksheet.Written();
  reached = false;
  bool within = worksheet.Limit() == SheetLimit::None;
  for (std::size_t i = 0; within && !reached && i < count; ++i) {
    auto& piece = static_cast<WorksheetPart&>(*pieces[i]);
    reached = before + piece.Written() > kMaxCells;
    within = reached ? worksheet.AbsorbUntilElements(piece, kMaxCells - before) : worksheet.Absorb(piece);
    before += piece.Written();
  }
  if (worksheet.Limit() != SheetLimit::None) return worksheet.Limit();
  return reached ? SheetLimit::Cells : SheetLimit::None;
}

// The cells of the worksheet `xml` put into `sheet`, its rows read in pieces at once when
// the sheet is large; the cap met, if any, or false when the part is damaged.
bool ReadWorksheet(std::string_view xml, const SharedStringsPart& strings, const std::vector<DateKind>& kinds,
                   bool from1904, SheetData& sheet, SheetLimit& limit) {
  {
    CellCounts counts;
    WorksheetPart worksheet(strings, kinds, from1904, &sheet, counts);
    std::vector<std::unique_ptr<XmlHandler>> pieces;
    std::size_t made = 0;
    const XmlOutcome outcome = ParseXml(xml, worksheet, [&] {
      return std::make_unique<WorksheetPart>(strings, kinds, from1904, nullptr, counts, ++made);
    }, pieces);
    // The first piece met a cap, or damage, where a reading of the whole does.
    if (outcome == XmlOutcome::Stopped && worksheet.Stopped()) {
      limit = worksheet.Limit();
      return false;
    }
    // The pieces that stand for their part of the whole: all of them, or those up to the one
    // that stopped where it saw the whole stop (the pieces after it were abandoned).
    std::size_t standing = pieces.size();
    if (outcome == XmlOutcome::Stopped)
      for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]->StoppedAsWhole()) {
          standing = i + 1;
          break;
        }
    // The cells written in those pieces count against the cap as one sheet's.
    long long written = worksheet.Written();
    bool inOrder = worksheet.InOrder();
    for (std::size_t i = 0; i < standing; ++i) {
      written += static_cast<const WorksheetPart&>(*pieces[i]).Written();
      inOrder = inOrder && static_cast<const WorksheetPart&>(*pieces[i]).InOrder();
    }
    // Past a cap: the one met first, found by putting the cells in order. A piece stopped for
    // the texts before it, when the cells put do not meet that cap after all, was wrong to:
    // the part is then read again whole.
    if ((outcome == XmlOutcome::Read || outcome == XmlOutcome::Stopped) && inOrder &&
        (written > kMaxCells || outcome == XmlOutcome::Stopped)) {
      limit = AbsorbUntilCap(worksheet, pieces, standing);
      if (limit != SheetLimit::None) return false;
    }
    if (outcome != XmlOutcome::Retry && outcome != XmlOutcome::Stopped && written <= kMaxCells) {
      bool read = outcome == XmlOutcome::Read && worksheet.Limit() == SheetLimit::None;
      for (std::size_t i = 0; read && i < pieces.size(); ++i)
        read = worksheet.Absorb(static_cast<WorksheetPart&>(*pieces[i]));
      read = read && worksheet.Finish();
      limit = worksheet.Limit();
      return read;
    }
  }
  // The pieces could not stand for the whole: the part is read again whole, which alone
  // tells how it reads.
  sheet = SheetData();
  CellCounts counts;
  WorksheetPart worksheet(strings, kinds, from1904, &sheet, counts);
  const XmlOutcome outcome = ParseXml(xml, worksheet);
  const bool read = worksheet.Limit() == SheetLimit::None && outcome == XmlOutcome::Read && worksheet.Finish();
  limit = worksheet.Limit();
  return read;
}

// Parses one part with its handler; false when the package lacks it or it is not XML.
XmlOutcome ParsePart(const Package& package, const std::string& name, XmlHandler& handler) {
  std::string xml;
  if (!package.Part(name, xml)) return XmlOutcome::Malformed;
  return ParseXml(xml, handler);
}

}  // namespace

SheetReading ReadXlsx(const std::string& bytes, const std::string& sheetName) {
  Package package(bytes);
  bool tooLarge = false;
  if (!package.Open(tooLarge)) return tooLarge ? TooLargeReading(SheetLimit::UnpackedBytes) : SheetReading();

  std::vector<Relationship> relationships;
  if (!ReadRelationships(package, "", relationships)) return SheetReading();
  std::string workbookName = PartOfType(relationships, "", "officeDocument");
  if (workbookName.empty()) workbookName = "xl/workbook.xml";
  WorkbookPart workbook;
  if (ParsePart(package, workbookName, workbook) != XmlOutcome::Read || workbook.sheets.empty()) return SheetReading();
  if (!ReadRelationships(package, workbookName, relationships)) return SheetReading();

  SheetReading reading;
  std::string sheetRelation;
  for (const auto& [name, relation] : workbook.sheets) {
    if (sheetRelation.empty() && SameSheetName(name, sheetName)) sheetRelation = relation.empty() ? " " : relation;
    reading.sheetNames.push_back(name);
  }
  if (sheetRelation.empty()) {
    reading.status = ReadStatus::NoSuchSheet;
    return reading;
  }
  std::string sheetPart;
  for (const Relationship& relationship : relationships)
    if (relationship.id == sheetRelation) sheetPart = ResolvePart(workbookName, relationship.target);
  if (sheetPart.empty()) return SheetReading();

  StylesPart styles;
  if (const std::string name = PartOfType(relationships, workbookName, "styles");
      !name.empty() && package.Has(name) && ParsePart(package, name, styles) != XmlOutcome::Read)
    return SheetReading();
  auto strings = std::make_unique<SharedStringsPart>();
  if (const std::string name = PartOfType(relationships, workbookName, "sharedStrings");
      !name.empty() && package.Has(name)) {
    std::string xml;
    SheetLimit limit = SheetLimit::None;
    strings = package.Part(name, xml) ? ReadSharedStrings(xml, limit) : nullptr;
    if (limit != SheetLimit::None) return TooLargeReading(limit);
    if (!strings) return SheetReading();
  }

  const std::vector<DateKind> kinds = styles.CellFormatKinds();
  std::string xml;
  if (!package.Part(sheetPart, xml)) return SheetReading();
  SheetLimit limit = SheetLimit::None;
  const bool read = ReadWorksheet(xml, *strings, kinds, workbook.from1904, reading.sheet, limit);
  if (limit != SheetLimit::None) return TooLargeReading(limit);
  if (!read) return SheetReading();
  reading.status = ReadStatus::Ok;
  return reading;
}

}  // namespace parlux
