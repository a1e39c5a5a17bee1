// ".xlsx" workbooks read through liborcus's import-factory interface: the factory keeps the
// sheet names and the cells of the one sheet asked for, and drops the rest. Of the styles it
// keeps only what tells a date from a number: the number format of each cell format, since
// ".xlsx" stores dates and times as numbers under a date or time format.
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include <QXmlStreamReader>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace parlux {

namespace {

namespace iface = orcus::spreadsheet::iface;

// Thrown from the import callbacks when the sheet meets a cap: the library stops there.
struct SheetFull {};

// What the library reads in place of a worksheet that is read from its own bytes.
constexpr const char* kEmptyWorksheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>";
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;

// Cell addresses in the A1 notation ("B12", "$C$3", "A1:D20"), as the workbook files write them.
class A1References final : public iface::import_reference_resolver {
 public:
  orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override {
    orcus::spreadsheet::src_address_t result{0, 0, 0};
    std::size_t i = 0;
    auto skipDollar = [&] {
      if (i < address.size() && address[i] == '$') ++i;
    };
    skipDollar();
    long column = 0;
    const std::size_t letters = i;
    for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i) {
      column = column * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
      if (column > SheetData::kMaxColumns) throw std::invalid_argument("column out of range");
    }
    skipDollar();
    long row = 0;
    const std::size_t digits = i;
    for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i) {
      row = row * 10 + (address[i] - '0');
      if (row > SheetData::kMaxRows) throw std::invalid_argument("row out of range");
    }
    if (i == letters || i != address.size() || digits == i || column == 0 || row == 0)
      throw std::invalid_argument("not a cell address");
    result.row = static_cast<row_t>(row - 1);
    result.column = static_cast<col_t>(column - 1);
    return result;
  }
  orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override {
    const std::size_t colon = range.find(':');
    const std::string_view first = range.substr(0, colon);
    const std::string_view last = colon == std::string_view::npos ? first : range.substr(colon + 1);
    return {resolve_address(first), resolve_address(last)};
  }
};

// The workbook's strings, each held once: every cell that shows one shares its bytes.
class SharedStrings final : public iface::import_shared_strings {
 public:
  const SharedText& At(std::size_t index) const {
    static const SharedText none;
    return index < strings_.size() ? strings_[index] : none;
  }

  std::size_t append(std::string_view s) override {
    strings_.emplace_back(s);
    return strings_.size() - 1;
  }
  std::size_t add(std::string_view s) override {
    const auto [found, added] = index_.emplace(std::string(s), strings_.size());
    if (added) strings_.emplace_back(s);
    return found->second;
  }
  void set_segment_font(std::size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                              orcus::spreadsheet::color_elem_t,
                              orcus::spreadsheet::color_elem_t) override {}
  void append_segment(std::string_view s) override { segments_.append(s); }
  std::size_t commit_segments() override {
    const std::size_t index = append(segments_);
    segments_.clear();
    return index;
  }

 private:
  std::vector<SharedText> strings_;
  std::unordered_map<std::string, std::size_t> index_;  // strings given by add()
  std::string segments_;
};

// The workbook's styles: only the number format of each cell format is kept. liborcus hands
// the number format's identifier: a numbered format or one the file spells out.
class Styles final : public iface::import_styles {
  using Color = orcus::spreadsheet::color_elem_t;

 public:
  /// The kind of every cell format, by its number: one look-up a cell.
  std::vector<DateKind> CellFormatKinds() const {
    std::vector<DateKind> kinds;
    kinds.reserve(cellFormats_.size());
    for (std::size_t xf = 0; xf < cellFormats_.size(); ++xf) kinds.push_back(KindOfCellFormat(xf));
    return kinds;
  }

  /// The kind of the cell format `xf`, under the ".xlsx" numbering.
  DateKind KindOfCellFormat(std::size_t xf) const {
    if (xf >= cellFormats_.size()) return DateKind::None;
    const std::size_t id = cellFormats_[xf];
    for (const auto& [identifier, code] : formats_)
      if (identifier == id) return DateKindOfFormat(code);
    return id <= 0xFFFF ? DateKindOfBuiltinFormat(static_cast<int>(id)) : DateKind::None;
  }

  void set_font_count(std::size_t) override {}
  void set_font_bold(bool) override {}
  void set_font_italic(bool) override {}
  void set_font_name(std::string_view) override {}
  void set_font_size(double) override {}
  void set_font_underline(orcus::spreadsheet::underline_t) override {}
  void set_font_underline_width(orcus::spreadsheet::underline_width_t) override {}
  void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override {}
  void set_font_underline_type(orcus::spreadsheet::underline_type_t) override {}
  void set_font_underline_color(Color, Color, Color, Color) override {}
  void set_font_color(Color, Color, Color, Color) override {}
  void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override {}
  void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override {}
  void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override {}
  void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override {}
  std::size_t commit_font() override { return fonts_++; }

  void set_fill_count(std::size_t) override {}
  void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t) override {}
  void set_fill_fg_color(Color, Color, Color, Color) override {}
  void set_fill_bg_color(Color, Color, Color, Color) override {}
  std::size_t commit_fill() override { return fills_++; }

  void set_border_count(std::size_t) override {}
  void set_border_style(orcus::spreadsheet::border_direction_t,
                        orcus::spreadsheet::border_style_t) override {}
  void set_border_color(orcus::spreadsheet::border_direction_t, Color, Color, Color, Color) override {}
  void set_border_width(orcus::spreadsheet::border_direction_t, double, orcus::length_unit_t) override {}
  std::size_t commit_border() override { return borders_++; }

  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  std::size_t commit_cell_protection() override { return protections_++; }

  void set_number_format_count(std::size_t) override {}
  void set_number_format_identifier(std::size_t id) override { format_.first = id; }
  void set_number_format_code(std::string_view code) override { format_.second = code; }
  std::size_t commit_number_format() override {
    if (formats_.size() < kMaxStyles) formats_.push_back(format_);
    format_ = {};
    return formats_.size() - 1;
  }

  void set_cell_xf_count(std::size_t) override {}
  void set_cell_style_xf_count(std::size_t) override {}
  void set_dxf_count(std::size_t) override {}
  void set_xf_font(std::size_t) override {}
  void set_xf_fill(std::size_t) override {}
  void set_xf_border(std::size_t) override {}
  void set_xf_protection(std::size_t) override {}
  void set_xf_number_format(std::size_t index) override { xfFormat_ = index; }
  void set_xf_style_xf(std::size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t) override {}
  void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t) override {}
  std::size_t commit_cell_xf() override {
    if (cellFormats_.size() < kMaxStyles) cellFormats_.push_back(xfFormat_);
    xfFormat_ = 0;
    return cellFormats_.size() - 1;
  }
  std::size_t commit_cell_style_xf() override { xfFormat_ = 0; return styleFormats_++; }
  std::size_t commit_dxf() override { xfFormat_ = 0; return differentialFormats_++; }

  void set_cell_style_count(std::size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(std::size_t) override {}
  void set_cell_style_builtin(std::size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  std::size_t commit_cell_style() override { return cellStyles_++; }

 private:
  // More formats than this are damage: the formats keep far fewer.
  static constexpr std::size_t kMaxStyles = 65536;

  std::vector<std::pair<std::size_t, std::string>> formats_;  // identifier, code
  std::pair<std::size_t, std::string> format_;
  std::vector<std::size_t> cellFormats_;  // number format of each cell format
  std::size_t xfFormat_ = 0;
  std::size_t fonts_ = 0, fills_ = 0, borders_ = 0, protections_ = 0, styleFormats_ = 0,
              differentialFormats_ = 0, cellStyles_ = 0;
};

// The date origin: ".xlsx" files may count their dates from 1904-01-01.
class GlobalSettings final : public iface::import_global_settings {
 public:
  bool From1904() const { return from1904_; }

  void set_origin_date(int year, int month, int day) override {
    from1904_ = year == 1904 && month == 1 && day == 1;
  }
  void set_default_formula_grammar(orcus::spreadsheet::formula_grammar_t grammar) override {
    grammar_ = grammar;
  }
  orcus::spreadsheet::formula_grammar_t get_default_formula_grammar() const override { return grammar_; }
  void set_character_set(orcus::character_set_t) override {}

 private:
  bool from1904_ = false;
  orcus::spreadsheet::formula_grammar_t grammar_ = orcus::spreadsheet::formula_grammar_t::unknown;
};

// The cached result of a formula cell is the cell's value.
class FormulaResults final : public iface::import_formula {
 public:
  explicit FormulaResults(SheetData* sheet) : sheet_(sheet) {}

  void set_position(row_t row, col_t col) override {
    row_ = row;
    column_ = col;
    result_ = SheetCell();
  }
  void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
  void set_shared_formula_index(std::size_t) override {}
  void set_result_string(std::string_view value) override { result_ = SheetCell::Text(std::string(value)); }
  void set_result_value(double value) override { result_ = SheetCell::Number(value); }
  void set_result_bool(bool value) override { result_ = SheetCell::Text(value ? "VRAI" : "FAUX"); }
  void set_result_empty() override { result_ = SheetCell(); }
  void commit() override {
    if (sheet_ != nullptr && !sheet_->Set(row_, column_, result_) && sheet_->Limit() != SheetLimit::None)
      throw SheetFull();
  }

 private:
  SheetData* sheet_;
  row_t row_ = 0;
  col_t column_ = 0;
  SheetCell result_;
};

// One sheet of the workbook; cells go to `sheet` when it is the one asked for, else nowhere.
class Sheet final : public iface::import_sheet {
 public:
  Sheet(SheetData* sheet, const SharedStrings& strings)
      : sheet_(sheet), strings_(strings), formulas_(sheet) {}

  iface::import_formula* get_formula() override { return &formulas_; }

  void set_auto(row_t row, col_t col, std::string_view s) override {
    double value = 0.0;
    const std::string text(s);
    Put(row, col, ParseNumber(text, false, value) ? SheetCell::Number(value) : SheetCell::Text(text));
  }
  void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex) override {
    Put(row, col, SheetCell::Text(strings_.At(sindex)));
  }
  void set_value(row_t row, col_t col, double value) override {
    Put(row, col, SheetCell::Number(value));
  }
  void set_bool(row_t row, col_t col, bool value) override {
    Put(row, col, SheetCell::Text(value ? "VRAI" : "FAUX"));
  }
  void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    const long long wholeSecond = std::llround(second);
    Put(row, col, SheetCell::Text(DateText(year, month, day, hour, minute,
                                           static_cast<int>(std::clamp(wholeSecond, 0LL, 59LL)))));
  }
  void set_format(row_t row, col_t col, std::size_t xf) override {
    if (sheet_ != nullptr && formats_.size() < kMaxFormattedCells) formats_[{row, col}] = xf;
  }
  void set_format(row_t, col_t, row_t, col_t, std::size_t) override {}
  void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override {
    if (sheet_ == nullptr) return;
    const SheetCell source = sheet_->At(src_row, src_col);
    for (row_t i = 1; i <= range_size && src_row + i < SheetData::kMaxRows; ++i)
      Put(src_row + i, src_col, source);
  }
  orcus::spreadsheet::range_size_t get_sheet_size() const override {
    return {SheetData::kMaxRows, SheetData::kMaxColumns};
  }

  /// Numbers under a date or time format become the text of that date or time.
  void ApplyDateFormats(const Styles& styles, bool from1904) {
    if (sheet_ == nullptr) return;
    for (const auto& [position, xf] : formats_) {
      const SheetCell& cell = sheet_->At(position.first, position.second);
      const DateKind kind = styles.KindOfCellFormat(xf);
      std::string text;
      if (cell.IsNumber() && kind != DateKind::None &&
          SerialDateText(cell.number, kind, from1904, text))
        sheet_->Set(position.first, position.second, SheetCell::Text(text));
    }
  }

 private:
  // A sheet cannot format more cells than it holds; beyond this the file is damaged.
  static constexpr std::size_t kMaxFormattedCells = 16 * 1024 * 1024;

  void Put(row_t row, col_t col, SheetCell cell) {
    if (sheet_ != nullptr && !sheet_->Set(row, col, std::move(cell)) && sheet_->Limit() != SheetLimit::None)
      throw SheetFull();
  }

  SheetData* sheet_;
  const SharedStrings& strings_;
  FormulaResults formulas_;
  std::map<std::pair<int, int>, std::size_t> formats_;  // cell format of each formatted cell
};

// The workbook as the library reads it. With `keepCells` false no sheet's cells are kept: the
// sheet asked for is then read from its own bytes (ReadSheetPart).
class Factory final : public iface::import_factory {
 public:
  Factory(SheetReading& reading, std::string wanted, bool keepCells)
      : reading_(reading), wanted_(std::move(wanted)), keepCells_(keepCells) {}

  const SharedStrings& Strings() const { return strings_; }
  const Styles& CellStyles() const { return styles_; }
  bool From1904() const { return settings_.From1904(); }

  iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  iface::import_styles* get_styles() override { return &styles_; }
  iface::import_global_settings* get_global_settings() override { return &settings_; }
  iface::import_reference_resolver* get_reference_resolver(
      orcus::spreadsheet::formula_ref_context_t) override {
    return &references_;
  }

  iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override {
    const std::string sheetName(name);
    const bool wanted = !found_ && SameSheetName(sheetName, wanted_);
    found_ = found_ || wanted;
    reading_.sheetNames.push_back(sheetName);
    sheets_.push_back(std::make_unique<Sheet>(wanted && keepCells_ ? &reading_.sheet : nullptr, strings_));
    return sheets_.back().get();
  }
  iface::import_sheet* get_sheet(std::string_view name) override {
    for (std::size_t i = 0; i < reading_.sheetNames.size(); ++i)
      if (reading_.sheetNames[i] == name) return sheets_[i].get();
    return nullptr;
  }
  iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= sheets_.size()) return nullptr;
    return sheets_[index].get();
  }
  void finalize() override {}

  bool Found() const { return found_; }
  /// Turns the numbers under date and time formats into their texts.
  void ApplyDateFormats() {
    for (const auto& sheet : sheets_) sheet->ApplyDateFormats(styles_, settings_.From1904());
  }

 private:
  SheetReading& reading_;
  std::string wanted_;
  bool keepCells_;
  SharedStrings strings_;
  Styles styles_;
  GlobalSettings settings_;
  A1References references_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  bool found_ = false;
};

// Reads the workbook with the library; `cells`, when given, reads the sheet asked for from its
// own bytes once the library has read the strings and styles it needs (false: damaged).
template <typename Filter>
SheetReading ReadWith(const std::string& bytes, const std::string& sheetName,
                      const std::function<bool(const Factory&, SheetData&)>& cells = nullptr) {
  SheetReading reading;
  try {
    Factory factory(reading, sheetName, !cells);
    Filter filter(&factory);
    filter.read_stream(std::string_view(bytes));
    factory.ApplyDateFormats();
    if (cells && factory.Found() && !cells(factory, reading.sheet)) {
      if (reading.sheet.Limit() != SheetLimit::None) throw SheetFull();
      return SheetReading();
    }
    if (factory.Found())
      reading.status = ReadStatus::Ok;
    else if (!reading.sheetNames.empty())
      reading.status = ReadStatus::NoSuchSheet;
  } catch (const SheetFull&) {
    reading = TooLargeReading(reading.sheet.Limit());
  } catch (...) {
    reading = SheetReading();
  }
  return reading;
}

// The unpacked bytes of the archive's member of that name; empty when it has none.
const std::string& Member(const UnpackedMembers& members, std::string_view name) {
  static const std::string none;
  for (const auto& [memberName, data] : members)
    if (memberName == name) return data;
  return none;
}

// The caps the parts' own text can be held to before any of them is parsed: the shared
// strings, one by one and together, and the cells each worksheet writes (empty ones too).
SheetLimit PartsLimit(const UnpackedMembers& members) {
  for (const auto& [name, data] : members) {
    const std::string_view xml(data);
    if (name.ends_with("sharedStrings.xml")) {
      long long total = 0;
      for (std::size_t at = 0; (at = xml.find("<si", at)) != std::string_view::npos;) {
        const std::size_t end = xml.find("</si>", at);
        const std::size_t close = xml.find('>', at);
        // "<si/>" is an empty string.
        if (close != std::string_view::npos && close > at && xml[close - 1] == '/') {
          at = close;
          continue;
        }
        const std::size_t length = (end == std::string_view::npos ? xml.size() : end) - at;
        if (static_cast<long long>(length) > kMaxStringBytes) return SheetLimit::StringBytes;
        total += static_cast<long long>(length);
        if (total > kMaxTextBytes) return SheetLimit::TextBytes;
        if (end == std::string_view::npos) break;
        at = end;
      }
    } else if (name.starts_with("xl/worksheets/") && name.ends_with(".xml")) {
      long long cells = 0;
      for (std::size_t at = 0; (at = xml.find("<c", at)) != std::string_view::npos; at += 2) {
        const char next = at + 2 < xml.size() ? xml[at + 2] : '>';
        if ((next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r') &&
            ++cells > kMaxCells)
          return SheetLimit::Cells;
      }
    }
  }
  return SheetLimit::None;
}

// Row and column (from 0) of an "A1" reference, read as the library's cell addresses are;
// false when it is not one.
bool CellPosition(QStringView reference, int& row, int& column) {
  try {
    const auto address = A1References().resolve_address(reference.toString().toStdString());
    row = static_cast<int>(address.row);
    column = static_cast<int>(address.column);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// The text runs of the string element the reader stands on (<si> or <is>), phonetic guides
// left out; the reader ends on its end. The text grows no longer than one past the cap of a
// text, which the sheet then refuses.
QString StringItemText(QXmlStreamReader& xml) {
  QString text;
  int depth = 1;
  bool phonetic = false;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (xml.name() == QLatin1String("rPh")) phonetic = true;
      if (xml.name() == QLatin1String("t") && !phonetic) {
        text += xml.readElementText();
        if (text.size() > kMaxStringBytes) text.truncate(kMaxStringBytes + 1);
        --depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
      if (xml.name() == QLatin1String("rPh")) phonetic = false;
    }
  }
  return text;
}

// The value of attribute `name` in the text of a start tag (after its element's name).
std::string_view AttributeValue(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1])) == 0) continue;
    std::size_t p = at + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])) != 0) ++p;
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])) != 0) ++p;
    if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
    const std::size_t end = tag.find(tag[p], p + 1);
    if (end == std::string_view::npos) return {};
    return tag.substr(p + 1, end - p - 1);
  }
  return {};
}

// The text of an element's content with the XML's character references replaced.
std::string XmlText(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  const QByteArray wrapped = "<t>" + QByteArray(text.data(), static_cast<qsizetype>(text.size())) + "</t>";
  QXmlStreamReader xml(wrapped);
  xml.readNextStartElement();
  return xml.readElementText().toStdString();
}

// The library reads numbers a few units in the last place off beyond exponents of about 15,
// and those below the smallest normal double as 0, and drops inline strings and what follows
// them in a sheet. The sheet is read again from its own text: numbers correctly rounded over
// the library's, and the cells it left empty filled (numbers, shared and inline strings,
// booleans, formula texts).
// The archive path of the named sheet's part, from the workbook and its relationships; empty
// when they do not name it.
std::string SheetPartPath(const UnpackedMembers& members, const std::string& sheetName) {
  constexpr auto kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  QString relation;
  {
    const std::string& workbook = Member(members, "xl/workbook.xml");
    QXmlStreamReader xml(QByteArray::fromRawData(workbook.data(), static_cast<qsizetype>(workbook.size())));
    while (!xml.atEnd() && relation.isEmpty()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet") &&
          SameSheetName(xml.attributes().value("name").toString().toStdString(), sheetName))
        relation = xml.attributes().value(kRelations, "id").toString();
    }
  }
  if (relation.isEmpty()) return std::string();
  std::string path;
  {
    const std::string& relations = Member(members, "xl/_rels/workbook.xml.rels");
    QXmlStreamReader xml(QByteArray::fromRawData(relations.data(), static_cast<qsizetype>(relations.size())));
    while (!xml.atEnd() && path.empty()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship") &&
          xml.attributes().value("Id") == relation) {
        const std::string target = xml.attributes().value("Target").toString().toStdString();
        path = target.starts_with('/') ? target.substr(1) : "xl/" + target;
      }
    }
  }
  return path;
}

void ReadCellsAgain(const UnpackedMembers& members, const std::string& sheetName, SheetData& sheet) {
  const std::string path = SheetPartPath(members, sheetName);
  if (path.empty()) return;
  std::vector<SharedText> shared;
  {
    const std::string& strings = Member(members, "xl/sharedStrings.xml");
    QXmlStreamReader xml(QByteArray::fromRawData(strings.data(), static_cast<qsizetype>(strings.size())));
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
        shared.emplace_back(StringItemText(xml).toStdString());
    }
  }
  const std::string& data = Member(members, path);
  // What a cell's <v> or <is> holds, put where the library left the cell empty or read its
  // number less exactly.
  auto value = [&](int row, int column, std::string_view type, const std::string& text) {
    const SheetCell& held = sheet.At(row, column);
    double number = 0.0;
    if (type.empty() || type == "n") {
      if ((held.IsNumber() || held.IsEmpty()) && ParseNumber(text, false, number))
        sheet.Set(row, column, SheetCell::Number(number));
    } else if (!held.IsEmpty()) {
      return;
    } else if (type == "s") {
      std::size_t index = 0;
      if (ParseNumber(text, false, number) && number >= 0 && number < static_cast<double>(shared.size()) &&
          (index = static_cast<std::size_t>(number)) == number && !shared[index].empty())
        sheet.Set(row, column, SheetCell::Text(shared[index]));
    } else if (type == "b") {
      sheet.Set(row, column, SheetCell::Text(text == "1" ? "VRAI" : "FAUX"));
    } else if (!text.empty()) {
      sheet.Set(row, column, SheetCell::Text(text));  // a formula's text, an error
    }
  };
  auto inlineText = [&](int row, int column, std::string_view type, const QString& text) {
    if (type == "inlineStr" && sheet.At(row, column).IsEmpty() && !text.isEmpty())
      sheet.Set(row, column, SheetCell::Text(text.toStdString()));
  };
  // Only a sheet whose elements carry a namespace prefix ("<x:c>") comes here (ReadXlsx reads
  // the others from their bytes): it is read with the XML reader.
  QXmlStreamReader xml(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  int row = -1, column = -1;
  bool placed = false;
  std::string type;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("c")) {
      type = xml.attributes().value("t").toString().toStdString();
      placed = CellPosition(xml.attributes().value("r"), row, column);
      continue;
    }
    if (!placed || (xml.name() != QLatin1String("v") && xml.name() != QLatin1String("is"))) continue;
    placed = false;
    if (xml.name() == QLatin1String("is"))
      inlineText(row, column, type, StringItemText(xml));
    else
      value(row, column, type, xml.readElementText().toStdString());
  }
}

// True when `text` starts with the element name `name` followed by the end of the name.
bool StartsElement(std::string_view text, std::string_view name) {
  if (!text.starts_with(name)) return false;
  if (text.size() == name.size()) return false;
  const char next = text[name.size()];
  return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next)) != 0;
}

// A row number or a string's index as the file writes it: digits alone.
bool Index(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The value of one cell of a worksheet from its type ("t"), its cell format's kind and the
// element's content: a number (a date or time under a date format), a shared string (its
// bytes shared, not copied), a boolean, an inline string, or the text the file writes (a
// formula's text result, an error).
SheetCell CellValue(std::string_view body, std::string_view type, DateKind kind, bool from1904,
                    const SharedStrings& strings) {
  std::size_t v = body.find("<v");
  while (v != std::string_view::npos && !StartsElement(body.substr(v + 1), "v")) v = body.find("<v", v + 2);
  std::size_t is = body.find("<is");
  while (is != std::string_view::npos && !StartsElement(body.substr(is + 1), "is")) is = body.find("<is", is + 3);
  if (is != std::string_view::npos && (v == std::string_view::npos || is < v)) {
    const std::size_t isEnd = body.find("</is>", is);
    if (type != "inlineStr" || isEnd == std::string_view::npos) return SheetCell();
    const std::string_view item = body.substr(is, isEnd + 5 - is);
    QXmlStreamReader reader(QByteArray(item.data(), static_cast<qsizetype>(item.size())));
    reader.readNextStartElement();
    return SheetCell::Text(StringItemText(reader).toStdString());
  }
  if (v == std::string_view::npos) return SheetCell();
  const std::size_t open = body.find('>', v);
  const std::size_t vEnd = body.find("</v>", v);
  if (open == std::string_view::npos || vEnd == std::string_view::npos || open > vEnd || body[open - 1] == '/')
    return SheetCell();
  const std::string_view raw = body.substr(open + 1, vEnd - open - 1);
  if (raw.empty()) return SheetCell();
  if (type.empty() || type == "n") {
    double number = 0.0;
    if (!ParseNumber(raw, number)) {
      // A number the file writes with character references, or no number at all: its text.
      const std::string text = XmlText(raw);
      if (!ParseNumber(text, false, number)) return SheetCell::Text(text);
    }
    std::string date;
    if (kind != DateKind::None && SerialDateText(number, kind, from1904, date)) return SheetCell::Text(std::move(date));
    return SheetCell::Number(number);
  }
  if (type == "s") {
    long long index = 0;
    return Index(raw, index) ? SheetCell::Text(strings.At(static_cast<std::size_t>(index))) : SheetCell();
  }
  if (type == "b") {
    long long flag = 0;
    return SheetCell::Text(Index(raw, flag) && flag != 0 ? "VRAI" : "FAUX");
  }
  return SheetCell::Text(XmlText(raw));
}

// The cells of a worksheet read straight from its bytes, once: each "<row>" and "<c>" with its
// position (written, or following the one before as the format allows), its type and cell
// format, and its value (CellValue). False when an element is not closed or the sheet meets a
// cap (its Limit() tells).
bool ReadSheetPart(std::string_view xml, const SharedStrings& strings, const std::vector<DateKind>& kinds,
                   bool from1904, SheetData& sheet) {
  std::size_t at = xml.find("<sheetData");
  if (at == std::string_view::npos) return true;
  int row = -1;
  int column = -1;
  while ((at = xml.find('<', at + 1)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(at + 1);
    const bool isRow = StartsElement(rest, "row");
    const bool isCell = !isRow && StartsElement(rest, "c");
    if (!isRow && !isCell) {
      if (rest.starts_with("/sheetData")) break;
      continue;
    }
    const std::size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string_view::npos) return false;
    const std::size_t nameLength = isRow ? 4 : 2;
    const std::string_view tag = xml.substr(at + nameLength, tagEnd - at - nameLength);
    at = tagEnd;
    if (isRow) {
      long long number = 0;
      row = Index(AttributeValue(tag, "r"), number) && number >= 1 && number <= SheetData::kMaxRows
                ? static_cast<int>(number - 1)
                : row + 1;
      column = -1;
      continue;
    }
    bool placed = true;
    if (const std::string_view reference = AttributeValue(tag, "r"); !reference.empty()) {
      try {
        const auto address = A1References().resolve_address(reference);
        row = static_cast<int>(address.row);
        column = static_cast<int>(address.column);
      } catch (const std::invalid_argument&) {
        placed = false;
      }
    } else {
      ++column;
    }
    if (tag.ends_with('/')) continue;
    const std::size_t close = xml.find("</c>", tagEnd);
    if (close == std::string_view::npos) return false;
    const std::string_view body = xml.substr(tagEnd + 1, close - tagEnd - 1);
    at = close + 3;
    if (!placed) continue;
    long long xf = 0;
    const DateKind kind = Index(AttributeValue(tag, "s"), xf) && xf > 0 && static_cast<std::size_t>(xf) < kinds.size()
                              ? kinds[static_cast<std::size_t>(xf)]
                              : DateKind::None;
    SheetCell cell = CellValue(body, AttributeValue(tag, "t"), kind, from1904, strings);
    if (!cell.IsEmpty() && !sheet.Set(row, column, std::move(cell)) && sheet.Limit() != SheetLimit::None)
      return false;
  }
  return true;
}

// Some writers name the workbook from the package's root in the root relationships
// ("/xl/workbook.xml"), which the library does not follow: the name is made relative.
void MakeRootTargetsRelative(UnpackedMembers& members) {
  for (auto& [name, data] : members) {
    if (name != "_rels/.rels") continue;
    for (std::size_t at; (at = data.find("Target=\"/")) != std::string::npos;) data.erase(at + 8, 1);
  }
}

}  // namespace

SheetReading ReadXlsx(const std::string& bytes, const std::string& sheetName) {
  // Every part is unpacked once: the checks, the library (given the parts stored, not
  // packed) and the second reading of the cells read the same bytes.
  UnpackedMembers members;
  {
    std::vector<ZipMember> listed;
    bool tooLarge = false;
    if (!ReadZipDirectory(bytes, listed, &tooLarge))
      return tooLarge ? TooLargeReading(SheetLimit::UnpackedBytes) : SheetReading();
    if (!UnpackAll(bytes, listed, members)) return SheetReading();
  }
  // Parts nested to exhaust a parser, and strings or cells past the caps, are refused before
  // the library reads them.
  if (!XmlMembersWithinLimits(members)) return SheetReading();
  if (const SheetLimit limit = PartsLimit(members); limit != SheetLimit::None) return TooLargeReading(limit);
  MakeRootTargetsRelative(members);
  // The sheet asked for is read once, from its own bytes: the library reads the workbook's
  // sheet names, strings and styles with every worksheet part emptied. A sheet whose elements
  // carry a namespace prefix ("<x:c>") is left to the library and read again after it.
  const std::string part = SheetPartPath(members, sheetName);
  const auto sheetPart = std::find_if(members.begin(), members.end(),
                                      [&part](const auto& member) { return member.first == part; });
  const bool direct = sheetPart != members.end() &&
                      !(sheetPart->second.find("<sheetData") == std::string::npos &&
                        sheetPart->second.find(":sheetData") != std::string::npos);
  if (direct) {
    std::string xml;  // the sheet's part, set aside while the library reads the rest
    for (auto& [name, data] : members) {
      if (name == part)
        xml = std::exchange(data, std::string(kEmptyWorksheet));
      else if (name.starts_with("xl/worksheets/") && name.ends_with(".xml"))
        data = kEmptyWorksheet;
    }
    const std::string stored = StoredZip(members);
    return ReadWith<orcus::orcus_xlsx>(stored, sheetName, [&xml](const Factory& factory, SheetData& sheet) {
      return ReadSheetPart(xml, factory.Strings(), factory.CellStyles().CellFormatKinds(), factory.From1904(),
                           sheet);
    });
  }
  SheetReading reading;
  {
    const std::string stored = StoredZip(members);
    reading = ReadWith<orcus::orcus_xlsx>(stored, sheetName);
  }
  if (reading.status == ReadStatus::Ok) {
    try {
      ReadCellsAgain(members, sheetName, reading.sheet);
    } catch (...) {
      return SheetReading();
    }
    if (reading.sheet.Limit() != SheetLimit::None) return TooLargeReading(reading.sheet.Limit());
  }
  return reading;
}

}  // namespace parlux
