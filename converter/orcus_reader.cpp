// ".xlsx" and ".ods" workbooks read through liborcus's import-factory interface: the
// factory keeps the sheet names and the cells of the one sheet asked for, and drops the rest.
#include "converter/sheet.h"

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace parlux {

namespace {

namespace iface = orcus::spreadsheet::iface;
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

class SharedStrings final : public iface::import_shared_strings {
 public:
  std::string At(std::size_t index) const {
    return index < strings_.size() ? strings_[index] : std::string();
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
  std::vector<std::string> strings_;
  std::unordered_map<std::string, std::size_t> index_;  // strings given by add()
  std::string segments_;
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
    if (sheet_ != nullptr) sheet_->Set(row_, column_, result_);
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
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02.0f", year, month, day, hour,
                  minute, second);
    Put(row, col, SheetCell::Text(text));
  }
  void set_format(row_t, col_t, std::size_t) override {}
  void set_format(row_t, col_t, row_t, col_t, std::size_t) override {}
  void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override {
    if (sheet_ == nullptr) return;
    const SheetCell source = sheet_->At(src_row, src_col);
    for (row_t i = 1; i <= range_size && src_row + i < SheetData::kMaxRows; ++i)
      sheet_->Set(src_row + i, src_col, source);
  }
  orcus::spreadsheet::range_size_t get_sheet_size() const override {
    return {SheetData::kMaxRows, SheetData::kMaxColumns};
  }

 private:
  void Put(row_t row, col_t col, SheetCell cell) {
    if (sheet_ != nullptr) sheet_->Set(row, col, std::move(cell));
  }

  SheetData* sheet_;
  const SharedStrings& strings_;
  FormulaResults formulas_;
};

class Factory final : public iface::import_factory {
 public:
  Factory(SheetReading& reading, std::string wanted) : reading_(reading), wanted_(std::move(wanted)) {}

  iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  iface::import_reference_resolver* get_reference_resolver(
      orcus::spreadsheet::formula_ref_context_t) override {
    return &references_;
  }

  iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override {
    const std::string sheetName(name);
    const bool wanted = !found_ && SameSheetName(sheetName, wanted_);
    found_ = found_ || wanted;
    reading_.sheetNames.push_back(sheetName);
    sheets_.push_back(std::make_unique<Sheet>(wanted ? &reading_.sheet : nullptr, strings_));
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

 private:
  SheetReading& reading_;
  std::string wanted_;
  SharedStrings strings_;
  A1References references_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  bool found_ = false;
};

template <typename Filter>
SheetReading ReadWith(const std::string& bytes, const std::string& sheetName) {
  SheetReading reading;
  try {
    Factory factory(reading, sheetName);
    Filter filter(&factory);
    filter.read_stream(std::string_view(bytes));
    if (factory.Found())
      reading.status = ReadStatus::Ok;
    else if (!reading.sheetNames.empty())
      reading.status = ReadStatus::NoSuchSheet;
  } catch (...) {
    reading = SheetReading();
  }
  return reading;
}

}  // namespace

SheetReading ReadXlsx(const std::string& bytes, const std::string& sheetName) {
  return ReadWith<orcus::orcus_xlsx>(bytes, sheetName);
}

SheetReading ReadOds(const std::string& bytes, const std::string& sheetName) {
  return ReadWith<orcus::orcus_ods>(bytes, sheetName);
}

}  // namespace parlux
