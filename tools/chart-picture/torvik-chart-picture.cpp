// torvik-chart-picture: the result chart window "Courbe de résultats" drawn from curve files
// that share their abscissas, as a multiple curve of the add-in, and saved as a picture.
#include "platform/ui/qt_translations.h"
#include "addin/ui/chart_dlg.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "platform/files/checked_output.h"
#include "platform/texts/encoding.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"

#include <QApplication>
#include <QStyleFactory>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using torvik_10102006::CChartDlg;

namespace {

constexpr const char* kUsage =
    "usage: torvik-chart-picture [--factor K=F]... [--cursor N] --picture PNG FILE.crb...\n"
    "  the chart window of the curves, one series each over the first file's abscissas\n"
    "  --factor K=F  series K (from 1) drawn F times larger, as the study's settings say\n"
    "  --cursor N    the cursor on point N (default 0)\n"
    "  exit status: 0 picture written, 1 a file cannot be read or written, 2 bad arguments\n";

int Usage()
{
  std::fputs(kUsage, stderr);
  return 2;
}

/// The block of a multiple curve: the time, then one column per file, headed by its name
/// with its unit; its values column by column.
bool BuildBlock(const std::vector<std::string>& files, CCrbDataStruct& data, std::vector<std::vector<double>>& columns,
                std::string& error)
{
  std::vector<stavelo::CurveFileData> curves(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::wstring reason;
    if (!stavelo::ReadCurveFile(tvk::Utf8ToWide(files[i]), curves[i], &reason)) {
      error = files[i] + ": " + tvk::WideToUtf8(reason);
      return false;
    }
    if (curves[i].x != curves[0].x) {
      error = files[i] + ": its abscissas are not those of " + files[0];
      return false;
    }
  }
  data.m_kind = CRB_CURVE;
  data.m_columnHeads = {L"Temps (#x)"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    data.m_columnHeads.push_back(tvk::PathText(fs::path(files[i]).stem()) + L" (#y)");
    data.m_xUnits.push_back(L"s");
    data.m_yUnits.push_back(curves[i].unit);
  }
  // Column by column: no row per point.
  columns.push_back(std::move(curves[0].x));
  for (auto& curve : curves) columns.push_back(std::move(curve.y));
  data.m_windowTitle = L"Courbes du piston";
  data.m_sourceText = L"Source : fichiers courbe";
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> files;
  std::vector<std::pair<int, std::string>> factors;
  std::string picture;
  int cursor = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return tvk::FinishStandardOutput("torvik-chart-picture", 0);
    }
    if (arg == "--picture" && i + 1 < argc) {
      picture = argv[++i];
    } else if (arg == "--cursor" && i + 1 < argc) {
      cursor = std::atoi(argv[++i]);
    } else if (arg == "--factor" && i + 1 < argc) {
      const std::string value = argv[++i];
      const std::size_t equal = value.find('=');
      if (equal == std::string::npos) return Usage();
      factors.emplace_back(std::atoi(value.substr(0, equal).c_str()), value.substr(equal + 1));
    } else if (!arg.empty() && arg[0] != '-') {
      files.push_back(arg);
    } else {
      return Usage();
    }
  }
  if (files.empty() || picture.empty()) return Usage();

  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // The picture's fonts are DejaVu's files, whatever the machine has; the legend's face too.
  std::vector<tvk::ui::PictureFontFile> fonts = tvk::ui::PictureFontFiles();
  fonts.front().standsFor.push_back("Trebuchet MS");
  const std::string fontError = tvk::ui::PinPictureFont(fonts);
  if (!fontError.empty()) {
    std::fprintf(stderr, "torvik-chart-picture: %s\n", fontError.c_str());
    return 1;
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  CCrbDataStruct data;
  std::vector<std::vector<double>> columns;
  std::string error;
  if (!BuildBlock(files, data, columns, error)) {
    std::fprintf(stderr, "torvik-chart-picture: %s\n", error.c_str());
    return 1;
  }
  // The factors as the study's settings file holds them, in a new file of a name nobody can
  // foresee: never a file or a link another user of the temporary folder put there first.
  tvk::TemporaryListing listing;
  std::error_code folderError;
  const fs::path folder = fs::temp_directory_path(folderError);
  const fs::path ini = tvk::CreateListedTemporary(folder, "torvik-chart-picture-", listing);
  if (ini.empty()) {
    const int reason = folderError ? folderError.value() : errno;
    std::fprintf(stderr, "torvik-chart-picture: %s\ntorvik-chart-picture: %s not made\n",
                 tvk::CannotWriteMessage(folder / "torvik-chart-picture-*", tvk::FileErrorReason(reason)).c_str(),
                 picture.c_str());
    return 1;
  }
  {
    std::ofstream settings(ini, std::ios::binary);
    settings << "[1]\r\n";
    for (const auto& [serie, factor] : factors) settings << "Factor #" << serie << "=" << factor << "\r\n";
    settings.close();
    if (!settings) {
      // The picture needs the factors' file: it is not made either.
      std::fprintf(stderr, "torvik-chart-picture: %s\ntorvik-chart-picture: %s not made\n",
                   tvk::CannotWriteMessage(ini, tvk::FileErrorReason(errno)).c_str(), picture.c_str());
      std::error_code ignored;
      fs::remove(ini, ignored);
      return 1;
    }
  }
  CChartDlg dialog;
  dialog.BuildChart(data, columns, CChartDlg::kMultiCurve, tvk::PathText(ini), L"1");
  std::error_code ignored;
  fs::remove(ini, ignored);
  dialog.resize(720, 460);
  dialog.show();
  QApplication::processEvents();
  dialog.SetCursor(cursor);
  QApplication::processEvents();
  const std::string failure = tvk::ui::SavePicture(dialog.grab().toImage(), picture);
  if (!failure.empty()) {
    std::fprintf(stderr, "torvik-chart-picture: %s\n", failure.c_str());
    return 1;
  }
  return tvk::FinishStandardOutput("torvik-chart-picture", 0);
}
