// Exported files are replaced whole or left as they were: a writer killed at any instant, or
// one whose disk is full, leaves the previous file byte for byte or the new one complete, and
// the next start removes the temporary a killed writer left.
#include "curves/exports.h"
#include "curves/tests/export_support.h"
#include "platform/files/replacing_file.h"
#include "platform/tests/kill_loop.h"
#include "platform/texts/encoding.h"
#include "shared/splines/curvefile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

using curvano_test::MakeCurve;
using curvano_test::ReadBytes;

// One writer of a user's file: writes a version of the file (0 the old one, 1 the new one),
// returning the message of its failure, empty when written.
struct Writer {
  const char* name;
  const char* file;
  std::function<std::wstring(const fs::path&, int)> write;
  // Whether bytes are a complete new file (exports holding a date are not compared byte for byte).
  std::function<bool(const std::string&, const std::string&)> isWholeNew;
};

std::unique_ptr<CDataBlock> Curve(int version)
{
  std::vector<std::pair<double, double>> points;
  const int count = version == 0 ? 50 : 20000;
  for (int i = 0; i < count; ++i) points.emplace_back(i * 0.001, std::sin(i * 0.01) + version);
  return MakeCurve(points);
}

std::wstring Export(const fs::path& path, int version, int format)
{
  std::wstring error;
  return curvano::ExportCurve(*Curve(version), path.wstring(), format, error) ? std::wstring() : error;
}

bool SameBytes(const std::string& bytes, const std::string& newFile) { return bytes == newFile; }

// A zip archive whose end-of-directory record closes it, of the new file's size or so.
bool WholeZip(const std::string& bytes, const std::string& newFile)
{
  return bytes.size() > 22 && bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0 &&
         bytes.size() + 64 > newFile.size() && bytes.size() < newFile.size() + 64;
}

const std::vector<Writer>& Writers()
{
  static const std::vector<Writer> writers = {
      {"curve file export", "courbe.crb", [](const fs::path& p, int v) { return Export(p, v, curvano::kExportCurve); },
       SameBytes},
      {"text export", "courbe.txt", [](const fs::path& p, int v) { return Export(p, v, curvano::kExportText); },
       SameBytes},
      {"spreadsheet export", "courbe.xlsx",
       [](const fs::path& p, int v) { return Export(p, v, curvano::kExportSpreadsheet); }, WholeZip},
      {"converter's curve file", "converti.crb",
       [](const fs::path& p, int v) {
         stavelo::CurveFileData curve;
         for (int i = 0; i < (v == 0 ? 10 : 20000); ++i) {
           curve.x.push_back(i);
           curve.y.push_back(i * 0.5 + v);
         }
         curve.unit = L"mm";
         std::wstring reason;
         return stavelo::WriteCurveFile(p.wstring(), curve, &reason) ? std::wstring() : L"échec : " + reason;
       },
       SameBytes},
  };
  return writers;
}

// The files of the folder other than the target.
std::vector<std::string> Others(const fs::path& folder, const std::string& target)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != target) names.push_back(entry.path().filename().string());
  }
  return names;
}

class WholeFiles : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override
  {
    folder = fs::current_path() / (std::string("whole-") + GetParam().file);
    fs::remove_all(folder);
    fs::create_directories(folder);
    target = folder / GetParam().file;
    // The two versions, written in this process: the old one in place, the new one aside.
    ASSERT_EQ(GetParam().write(target, 1), L"");
    newBytes = ReadBytes(target);
    ASSERT_EQ(GetParam().write(target, 0), L"");
    oldBytes = ReadBytes(target);
    ASSERT_NE(oldBytes, newBytes);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder, target;
  std::string oldBytes, newBytes;
};

TEST_P(WholeFiles, AWriterKilledAtAnyInstantLeavesTheOldFileOrTheNewOneWhole)
{
  const Writer& writer = GetParam();
  int old = 0, whole = 0;
  ASSERT_TRUE(tvk_test::KillAtRandomInstants(
      20,
      [&] {
        ASSERT_EQ(writer.write(folder / "timing", 1), L"");
        fs::remove(folder / "timing");
      },
      [&] { writer.write(target, 1); },
      [&](int) {
        const std::string bytes = ReadBytes(target);
        if (bytes == oldBytes) {
          ++old;
          return;
        }
        ASSERT_TRUE(writer.isWholeNew(bytes, newBytes)) << writer.name << ": a cut file of " << bytes.size() << " bytes";
        ++whole;
        // The old file again for the next kill.
        ASSERT_EQ(writer.write(target, 0), L"");
        oldBytes = ReadBytes(target);
      }));
  EXPECT_EQ(old + whole, 20);
  // The next start removes what the killed writers left.
  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  EXPECT_EQ(Others(folder, writer.file), std::vector<std::string>()) << writer.name;
  const fs::path listing = fs::path(std::getenv("TORVIK_CONFIG_HOME")) / "temporaries";
  EXPECT_TRUE(!fs::exists(listing) || fs::is_empty(listing));
}

// A full disk stands as a file size limit: the write fails part way, the message gives the
// reason, and the previous file stays byte for byte.
TEST_P(WholeFiles, AFullDiskLeavesTheOldFileAndSaysWhy)
{
  const Writer& writer = GetParam();
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(newBytes.size() / 3), static_cast<rlim_t>(newBytes.size() / 3)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string message = tvk::WideToUtf8(writer.write(target, 1));
    [[maybe_unused]] const ssize_t sent = ::write(pipe[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The limit stands for a full disk; a library that packs the parts it could not write is
  // caught by its cut parts, which only a full disk makes.
  EXPECT_TRUE(message.find("fichier trop volumineux") != std::string::npos ||
              message.find("espace disque insuffisant") != std::string::npos)
      << writer.name << ": " << message;
  EXPECT_TRUE(ReadBytes(target) == oldBytes) << writer.name << ": the previous file changed";
  EXPECT_EQ(Others(folder, writer.file), std::vector<std::string>()) << writer.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, WholeFiles, ::testing::ValuesIn(Writers()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
