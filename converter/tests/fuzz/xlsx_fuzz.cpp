// Fuzz target of the ".xlsx" reader: a sheet described by the input, written in one of the
// many spellings XML allows, must read back cell for cell; or the input is a worksheet part
// of its own, which must be read or refused. Either is read whole and in pieces, alike.
#include "workbook_fuzz.h"

#include "hostile_workbooks.h"

namespace {

std::string WorksheetWorkbook(const std::string& part) { return parlux_test::XlsxParts({{"xl/worksheets/sheet1.xml", part}}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return parlux_fuzz::FuzzOneInput(data, size, parlux::ReadXlsx, parlux_fuzz::WriteXlsx, WorksheetWorkbook);
}
