// parlux-xls-reader PATH SHEET: reads one sheet of a legacy ".xls" workbook with FreeXL and
// writes it to the standard output for Parlux, which runs it apart from itself. The exit
// status tells how the reading ended (HelperExitStatus), a message on standard error why.
#include "converter/sheet.h"
#include "platform/files/checked_output.h"
#include "platform/files/input_file.h"
#include "platform/texts/encoding.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: parlux-xls-reader PATH SHEET\n"
    "  writes the sheet of the .xls workbook as Parlux reads it on standard output\n"
    "  exit status: 0 read, 1 the file cannot be read as a workbook, 2 bad arguments,\n"
    "  3 the workbook has no sheet of that name (its sheets are still written),\n"
    "  4 the sheet passes one of Parlux's caps (cells, texts)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return tvk::FinishStandardOutput("parlux-xls-reader", 0);
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  parlux::SheetReading reading;
  const std::string problem = tvk::InputFileProblem(argv[1]);
  if (problem.empty()) reading = parlux::ReadXlsInProcess(argv[1], argv[2]);
  const std::string path = tvk::PrintableText(argv[1], 200);
  if (!problem.empty())
    std::fprintf(stderr, "parlux-xls-reader: %s: %s\n", path.c_str(), problem.c_str());
  else if (reading.status == parlux::ReadStatus::NoSuchSheet)
    std::fprintf(stderr, "parlux-xls-reader: %s: no sheet named %s\n", path.c_str(),
                 tvk::PrintableText(argv[2], 80).c_str());
  else if (reading.status == parlux::ReadStatus::TooLarge)
    std::fprintf(stderr, "parlux-xls-reader: %s: refused: %s\n", path.c_str(),
                 parlux::LimitText(reading.limit).c_str());
  else if (reading.status != parlux::ReadStatus::Ok)
    std::fprintf(stderr, "parlux-xls-reader: %s: not a workbook FreeXL can read\n", path.c_str());
  const std::string text = parlux::SerializeReading(reading);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A sheet not delivered whole is no reading, whatever the workbook held.
  std::string reason;
  if (!tvk::StandardOutputDelivered(&reason)) {
    std::fprintf(stderr, "parlux-xls-reader: cannot write standard output: %s\n", reason.c_str());
    return 1;
  }
  return parlux::HelperExitStatus(reading.status);
}
