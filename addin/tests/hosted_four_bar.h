// The stored four-bar opened in cadhost with the add-in, as a user opens it: a copy of the
// example in a folder of its own, its study folder holding the example's kinematic study (the
// crank at 1 turn a second, 36 steps over 1 s), ready to be computed by a script; the fixture
// of the tests that drive it by cadhost script lines.
#pragma once

#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "platform/cadhost/script.h"
#include "platform/cadhost/tests/support.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace tvk_model_test {

/// Opens the copy in `folder` (made afresh); the tab and its current mechanism come out.
inline void OpenHostedFourBar(cadhost_test::Host& host, const std::filesystem::path& folder,
                              torvik_10102006::CFMView*& view, torvik_10102006::CMechanism*& mechanism)
{
  namespace fs = std::filesystem;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path assembly = folder / "four-bar-mechanism.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
  std::string error;
  ASSERT_TRUE(host.window->LoadAddin(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
  host.Open(assembly.string());
  view = torvik_10102006::TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  mechanism = view->GetCurrentMechanism();
  ASSERT_NE(mechanism, nullptr);
  std::wstring studyFolder, base;
  {
    torvik_10102006::ModelContextScope scope(view->Context());
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  }
  fs::create_directories(fs::path(studyFolder));
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar-kinematic.vsc",
                fs::path(studyFolder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
}

/// A test on the hosted four-bar in a folder of its own, driven by cadhost script lines.
class HostedFourBarTest : public ::testing::Test {
 protected:
  explicit HostedFourBarTest(std::string folderName) : m_folderName(std::move(folderName)) {}
  void SetUp() override
  {
    UseFreshConfigHome();
    host = std::make_unique<cadhost_test::Host>("offscreen", false);
    folder = std::filesystem::absolute(m_folderName);
    OpenHostedFourBar(*host, folder, view, mechanism);
  }
  void TearDown() override
  {
    if (host == nullptr) return;
    // The add-in's windows left open go first, giving the model back as it was.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window != host->window.get() && window->isVisible()) window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(torvik_10102006::COpenDialog::Get(), nullptr);
    Run("quit\nwindow saveQuestion press Non\n");
    host.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  /// Runs the lines as a cadhost script; the failing line and its reason when one fails.
  std::string Run(const std::string& lines)
  {
    const std::filesystem::path script = folder / "lines.script";
    std::ofstream(script) << "timeout 120\ntab Torvik v13.0\n" << lines;
    std::ostringstream err;
    return tvk::cadhost::RunScript(*host->window, script.string(), *host->messages, err) == 0 ? std::string()
                                                                                               : err.str();
  }
  /// The study computed from the menu, as the user runs it.
  std::string Compute()
  {
    return Run("menu Torvik>Analyse>Calcul mécanique...\n"
               "window \"Analyse du mécanisme\" press Continuer\n"
               "window press Calcul\n"
               "window wait Calcul enabled\n"
               "window press \"Sortie du Calcul\"\n");
  }

  std::unique_ptr<cadhost_test::Host> host;
  std::filesystem::path folder;
  torvik_10102006::CFMView* view = nullptr;
  torvik_10102006::CMechanism* mechanism = nullptr;

 private:
  std::string m_folderName;
};

}  // namespace tvk_model_test
