// Robustness of Stavelo's text readers: damaged copies of valid curve files and INI files must
// be read or refused with a message, and what was read must be usable without a fault.
#include "shared/ini/inifile.h"
#include "shared/splines/curvefile.h"
#include "shared/splines/spline.h"
#include "shared/tables/tvktable.h"
#include "shared/text/textfile.h"

#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/mutations.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

// Damaged copies per valid file: every kind of damage hits most lines of these small files.
constexpr std::size_t kCopiesPerCurve = 200;
constexpr std::size_t kCopiesPerIniFile = 400;

// A UTF-16 INI file with its byte-order mark.
constexpr char kUtf16Ini[] = "\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0" "7\0\r\0\n\0";

const std::string kUnits =
    "; unit file\r\n[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\nRadian (rad)=1\r\n"
    "[Distance]\r\nMillim\xE8tre (mm)=1000\r\nM\xE8tre (m)=1\r\n"
    "[Time]\r\nMilliseconde (ms)=1000\r\nSeconde (s)=1\r\n";

// Valid curve files: the three layouts, every smoothing kind, periodic or not, with a unit.
const char* const kCurves[] = {
    "20020704\r\n0\r\n0\r\n4\r\n0 0\r\n1 1.5\r\n2 -0.25\r\n3 4e-3\r\ndeg\r\n",
    "20020704\r\n1\r\n1\r\n5\r\n-1 0\r\n0.5 1\r\n2 0.5\r\n3.5 -1\r\n5 0\r\nmm\r\n",
    "20020704\r\n2\r\n0\r\n6\r\n0 0\r\n1 1\r\n2 4\r\n3 9\r\n4 16\r\n5 25\r\n",
    "20020704\r\n3\r\n1\r\n4\r\n0.1 1\r\n0.2 2\r\n0.4 2\r\n0.8 3\r\nms\r\n",
    "20020703\r\n1\r\n3\r\n0.5 1\r\n1.5 -2\r\n4 3e-3\r\n",
    "3\r\nXY   0.5 1\r\nXY   1.5 -2\r\nXY   4 3e-3\r\n",
};

std::filesystem::path writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// A fresh configuration folder whose machine settings name a support folder with the unit file.
class Robustness : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = UseFreshConfigHome();
    m_support = m_home / "support";
    std::filesystem::create_directories(m_support);
    writeBytes(m_support / "units.ini", kUnits);
    tvk::settings::SetString(tvk::settings::Scope::Machine,
                             L"Software\\Brano\\Torvik SolidWorks\\v13\\Home", L"Support",
                             m_support.wstring());
    m_previous = tvk::ui::SetMessageService(std::make_shared<tvk::ui::ScriptedMessageService>());
  }
  void TearDown() override { tvk::ui::SetMessageService(m_previous); }

  std::filesystem::path m_home;
  std::filesystem::path m_support;
  std::shared_ptr<tvk::ui::MessageService> m_previous;
};

// Evaluates a loaded spline across and beyond its range in both modes.
void EvaluateAcross(CSpline& spline) {
  double first = 0.0, last = 0.0, unused = 0.0;
  ASSERT_TRUE(spline.GetPoint(0, first, unused));
  ASSERT_TRUE(spline.GetPoint(spline.GetSize() - 1, last, unused));
  const double span = std::isfinite(last - first) ? last - first : 1.0;
  for (double t : {-1.5, 0.0, 0.3, 0.5, 1.0, 2.5}) {
    for (int mode : {0, 1}) {
      double x = first + t * span, r0 = 0.0, r1 = 0.0, r2 = 0.0;
      spline.evaluate(mode, x, r0, r1, r2);
    }
  }
}

}  // namespace

TEST_F(Robustness, DamagedCurveFilesAreReadOrRefusedWithAMessage) {
  const std::filesystem::path path = std::filesystem::absolute("damaged.crb");
  std::uint32_t seed = 1;
  for (const char* valid : kCurves) {
    tvk_test::Mutator mutations(valid, seed++);
    for (std::size_t k = 0; k < kCopiesPerCurve; ++k) {
      writeBytes(path, mutations.Next());
      CSpline spline;
      if (spline.Load(path.wstring(), 0, 2)) {
        EXPECT_TRUE(spline.GetLastError().empty());
        EvaluateAcross(spline);
      } else {
        EXPECT_FALSE(spline.GetLastError().empty()) << valid << ", copy " << k;
      }
      CTvkTable table;
      spl_type kind = SPL_NONE;
      bool periodic = false;
      std::wstring unit;
      if (stavelo::ReadCurveIntoTable(path.wstring(), table, kind, periodic, unit) == 0) {
        EXPECT_EQ(table.GetRecordNumber(), 0);
      }
      CSpline::GetType(path.wstring());
      CSpline::IsDataFileOk(path.wstring(), 1, 1);
    }
  }
}

// A directory or a missing file in place of a text file: refused with a message (curves) or
// read as an empty file (settings), never an exception.
TEST_F(Robustness, DirectoriesAndMissingFilesAreNotTextFiles) {
  const std::filesystem::path folder = m_home / "folder.crb";
  std::filesystem::create_directories(folder);
  for (const std::filesystem::path& path : {folder, m_home / "missing.crb"}) {
    EXPECT_FALSE(stavelo::ReadTextFile(path).has_value()) << path;
    stavelo::CurveFileData curve;
    std::wstring reason;
    EXPECT_FALSE(stavelo::ReadCurveFile(path.wstring(), curve, &reason)) << path;
    EXPECT_FALSE(reason.empty()) << path;
    CIniFile ini(path.wstring());
    EXPECT_EQ(ini.GetPrivateProfileIntW(L"A", L"Key", -1), -1);
  }
}

TEST_F(Robustness, DamagedIniFilesLoadAndAnswerLookups) {
  const std::string valids[] = {kUnits, "\xEF\xBB\xBF[A]\r\nKey=12abc\r\n[[B]]\r\nX=\xC3\xA9\r\n",
                                std::string(kUtf16Ini, sizeof kUtf16Ini - 1)};
  const std::filesystem::path path = m_support / "units.ini";
  std::uint32_t seed = 50;
  for (const std::string& valid : valids) {
    tvk_test::Mutator mutations(valid, seed++);
    for (std::size_t k = 0; k < kCopiesPerIniFile; ++k) {
      writeBytes(path, mutations.Next());
      CIniFile ini(path.wstring());
      wchar_t buffer[64];
      // A name list past the work string (the long line a copy may hold) is refused.
      try {
        ini.GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 64);
        ini.GetPrivateProfileStringW(L"Angle", nullptr, L"", buffer, 64);
      } catch (const std::invalid_argument&) {
      }
      ini.GetPrivateProfileStringW(L"A", L"Key", L"none", buffer, 64);
      ini.GetPrivateProfileIntW(L"A", L"Key", -1);
      int status = 2;
      const double factor = CSpline::GetFactor(L"Angle", L"deg", path.wstring(), 1.0, status);
      EXPECT_TRUE(std::isfinite(factor));
    }
  }
}

TEST_F(Robustness, UnusableUnitCountsGiveTheDefaultFactor) {
  // Zero, non-numbers and counts whose inverse overflows.
  for (const std::string count : {"1e-320", "0", "abc", "nan"}) {
    const std::filesystem::path path =
        writeBytes(m_support / "tiny.ini", "[Angle]\r\nDegr\xE9 (deg)=" + count + "\r\n");
    int status = 2;
    EXPECT_EQ(CSpline::GetFactor(L"Angle", L"deg", path.wstring(), 0.5, status), 0.5) << count;
    EXPECT_EQ(status, 0) << count;
  }
}

TEST_F(Robustness, ANegativeUnitCountGivesItsInverse) {
  for (const auto& [count, factor] : {std::pair{"-1000", -0.001}, std::pair{"-57.3", 1 / -57.3}}) {
    const std::filesystem::path path =
        writeBytes(m_support / "tiny.ini", std::string("[Angle]\r\nDegr\xE9 (deg)=") + count + "\r\n");
    int status = 2;
    EXPECT_DOUBLE_EQ(CSpline::GetFactor(L"Angle", L"deg", path.wstring(), 0.5, status), factor) << count;
    EXPECT_EQ(status, 0) << count;
  }
}
