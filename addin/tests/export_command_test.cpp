// The mechanism's command "Export vers Velkora..." in the add-in hosted as the CAD program
// hosts it, with the real solver: the dialog, answered as the user answers it, writes a file
// the export reader parses, and the quality typed is kept; and the same from the tree's menu
// in cadhost run by a script, after a calculation has written the study's conditions, the
// file's pivots, centres of gravity and weights checked against the four-bar's geometry.
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/host/velkora_export.h"
#include "addin/model/mechanism.h"
#include "addin/ui/modal_runner.h"
#include "export_dialog_support.h"
#include "cadhost_script.h"
#include "export_file_reader.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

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
    // The tab is a window, as in the CAD program: the dialogs open over it.
    const std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
    std::unique_ptr<QWidget> tab;
    tvk::cad::SetTabWindowFactory(application, [&tab](const std::shared_ptr<tvk::cad::ModelDoc>&, const std::string&) {
      tab = std::make_unique<QWidget>();
      tab->show();
      return static_cast<void*>(tab.get());
    });
    tvk::cad::testing::AddinHarness harness(application);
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
    tvk::cad::SetTabWindowFactory(application, nullptr);
  }
  EXPECT_EQ(CVelkoraExport::ReadQuality(), 37);
  const std::vector<std::uint8_t> bytes = ReadBytes(target);
  ASSERT_FALSE(bytes.empty());
  const ExportFile file = ReadExportFile(bytes);
  EXPECT_EQ(file.bytesLeft, 0u);
  EXPECT_EQ(file.header, L"Torvik Export File");
  EXPECT_EQ(file.parts.size(), 4u);
  EXPECT_EQ(file.study.positions, 36);
  fs::remove_all(folder);
}

TEST(ExportCommand, CadhostsScriptExportsAfterACalculation)
{
  const fs::path folder = fs::temp_directory_path() / ("tvk-export-script-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", folder / "quadrilatere.tvkasm");
  // The file dialog opens in the folder proposed, the assembly's, where the name typed goes.
  const fs::path target = folder / "par-script.tdf";
  std::ofstream(folder / "export.script")
      << "timeout 120\n"
         "menu Torvik>Analyse>Calcul mécanique...\n"
         "window \"Analyse du mécanisme\" press Continuer\n"
         "window press Calcul\n"
         "window wait Calcul enabled\n"
         "window press \"Sortie du Calcul\"\n"
         "tab Torvik v13.0\n"
         "treemenu Mécanisme\n"
         "window press \"Export vers Velkora...\"\n"
         "window 18166 press 1000\n"
         "window type fileNameEdit " << target.filename().string() << "\n"
         "window press Enregistrer\n"  // the file dialog speaks French
         "window 18166 type 1379 37.6\n"
         "window 18166 press 1\n"
         "quit\n"
         "window saveQuestion press Non\n";
  const CadhostRun run = RunCadhostScript(folder, folder / "quadrilatere.tvkasm", "export.script");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::vector<std::uint8_t> bytes = ReadBytes(target);
  ASSERT_FALSE(bytes.empty());
  const ExportFile file = ReadExportFile(bytes);
  EXPECT_EQ(file.bytesLeft, 0u);
  EXPECT_EQ(file.baseName, L"quadrilatere");
  EXPECT_EQ(file.parts.size(), 4u);
  EXPECT_EQ(file.links.size(), 4u);
  EXPECT_EQ(file.gravity, (std::array<double, 3>{0.0, -9.81, 0.0}));
  // What the four-bar's geometry fixes: each bar's two pivots lie its length apart in the
  // plane of the motion (ground 0.3 m, crank 0.1 m, coupler 0.35 m, rocker 0.25 m); the
  // coupler and the rocker meet where the circles of 0.35 m about the crank's end (0.1, 0) and
  // of 0.25 m about the ground's far pivot (0.3, 0) cross: (0.35, sqrt(0.06)); a moving bar's
  // centre of gravity is midway between its pivots; each part's weight is m g straight down,
  // applied at its centre of gravity.
  const auto pivotsOf = [&file](const std::wstring& part) {
    std::vector<std::array<double, 3>> centres;
    for (const ExportLink& link : file.links) {
      if (link.part1 == part || link.part2 == part) centres.push_back(link.centre);
    }
    return centres;
  };
  struct Bar {
    const wchar_t* part;
    double length;
    bool moving;
  };
  for (const Bar& bar : {Bar{L"Bati<1>", 0.3, false}, Bar{L"Manivelle<1>", 0.1, true}, Bar{L"Bielle<1>", 0.35, true},
                         Bar{L"Balancier<1>", 0.25, true}}) {
    const auto pivots = pivotsOf(bar.part);
    ASSERT_EQ(pivots.size(), 2u) << bar.part;
    EXPECT_NEAR(std::hypot(pivots[1][0] - pivots[0][0], pivots[1][1] - pivots[0][1]), bar.length, 1e-9) << bar.part;
    const auto part = std::find_if(file.parts.begin(), file.parts.end(), [&](const ExportPart& p) { return p.name == bar.part; });
    ASSERT_NE(part, file.parts.end()) << bar.part;
    if (bar.moving) {
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(part->values[k], (pivots[0][k] + pivots[1][k]) / 2, 1e-9) << bar.part;
    }
    const auto weight = std::find_if(file.loads.begin(), file.loads.end(), [&](const ExportLoad& l) { return l.part1 == bar.part; });
    ASSERT_NE(weight, file.loads.end()) << bar.part;
    EXPECT_EQ(weight->weight, 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(weight->vectors[k], part->values[k], 1e-12) << bar.part;
    EXPECT_NEAR(weight->vectors[7], -9.81 * part->mass, 1e-9) << bar.part;
    EXPECT_EQ(weight->vectors[6], 0.0);
    EXPECT_EQ(weight->vectors[8], 0.0);
  }
  const auto meeting = std::find_if(file.links.begin(), file.links.end(), [](const ExportLink& link) {
    return link.part1 == L"Bielle<1>" && link.part2 == L"Balancier<1>";
  });
  ASSERT_NE(meeting, file.links.end());
  EXPECT_NEAR(meeting->centre[0], 0.35, 1e-9);
  EXPECT_NEAR(meeting->centre[1], std::sqrt(0.06), 1e-9);
  // The masses the parts were given: crank 1 kg, coupler 2 kg, rocker 1.5 kg.
  EXPECT_EQ(file.parts[1].mass, 1.0);
  EXPECT_EQ(file.parts[2].mass, 2.0);
  EXPECT_EQ(file.parts[3].mass, 1.5);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tvk_model_test
