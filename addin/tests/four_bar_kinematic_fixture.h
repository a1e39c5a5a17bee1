// The four-bar of the examples with its kinematic study (examples/four-bar/four-bar-kinematic.vsc:
// the crank at 60 tr/min, 36 positions over 1 s) computed into the mechanism's study folder,
// as the calculation window runs it.
#pragma once

#include "addin/bridge/vorta.h"
#include "four_bar_fixture.h"
#include "study_fixtures.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tvk_model_test {

class FourBarKinematicTest : public FourBarTest {
 protected:
  ~FourBarKinematicTest() override
  {
    std::error_code ignored;
    if (!studyFolder.empty()) std::filesystem::remove_all(std::filesystem::path(studyFolder), ignored);
  }
  /// Runs the example's kinematic study into the mechanism's study folder (with another
  /// number of positions over its second when one is given).
  void RunKinematicStudy(int positions = 0)
  {
    namespace fs = std::filesystem;
    BuildFourBar();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar-kinematic.vsc",
                  fs::path(studyFolder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
    CTvkVorta bridge(mechanism.get(), fs::path(studyFolder).string(), base);
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    ASSERT_EQ(bridge.GetCondition()->GetStudyKind(), 1);
    if (positions > 0) bridge.GetCondition()->SetPositionCount(positions);
    ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
    ASSERT_TRUE(bridge.AreResultsAvailable());
  }
  std::shared_ptr<tvk::cad::Application> application;
  std::wstring studyFolder, base;
};

}  // namespace tvk_model_test
