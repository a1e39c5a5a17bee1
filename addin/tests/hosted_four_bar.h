// The stored four-bar opened in cadhost with the add-in, as a user opens it: a copy of the
// example in a folder of its own, its study folder holding the example's kinematic study (the
// crank at 1 turn a second, 36 steps over 1 s), ready to be computed by a script.
#pragma once

#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "platform/cadhost/tests/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace tvk_model_test
