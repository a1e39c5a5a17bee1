// Workbooks made to exhaust the reader, each built here and read in a child process held to a
// memory limit: each is refused naming its cap, or read, and never takes the machine's memory.
// How long they take is measured by bench/parlux_bench (a benchmark, not a test).
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include "parlux_test_util.h"
#include "hostile_workbooks.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace {

using namespace parlux;

// The memory a reading may take beyond what the process holds before it.
constexpr long long kReadingMemory = 300LL * 1024 * 1024;

// The process's mapped memory now, from /proc/self/statm (pages).
long long MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

struct Outcome {
  bool finished = false;  ///< false: the child died (out of memory, a signal)
  ReadStatus status = ReadStatus::Unreadable;
  SheetLimit limit = SheetLimit::None;
  int cells = 0;  ///< with Ok, the filled cells of the sheet's last data row
};

// Reads the file in a child whose address space may grow by kReadingMemory at the most (and
// whose processor time is bounded, so that a runaway reading ends the test instead of hanging
// it); the child tells the outcome through its exit status.
Outcome ReadInLimitedChild(const std::string& path, const std::string& sheet, int lastRow) {
  const pid_t child = fork();
  if (child == 0) {
    const rlim_t memory = static_cast<rlim_t>(MappedBytes() + kReadingMemory);
    const rlimit asLimit{memory, memory};
    const rlimit cpuLimit{120, 120};
    if (setrlimit(RLIMIT_AS, &asLimit) != 0 || setrlimit(RLIMIT_CPU, &cpuLimit) != 0) _exit(2);
    const SheetReading reading = ReadSheet(path, sheet);
    const int filled = reading.sheet.RowWidth(lastRow) > 0 ? 1 : 0;
    _exit(10 + static_cast<int>(reading.status) * 20 + static_cast<int>(reading.limit) * 2 + filled);
  }
  int wstatus = 0;
  Outcome outcome;
  if (child < 0 || waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) < 10)
    return outcome;
  const int code = WEXITSTATUS(wstatus) - 10;
  outcome.finished = true;
  outcome.status = static_cast<ReadStatus>(code / 20);
  outcome.limit = static_cast<SheetLimit>(code % 20 / 2);
  outcome.cells = code % 2;
  return outcome;
}

using parlux_test::HostileCase;

class HostileWorkbook : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileWorkbook, IsRefusedNamingItsCapOrReadWithinTheMemoryLimit) {
  const HostileCase& c = GetParam();
  parlux_test::WriteAll(c.name, c.bytes());
  const Outcome outcome = ReadInLimitedChild(c.name, "Mesures", c.lastRow);
  ASSERT_TRUE(outcome.finished) << c.name << " exhausted the reader's memory or time";
  EXPECT_EQ(outcome.status, c.status) << c.name;
  EXPECT_EQ(outcome.limit, c.limit) << c.name;
  if (c.status == ReadStatus::Ok) {
    EXPECT_EQ(outcome.cells, 1) << c.name << " lost its last rows";
  }
  if (c.status == ReadStatus::TooLarge) {
    EXPECT_FALSE(LimitText(c.limit).empty());
  }
  std::remove(c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileWorkbook, testing::ValuesIn(parlux_test::HostileWorkbooks()), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
});

// The sentence names each cap with its figure.
TEST(WorkbookCaps, EachRefusalNamesItsFigure) {
  EXPECT_EQ(LimitText(SheetLimit::Cells), "une de ses feuilles a plus de 1 000 000 cellules, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::StringBytes), "un de ses textes dépasse 64 Ko, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::TextBytes), "ses textes dépassent 16 Mo en tout, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::UnpackedBytes),
            "son contenu dépasse 64 Mo une fois décompressé, le plus que Parlux lise");
  EXPECT_TRUE(LimitText(SheetLimit::None).empty());
}

}  // namespace
