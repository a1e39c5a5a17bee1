// The number cells of a legacy ".xls" sheet read from the workbook stream's own records:
// FreeXL reports no formula cells, and this reading gives them their cached results, with the
// numbers and dates under the same date rule as the other workbook formats. The compound file
// is opened with libgsf's OLE2 reader; the records are those of BIFF5 and BIFF8.
#include "converter/sheet.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QString>

#include <cstring>
#include <map>

namespace parlux {

namespace {

constexpr unsigned kBof = 0x0809;
constexpr unsigned kEof = 0x000A;
constexpr unsigned kBoundSheet = 0x0085;
constexpr unsigned kDateMode = 0x0022;
constexpr unsigned kFilePass = 0x002F;
constexpr unsigned kXf = 0x00E0;
constexpr unsigned kFormat = 0x041E;
constexpr unsigned kFormula = 0x0006;
constexpr unsigned kString = 0x0207;
constexpr unsigned kNumber = 0x0203;
constexpr unsigned kRk = 0x027E;
constexpr unsigned kMulRk = 0x00BD;
// A workbook stream larger than this is no workbook a user turns into one curve.
constexpr gsf_off_t kMaxStreamBytes = 256LL * 1024 * 1024;

// Releases a GObject when the reading ends.
template <typename T>
struct GObjectRef {
  T* p = nullptr;
  ~GObjectRef() {
    if (p != nullptr) g_object_unref(p);
  }
};

// One record of the stream: its type and its bytes.
struct Record {
  unsigned type = 0;
  std::string_view data;
};

class Records {
 public:
  Records(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}
  bool Next(Record& record) {
    if (at_ + 4 > stream_.size()) return false;
    record.type = U16(stream_, at_);
    const std::size_t size = U16(stream_, at_ + 2);
    if (at_ + 4 + size > stream_.size()) return false;
    record.data = stream_.substr(at_ + 4, size);
    at_ += 4 + size;
    return true;
  }
  static unsigned U16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
  }
  static std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

 private:
  std::string_view stream_;
  std::size_t at_;
};

double F64(std::string_view b, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[at + i]);
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An RK number: a double's high 30 bits or a 30-bit integer, divided by 100 when flagged.
double RkValue(std::uint32_t rk) {
  double value = 0.0;
  if ((rk & 2) != 0) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) != 0 ? value / 100.0 : value;
}

// A string of `count` characters at `at`: BIFF8 has a flags byte (UTF-16 or one byte per
// character, rich-text and extension counts to skip), BIFF5 one byte per character.
std::string StringAt(std::string_view b, std::size_t at, std::size_t count, bool biff8) {
  bool wide = false;
  if (biff8) {
    if (at >= b.size()) return std::string();
    const unsigned flags = static_cast<unsigned char>(b[at++]);
    wide = (flags & 1) != 0;
    if ((flags & 8) != 0) at += 2;
    if ((flags & 4) != 0) at += 4;
  }
  if (at > b.size()) return std::string();
  const std::size_t available = (b.size() - at) / (wide ? 2 : 1);
  count = std::min(count, available);
  if (!wide) return QString::fromLatin1(b.data() + at, static_cast<qsizetype>(count)).toStdString();
  std::u16string units(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(Records::U16(b, at + 2 * i));
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(count)).toStdString();
}

bool ReadStream(const std::string& path, std::string& bytes) {
  gsf_init();
  GObjectRef<GsfInput> file{gsf_input_stdio_new(path.c_str(), nullptr)};
  if (file.p == nullptr) return false;
  GObjectRef<GsfInfile> ole{gsf_infile_msole_new(file.p, nullptr)};
  if (ole.p == nullptr) return false;
  GObjectRef<GsfInput> stream{gsf_infile_child_by_name(ole.p, "Workbook")};
  if (stream.p == nullptr) stream.p = gsf_infile_child_by_name(ole.p, "Book");
  if (stream.p == nullptr) return false;
  const gsf_off_t size = gsf_input_size(stream.p);
  if (size <= 0 || size > kMaxStreamBytes) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return gsf_input_read(stream.p, bytes.size(), reinterpret_cast<guint8*>(bytes.data())) != nullptr;
}

// What the workbook's global records say of its sheets and formats.
struct Globals {
  bool biff8 = true;
  bool from1904 = false;
  std::vector<std::pair<std::string, std::uint32_t>> sheets;  // name, offset of its records
  std::vector<unsigned> cellFormats;                            // number format of each XF
  std::map<unsigned, std::string> formats;                      // the formats spelt out

  DateKind KindOf(unsigned xf) const {
    if (xf >= cellFormats.size()) return DateKind::None;
    const auto format = formats.find(cellFormats[xf]);
    if (format != formats.end()) return DateKindOfFormat(format->second);
    return DateKindOfBuiltinFormat(static_cast<int>(cellFormats[xf]));
  }
};

bool ReadGlobals(std::string_view stream, Globals& globals) {
  Records records(stream, 0);
  Record r;
  if (!records.Next(r) || r.type != kBof || r.data.size() < 2) return false;
  globals.biff8 = Records::U16(r.data, 0) >= 0x0600;
  while (records.Next(r) && r.type != kEof) {
    const std::string_view d = r.data;
    if (r.type == kFilePass) return false;  // encrypted
    if (r.type == kDateMode && d.size() >= 2) globals.from1904 = Records::U16(d, 0) != 0;
    if (r.type == kXf && d.size() >= 4) globals.cellFormats.push_back(Records::U16(d, 2));
    if (r.type == kFormat && d.size() >= 3) {
      const unsigned id = Records::U16(d, 0);
      globals.formats[id] = globals.biff8 ? (d.size() >= 5 ? StringAt(d, 4, Records::U16(d, 2), true) : std::string())
                                          : StringAt(d, 3, static_cast<unsigned char>(d[2]), false);
    }
    if (r.type == kBoundSheet && d.size() >= 8)
      globals.sheets.emplace_back(StringAt(d, 7, static_cast<unsigned char>(d[6]), globals.biff8),
                                  Records::U32(d, 0));
  }
  return true;
}

}  // namespace

bool ReadXlsNumberCells(const std::string& path, const std::string& sheetName, SheetData& cells) {
  std::string stream;
  Globals globals;
  if (!ReadStream(path, stream) || !ReadGlobals(stream, globals)) return false;
  std::vector<std::string> names;
  for (const auto& sheet : globals.sheets) names.push_back(sheet.first);
  const int index = FindSheet(names, sheetName);
  if (index < 0) return false;
  Records records(stream, globals.sheets[static_cast<std::size_t>(index)].second);
  Record r;
  if (!records.Next(r) || r.type != kBof) return false;

  // A number under the cell's format: a date or time text under a date format.
  auto put = [&](unsigned row, unsigned column, unsigned xf, double value) {
    std::string text;
    const DateKind kind = globals.KindOf(xf);
    if (kind != DateKind::None && SerialDateText(value, kind, globals.from1904, text))
      return cells.Set(static_cast<int>(row), static_cast<int>(column), SheetCell::Text(text));
    return cells.Set(static_cast<int>(row), static_cast<int>(column), SheetCell::Number(value));
  };
  int depth = 1;  // charts inside the sheet have their own BOF ... EOF
  unsigned stringRow = 0, stringColumn = 0;
  bool stringPending = false;
  while (depth > 0 && records.Next(r)) {
    const std::string_view d = r.data;
    if (r.type == kBof) ++depth;
    if (r.type == kEof) --depth;
    if (depth != 1) continue;
    if (r.type == kNumber && d.size() >= 14) {
      if (!put(Records::U16(d, 0), Records::U16(d, 2), Records::U16(d, 4), F64(d, 6))) return false;
    } else if (r.type == kRk && d.size() >= 10) {
      if (!put(Records::U16(d, 0), Records::U16(d, 2), Records::U16(d, 4), RkValue(Records::U32(d, 6))))
        return false;
    } else if (r.type == kMulRk && d.size() >= 6) {
      const unsigned row = Records::U16(d, 0);
      const unsigned first = Records::U16(d, 2);
      for (std::size_t i = 0; 4 + 6 * (i + 1) + 2 <= d.size(); ++i) {
        const std::size_t at = 4 + 6 * i;
        if (!put(row, first + static_cast<unsigned>(i), Records::U16(d, at), RkValue(Records::U32(d, at + 2))))
          return false;
      }
    } else if (r.type == kFormula && d.size() >= 20) {
      const unsigned row = Records::U16(d, 0);
      const unsigned column = Records::U16(d, 2);
      stringPending = false;
      if (Records::U16(d, 12) != 0xFFFF) {
        if (!put(row, column, Records::U16(d, 4), F64(d, 6))) return false;
      } else if (d[6] == 0) {  // a text: the STRING record that follows holds it
        stringPending = true;
        stringRow = row;
        stringColumn = column;
      } else if (d[6] == 1) {
        cells.Set(static_cast<int>(row), static_cast<int>(column), SheetCell::Text(d[8] != 0 ? "VRAI" : "FAUX"));
      }
      // Errors and empty texts leave the cell empty.
    } else if (r.type == kString && stringPending && d.size() >= 2) {
      stringPending = false;
      cells.Set(static_cast<int>(stringRow), static_cast<int>(stringColumn),
                SheetCell::Text(StringAt(d, 2, Records::U16(d, 0), globals.biff8)));
    }
  }
  return true;
}

}  // namespace parlux
