// Output reported truthfully: a text stream into a replaced file keeps the earlier file when a
// write fails, and standard output lost on a full disk makes a program's success a failure.
#include "platform/files/checked_output.h"
#include "platform/tests/config_home.h"
#include "platform/tests/file_size_limit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the folder other than the file itself: temporaries left behind.
int OthersIn(const fs::path& folder, const fs::path& file)
{
  int others = 0;
  for (const auto& entry : fs::directory_iterator(folder)) others += entry.path() != file ? 1 : 0;
  return others;
}

fs::path FreshFolder(const char* name)
{
  const fs::path folder = fs::absolute(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Rows of a table, far more than the stream's buffer holds.
void WriteRows(std::ostream& out)
{
  for (int i = 0; i < 20000; ++i) out << i << ';' << i * 0.5 << ";une ligne de résultats\n";
}

TEST(ReplacingStream, WritesTheWholeTextOrLeavesTheEarlierFileAsItWas)
{
  UseFreshConfigHome();
  const fs::path folder = FreshFolder("replacing-stream-work");
  const fs::path file = folder / "resultats.csv";
  std::ofstream(file) << "les anciens résultats\n";

  struct Case {
    const char* what;
    rlim_t limit;  // the file-size limit while the text is written
    bool written;
  } cases[] = {{"no room at all", 0, false}, {"room for one block only", 4096, false}, {"room enough", RLIM_INFINITY, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool committed = false;
    std::string reason;
    {
      FileSizeLimit limit(c.limit);
      tvk::ReplacingStream out(file);
      ASSERT_TRUE(out.Open());
      WriteRows(out);
      committed = out.Commit();
      reason = out.Reason();
    }
    EXPECT_EQ(committed, c.written);
    if (c.written) {
      std::ostringstream expected;
      WriteRows(expected);
      EXPECT_EQ(ReadText(file), expected.str());
    } else {
      EXPECT_EQ(ReadText(file), "les anciens résultats\n");
      EXPECT_EQ(reason, "fichier trop volumineux");
      EXPECT_EQ(tvk::CannotWriteMessage(file, reason), "cannot write " + file.string() + ": fichier trop volumineux");
    }
    EXPECT_EQ(OthersIn(folder, file), 0) << "a temporary was left";
  }
}

TEST(ReplacingStream, AStreamNeverCommittedLeavesTheEarlierFile)
{
  UseFreshConfigHome();
  const fs::path folder = FreshFolder("replacing-stream-abandoned");
  const fs::path file = folder / "etude.vsc";
  std::ofstream(file) << "ancienne";
  {
    tvk::ReplacingStream out(file);
    ASSERT_TRUE(out.Open());
    WriteRows(out);
  }
  EXPECT_EQ(ReadText(file), "ancienne");
  EXPECT_EQ(OthersIn(folder, file), 0);
}

// The status a child process ends with when its standard output is `device` and it printed a
// line, then finished as a program that did its work does.
int StatusWithStandardOutputTo(const char* device)
{
  std::fflush(stdout);  // nothing of the test's own output goes twice
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(device, O_WRONLY);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(3);
    std::printf("une ligne du rapport\n");
    ::_exit(tvk::FinishStandardOutput("checked_output_test", 0, 7));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardOutput, LostOnAFullDiskTheProgramFails)
{
  EXPECT_EQ(StatusWithStandardOutputTo("/dev/null"), 0);
  EXPECT_EQ(StatusWithStandardOutputTo("/dev/full"), 7);
}

// Output lost early in a run (a buffer's worth written and refused long before the end) is
// still reported with the system's reason, not an unknown error.
TEST(StandardOutput, LostEarlyItsReasonIsStillNamed)
{
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(3);
    const std::string line(1000, 'x');
    for (int i = 0; i < 100; ++i) std::printf("%s\n", line.c_str());  // refused as the buffer fills
    errno = 0;                                                           // what the program did since
    std::string reason;
    const bool delivered = tvk::StandardOutputDelivered(&reason);
    const std::string said = (delivered ? "livré" : reason);
    if (::write(pipeEnds[1], said.data(), said.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(said, "espace disque insuffisant");
}

}  // namespace
