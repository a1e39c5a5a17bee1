// Fuzz target of the ".ods" reader: a sheet described by the input, written in one of the
// many spellings XML allows, must read back cell for cell; or the input is a content part of
// its own, which must be read or refused. Either is read whole and in pieces, alike.
#include "workbook_fuzz.h"

#include "workbook_writer.h"

namespace {

std::string ContentWorkbook(const std::string& part) { return parlux_test::StoredZip({{"content.xml", part}}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return parlux_fuzz::FuzzOneInput(data, size, parlux::ReadOds, parlux_fuzz::WriteOds, ContentWorkbook);
}
