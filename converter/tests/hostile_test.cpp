// Workbooks made to exhaust or mislead the reader, each built here and read in a child process
// held to a memory limit: each is refused naming its cap or as damaged, or read with the values
// XML gives, and never takes the machine's memory; large ones read in pieces as whole.
// How long they take is measured by bench/parlux_bench (a benchmark, not a test).
#include "converter/columns.h"
#include "converter/sheet.h"
#include "converter/xml_stream.h"
#include "converter/zip_archive.h"

#include "parlux_test_util.h"
#include "hostile_workbooks.h"
#include "workbook_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Under the address sanitiser the heap is its own: its runtime tells what it hands out.
#if defined(__SANITIZE_ADDRESS__)
#define TORVIK_HELD_BY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVIK_HELD_BY_ASAN 1
#endif
#endif
#ifdef TORVIK_HELD_BY_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace parlux;

// The memory a reading may take beyond what the process holds before it, its threads' stacks
// aside.
constexpr long long kReadingMemory = 300LL * 1024 * 1024;

// The pieces the child reads at once: the same on every machine, so that what a reading takes
// follows the workbook and the reader, never the cores of the machine running the test.
constexpr std::size_t kChildPieces = 4;

// The threads a reading may have at once besides the caller: one a piece after the first, and
// as many again making the pages of a large block beside them. Each maps a stack, whose count
// at one moment follows how the system schedules them (how many a loaded machine lets overlap),
// not what the reader holds: their stacks are granted beside kReadingMemory.
constexpr long long kReaderThreads = 2 * static_cast<long long>(kChildPieces);

// A processor time no reading of these workbooks approaches (a sanitised reading of the
// largest takes some 15 s): a guard that ends a reading gone round in circles, which the test
// tells apart from an exhausted memory by the signal.
constexpr rlim_t kRunawaySeconds = 900;

// The address space one thread's stack maps: its size and its guard page.
long long ThreadStackBytes() {
  pthread_attr_t attributes;
  std::size_t size = 8 * 1024 * 1024;
  std::size_t guard = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
  }
  return static_cast<long long>(size + guard);
}

// The process's mapped memory now, from /proc/self/statm (pages).
long long MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

struct Outcome {
  bool finished = false;  ///< false: the child died (out of memory, a signal)
  int signal = 0;         ///< the signal that ended an unfinished child, 0 for none
  ReadStatus status = ReadStatus::Unreadable;
  SheetLimit limit = SheetLimit::None;
  int cells = 0;         ///< with Ok, the filled cells of the sheet's last data row
  bool valuesRight = false;  ///< with Ok, the cells checked hold the values XML gives
};

// Set in the environment of the program started to do one reading (ReadInLimitedChild): the
// folder holding the file, the test program's run folder being its own in each process.
constexpr char kReadingVariable[] = "TORVIK_HOSTILE_READING";

const char* ReadingFolder() { return std::getenv(kReadingVariable); }

// The reading done by the child, on kChildPieces pieces at once: its address space may grow by
// kReadingMemory at the most beside its threads' stacks (and its processor time is bounded by
// a guard, so that a runaway reading ends the test instead of hanging it); it checks the values
// read, writes what differs on its standard error, and tells the outcome through its exit
// status.
[[noreturn]] void ReadAndExit(const std::string& path, const std::string& sheet, int lastRow,
                              const std::function<std::string(const SheetData&)>& values) {
  SetXmlPiecesAtOnce(kChildPieces);
  const rlim_t memory = static_cast<rlim_t>(MappedBytes() + kReadingMemory + kReaderThreads * ThreadStackBytes());
  const rlimit asLimit{memory, memory};
  const rlimit cpuLimit{kRunawaySeconds, kRunawaySeconds};
  if (setrlimit(RLIMIT_AS, &asLimit) != 0 || setrlimit(RLIMIT_CPU, &cpuLimit) != 0) _exit(2);
  const SheetReading reading = ReadSheet(path, sheet);
  const int filled = reading.sheet.RowWidth(lastRow) > 0 ? 1 : 0;
  const std::string wrong = values && reading.status == ReadStatus::Ok ? values(reading.sheet) : std::string();
  if (!wrong.empty()) std::fprintf(stderr, "%s: %s\n", path.c_str(), wrong.c_str());
  std::fflush(stderr);
  _exit(10 + static_cast<int>(reading.status) * 40 + static_cast<int>(reading.limit) * 4 + filled * 2 +
        (wrong.empty() ? 1 : 0));
}

// Reads the file in a child held to a memory limit: this test program started again to run the
// current test alone, which finds kReadingVariable set and does the reading (ReadAndExit).
// A new program rather than a fork: the reader starts threads, and a thread started in a child
// forked from a program with threads of its own may wait forever on a lock held at the fork.
Outcome ReadInLimitedChild() {
  Outcome outcome;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return outcome;
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string program = "/proc/self/exe";
  char* const argv[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};
  // The child's environment: this one, without what would make it write this run's report or
  // run another share of the tests.
  // Under the address sanitiser, the child keeps no freed memory aside: a new process's heap has
  // none to hand out again, and what it set aside would count against the reading's limit.
  std::vector<std::string> variables;
  std::string sanitiser = "ASAN_OPTIONS=quarantine_size_mb=0";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0)
      sanitiser = std::string(*variable) + ":quarantine_size_mb=0";
    else if (std::strncmp(*variable, "GTEST_", 6) != 0)
      variables.emplace_back(*variable);
  }
  variables.push_back(sanitiser);
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return outcome;
  variables.push_back(std::string(kReadingVariable) + "=" + folder);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return outcome;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  if (spawned != 0 || waitpid(child, &wstatus, 0) != child) return outcome;
  if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) < 10) return outcome;
  const int code = WEXITSTATUS(wstatus) - 10;
  outcome.finished = true;
  outcome.status = static_cast<ReadStatus>(code / 40);
  outcome.limit = static_cast<SheetLimit>(code % 40 / 4);
  outcome.cells = code % 4 / 2;
  outcome.valuesRight = code % 2 == 1;
  return outcome;
}

using parlux_test::HostileCase;

class HostileWorkbook : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileWorkbook, IsRefusedNamingItsCapOrReadWithinTheMemoryLimit) {
  const HostileCase& c = GetParam();
  if (ReadingFolder() != nullptr) ReadAndExit(std::string(ReadingFolder()) + "/" + c.name, "Mesures", c.lastRow, c.values);
  parlux_test::WriteAll(c.name, c.bytes());
  const Outcome outcome = ReadInLimitedChild();
  ASSERT_NE(outcome.signal, SIGXCPU) << c.name << " ran past " << kRunawaySeconds << " s of processor time";
  ASSERT_TRUE(outcome.finished) << c.name << " exhausted the reader's memory (signal " << outcome.signal << ")";
  EXPECT_EQ(outcome.status, c.status) << c.name;
  EXPECT_EQ(outcome.limit, c.limit) << c.name;
  if (c.status == ReadStatus::Ok) {
    EXPECT_EQ(outcome.cells, 1) << c.name << " lost its last rows";
    EXPECT_TRUE(outcome.valuesRight) << c.name << " gave other values than XML gives (above)";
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

// A sheet read in pieces at once gives the cells and the sheet names of the same sheet read
// whole: pieces of 16 KB here, so that a sheet of 3,000 rows (numbers, dates, times,
// percentages, shared strings, formula results, a second sheet after it) is cut in four.
TEST(PiecesOfLargeParts, GiveTheCellsOfTheWholeReading) {
  using C = parlux_test::Cell;
  parlux_test::Rows rows = {{C::Text("t"), C::Text("date"), C::Text("heure"), C::Text("taux"), C::Text("code"), C::Text("x")}};
  for (int i = 0; i < 3000; ++i)
    rows.push_back({C::Number(i * 0.001), C::Date(45477 + i, "2024-07-04"), C::Time(0.4375, "PT10H30M00S"),
                    C::Percent(i / 7.0), C::Text("c" + std::to_string(i % 17)), C::Formula("A2*2", i / 3.0)});
  for (const char* name : {"pieces.xlsx", "pieces.ods"}) {
    const bool ods = std::string(name).ends_with(".ods");
    parlux_test::WriteAll(name, ods ? parlux_test::OdsWorkbook("Mesures", rows) : parlux_test::XlsxWorkbook("Mesures", rows));
    const std::size_t usual = MinPieceBytes();
    SetMinPieceBytes(std::numeric_limits<std::size_t>::max());
    const SheetReading whole = ReadSheet(name, "Mesures");
    SetMinPieceBytes(16 * 1024);
    const SheetReading pieces = ReadSheet(name, "Mesures");
    SetMinPieceBytes(usual);
    ASSERT_EQ(whole.status, ReadStatus::Ok) << name;
    EXPECT_EQ(pieces.status, ReadStatus::Ok) << name;
    EXPECT_EQ(pieces.sheetNames, whole.sheetNames) << name;
    long long cells = 0;
    bool same = true;
    whole.sheet.ForEach([&](int row, int column, const SheetCell& cell) {
      ++cells;
      const SheetCell other = pieces.sheet.At(row, column);
      same = same && other.kind == cell.kind && std::memcmp(&other.number, &cell.number, sizeof cell.number) == 0 &&
             other.text == cell.text;
    });
    long long pieceCells = 0;
    pieces.sheet.ForEach([&pieceCells](int, int, const SheetCell&) { ++pieceCells; });
    EXPECT_TRUE(same) << name;
    EXPECT_EQ(pieceCells, cells) << name;
    EXPECT_EQ(cells, 6 * 3001) << name;
    std::remove(name);
  }
}

// The cells of a sheet as "row,column=value" lines, row by row.
std::string CellsOf(const SheetData& sheet) {
  std::string cells;
  sheet.ForEach([&cells](int row, int column, const SheetCell& cell) {
    cells += std::to_string(row) + "," + std::to_string(column) + "=" +
             (cell.IsNumber() ? std::to_string(cell.number) : cell.text.str()) + "\n";
  });
  return cells;
}

// A sheet of `rows` rows from `first`, each a number and a text of `bytes` letters.
SheetData RowsOfTexts(int first, int rows, std::size_t bytes) {
  SheetData sheet;
  const SharedText text(std::string(bytes, 'w'));
  for (int r = first; r < first + rows; ++r) {
    EXPECT_TRUE(sheet.Set(r, 0, SheetCell::Number(r)));
    EXPECT_TRUE(sheet.Set(r, 2, SheetCell::Text(text)));
  }
  return sheet;
}

// The rows of a piece read apart move below a sheet's rows as if each cell had been Set in
// order, texts still shared; when that cannot be said (a row not below, a cap passed) nothing
// moves, and Set one by one tells which cap.
TEST(SheetRows, MoveBelowAsIfEachCellWereSet) {
  struct Case {
    const char* what;
    int laterFirst;
    int offset;
    std::size_t bytes;  // of each text: 60,000 makes 150 rows of each sheet pass the texts' cap
    bool moved;
  };
  const Case cases[] = {
      {"below, offset", 0, 200, 30, true},
      {"below, no offset", 150, 0, 30, true},
      {"overlapping", 100, 0, 30, false},
      {"starting on the last row", 0, 149, 30, false},
      {"past the last row a sheet can have", 0, SheetData::kMaxRows - 100, 30, false},
      {"past the texts' cap together", 150, 0, 60'000, false},
  };
  for (const Case& c : cases) {
    SheetData sheet = RowsOfTexts(0, 150, c.bytes);
    SheetData later = RowsOfTexts(c.laterFirst, 150, c.bytes);
    SheetData expected = sheet;
    bool within = true;
    later.ForEach([&](int row, int column, const SheetCell& cell) {
      within = within && expected.Set(row + c.offset, column, cell);
    });
    const std::string sheetBefore = CellsOf(sheet);
    const std::string laterBefore = CellsOf(later);
    const SharedText laterText = later.At(c.laterFirst, 2).text;
    EXPECT_EQ(sheet.AppendRows(std::move(later), c.offset), c.moved) << c.what;
    if (c.moved) {
      EXPECT_TRUE(within) << c.what;
      EXPECT_EQ(CellsOf(sheet), CellsOf(expected)) << c.what;
      EXPECT_TRUE(sheet.At(c.laterFirst + c.offset, 2).text.SharesWith(laterText)) << c.what;
      EXPECT_EQ(sheet.RowWidth(c.laterFirst + c.offset + 149), 3) << c.what;
      EXPECT_TRUE(sheet.Set(c.laterFirst + c.offset + 150, 1, SheetCell::Text("after"))) << c.what;
      EXPECT_EQ(later.RowWidth(c.laterFirst), 0) << c.what;
    } else {
      EXPECT_EQ(CellsOf(sheet), sheetBefore) << c.what;
      EXPECT_EQ(CellsOf(later), laterBefore) << c.what;
    }
  }
  SheetData sheet = RowsOfTexts(0, 150, 60'000);
  SheetData later = RowsOfTexts(150, 150, 60'000);
  EXPECT_FALSE(sheet.AppendRows(std::move(later)));
  bool within = true;
  later.ForEach([&](int row, int column, const SheetCell& cell) { within = within && sheet.Set(row, column, cell); });
  EXPECT_FALSE(within);
  EXPECT_EQ(sheet.Limit(), SheetLimit::TextBytes);
}

// The bytes the process's allocator hands out now (the sanitiser's allocator when it runs).
long long HeldBytes() {
#ifdef TORVIK_HELD_BY_ASAN
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

struct SharedTextCase {
  const char* name;
  std::function<std::string(int rows, std::size_t bytes)> bytes;
  double firstA;  ///< column A of the first data row; the rows below hold their row number (xlsx) or 2
  bool numberedRows;
};

class SharedTextWorkbook : public testing::TestWithParam<SharedTextCase> {};

// One text of 60,000 bytes shown by 249 cells (a shared string of an ".xlsx", a repeated row
// of an ".ods"): the sheet and the column list hold it once, every cell reads it whole, and
// what they hold together stays far below one copy a cell (15 MB), let alone two.
TEST_P(SharedTextWorkbook, OneLargeTextShownByManyCellsIsHeldOnce) {
  const SharedTextCase& c = GetParam();
  constexpr int kRows = 250;
  constexpr std::size_t kBytes = 60'000;
  parlux_test::WriteAll(c.name, c.bytes(kRows, kBytes));
  const std::string text(kBytes, 'w');
  const long long before = HeldBytes();
  {
    const SheetReading reading = ReadSheet(c.name, "Mesures");
    ASSERT_EQ(reading.status, ReadStatus::Ok) << c.name;
    const ListContent content = BuildListContent(reading.sheet, false, 1.0);
    const long long held = HeldBytes() - before;
    EXPECT_LT(held, 1024 * 1024) << c.name << ": the text is held more than once";

    ASSERT_EQ(content.rowCount, kRows);
    ASSERT_EQ(content.columns.size(), 2u);
    EXPECT_EQ(content.columns[1].heading, "x");
    EXPECT_EQ(content.columns[1].cells[0].value, 0.5);
    const SheetCell first = reading.sheet.At(2, 1);
    ASSERT_EQ(first.text, text);
    for (int r = 1; r < kRows; ++r) {
      const SheetCell cell = reading.sheet.At(r + 1, 1);
      ASSERT_EQ(cell.kind, SheetCell::Kind::Text) << r;
      EXPECT_EQ(cell.text, text) << r;
      EXPECT_TRUE(cell.text.SharesWith(first.text)) << r;
      EXPECT_TRUE(content.columns[1].cells[static_cast<std::size_t>(r)].text.SharesWith(first.text)) << r;
      EXPECT_FALSE(content.columns[1].cells[static_cast<std::size_t>(r)].value.has_value()) << r;
      EXPECT_EQ(content.columns[0].cells[static_cast<std::size_t>(r)].value, c.numberedRows ? r + 1.0 : 2.0) << r;
    }
    EXPECT_EQ(content.columns[0].cells[0].value, c.firstA);
  }
  std::remove(c.name);
}

INSTANTIATE_TEST_SUITE_P(Formats, SharedTextWorkbook,
                         testing::Values(SharedTextCase{"shared_text.xlsx", parlux_test::SharedStringXlsx, 1.0, true},
                                         SharedTextCase{"shared_text.ods", parlux_test::RepeatedTextOds, 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name).substr(12); });

// The sentence names each cap with its figure.
TEST(WorkbookCaps, EachRefusalNamesItsFigure) {
  EXPECT_EQ(LimitText(SheetLimit::Cells), "une de ses feuilles a plus de 1 000 000 cellules, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::StringBytes), "un de ses textes dépasse 64 Ko, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::TextBytes), "ses textes dépassent 16 Mo en tout, le plus que Parlux lise");
  EXPECT_EQ(LimitText(SheetLimit::UnpackedBytes),
            "son contenu dépasse 96 Mo une fois décompressé, le plus que Parlux lise");
  EXPECT_TRUE(LimitText(SheetLimit::None).empty());
}

}  // namespace
