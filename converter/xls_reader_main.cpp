// parlux-xls-reader PATH SHEET: reads one sheet of a legacy ".xls" workbook with FreeXL and
// writes it to the standard output for Parlux, which runs it apart from itself.
#include "converter/sheet.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: parlux-xls-reader PATH SHEET\n");
    return 2;
  }
  const std::string text = parlux::SerializeReading(parlux::ReadXlsInProcess(argv[1], argv[2]));
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
