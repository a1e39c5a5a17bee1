// The libxlsxwriter workbook behind tvk::spreadsheet::Workbook.
#include "platform/spreadsheet/spreadsheet.h"

#include "platform/texts/encoding.h"

#include <xlsxwriter.h>

#include <cmath>

namespace tvk::spreadsheet {

struct Workbook::Impl {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  bool failed = false;
};

Workbook::Workbook(const std::wstring& path) : m_impl(std::make_unique<Impl>()) {
  m_impl->book = workbook_new(WideToUtf8(path).c_str());
  if (!m_impl->book) return;
  m_impl->bold = workbook_add_format(m_impl->book);
  if (m_impl->bold) {
    format_set_font_name(m_impl->bold, "Arial");
    format_set_font_size(m_impl->bold, 10);
    format_set_bold(m_impl->bold);
  }
}

Workbook::~Workbook() {
  // libxlsxwriter frees a workbook only by writing it: one never saved is written now.
  if (m_impl->book) {
    std::wstring ignored;
    Save(ignored);
  }
}

bool Workbook::AddSheet(const std::wstring& name) {
  if (!m_impl->book) return false;
  const std::string utf8 = WideToUtf8(name);
  lxw_worksheet* sheet = workbook_add_worksheet(m_impl->book, name.empty() ? nullptr : utf8.c_str());
  if (!sheet) return false;
  m_impl->sheet = sheet;
  return true;
}

bool Workbook::WriteText(int row, int column, const std::wstring& text, bool bold) {
  if (!m_impl->sheet || row < 0 || column < 0) return false;
  const lxw_error result =
      worksheet_write_string(m_impl->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                             WideToUtf8(text).c_str(), bold ? m_impl->bold : nullptr);
  return result == LXW_NO_ERROR;
}

bool Workbook::WriteNumber(int row, int column, double value) {
  if (!m_impl->sheet || row < 0 || column < 0 || !std::isfinite(value)) return false;
  return worksheet_write_number(m_impl->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                nullptr) == LXW_NO_ERROR;
}

bool Workbook::Save(std::wstring& error) {
  if (!m_impl->book) {
    error = L"workbook not created";
    return false;
  }
  if (!m_impl->sheet) AddSheet();
  const lxw_error result = workbook_close(m_impl->book);
  m_impl->book = nullptr;
  m_impl->sheet = nullptr;
  if (result != LXW_NO_ERROR) {
    error = Utf8ToWide(lxw_strerror(result));
    return false;
  }
  return true;
}

}  // namespace tvk::spreadsheet
