// The mechanism's command "Export vers Velkora..." in the add-in hosted as the CAD program
// hosts it, with the real solver: the dialog, answered as the user answers it, writes a file
// the export reader parses, and the quality typed is kept.
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/host/velkora_export.h"
#include "addin/model/mechanism.h"
#include "addin/ui/modal_runner.h"
#include "export_dialog_support.h"
#include "export_file_reader.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"

#include <QPushButton>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

TEST(ExportCommand, TheMechanismsCommandOpensTheDialogAndWritesTheFile)
{
  UseFreshConfigHome();
  const fs::path folder = fs::temp_directory_path() / ("tvk-export-command-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path assembly = folder / "quadrilatere.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
  const fs::path target = folder / "sortie" / "quadrilatere.tdf";
  fs::create_directories(target.parent_path());
  {
    tvk::cad::testing::AddinHarness harness(tvk::cad::CreateApplication());
    std::string error;
    ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
    ASSERT_TRUE(harness.User().Open(assembly.string(), &error)) << error;
    CFMView* view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    CMechanism* mechanism = view->GetCurrentMechanism();
    {
      ModelContextScope scope(view->Context());
      std::wstring studyFolder, baseName;
      ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, baseName));
      fs::create_directories(fs::path(studyFolder));
      fs::copy_file(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar-kinematic.vsc",
                    fs::path(studyFolder) / fs::path(baseName + L".vsc"));
    }
    const auto previousChooser =
        CExportVKDlg::SetFileChooser([&](QWidget*, const std::wstring&) { return target.wstring(); });
    std::wstring proposed;
    const ModalRunner previousRunner = SetModalRunner([&](QDialog& window) {
      auto* dialog = dynamic_cast<CExportVKDlg*>(&window);
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr) return 0;
      window.show();
      proposed = dialog->GetPath();
      Control<QPushButton>(window, CExportVKDlg::kIdBrowse)->click();
      TypeQuality(*dialog, "37.6");
      Control<QPushButton>(window, CExportVKDlg::kIdExport)->click();
      return window.result();
    });
    // "Export vers Velkora..." of the mechanism's menu in the tree.
    view->SelectObjects({mechanism});
    view->OnTreeCommand(32812);
    SetModalRunner(previousRunner);
    CExportVKDlg::SetFileChooser(previousChooser);
    EXPECT_EQ(proposed, (folder / "quadrilatere.tdf").wstring());
    EXPECT_TRUE(harness.Messages().Messages().empty());
    harness.Unload();
  }
  EXPECT_EQ(CVelkoraExport::ReadQuality(), 37);
  std::ifstream in(target, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  const ExportFile file = ReadExportFile(bytes);
  EXPECT_EQ(file.bytesLeft, 0u);
  EXPECT_EQ(file.header, L"Torvik Export File");
  EXPECT_EQ(file.parts.size(), 4u);
  EXPECT_EQ(file.study.positions, 36);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tvk_model_test
