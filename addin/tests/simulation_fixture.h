// Test support of the simulation: a two-part mechanism whose study's result file is written
// by hand, one record per time, the rotor turned about z by a known angle at each record.
#pragma once

#include "addin/model/link.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "model_fixtures.h"
#include "platform/tests/config_home.h"
#include "study_fixtures.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "records.h"

namespace tvk_model_test {

namespace fs = std::filesystem;

/// A frame "Bati" and a rotor "Rotor" joined by "Pivot", each with its component in the
/// scripted assembly, and the study's result file written by hand.
class SimulationStudyTest : public ModelTest {
 protected:
  SimulationStudyTest()
  {
    UseFreshConfigHome();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    for (const wchar_t* name : {L"Bati", L"Rotor"}) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
      part->SetName(name);
      part->SetComponentName(std::wstring(name) + L"<1>");
      assembly.components[part->GetComponentName()] = {};
    }
    link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    link->SetName(L"Pivot");
    link->SetPart(0, static_cast<CPart*>(mechanism->GetParts().GetAt(0)));
    link->SetPart(1, static_cast<CPart*>(mechanism->GetParts().GetAt(1)));
    previousVsTime = COptions::GetData().simulationVsTime;
    COptions::GetData().simulationVsTime = 0;
  }
  ~SimulationStudyTest() override
  {
    COptions::GetData().simulationVsTime = previousVsTime;
    std::wstring folder, base;
    std::error_code ignored;
    if (mechanism->GetStudyFolder(folder, base)) fs::remove_all(fs::path(folder), ignored);
  }
  /// The study's result file: one record per time, the rotor turned about z by
  /// turn × (record index), its link's point at x = record index.
  void Write(const std::vector<double>& times, double turn = 0.1)
  {
    std::wstring folder, base;
    ASSERT_TRUE(mechanism->GetStudyFolder(folder, base));
    fs::create_directories(fs::path(folder));
    CTvkResult store(mechanism.get());
    ASSERT_TRUE(store.Open(CTvkResult::kWriting));
    ASSERT_TRUE(store.BeginWrite(1));
    for (std::size_t k = 0; k < times.size(); ++k) {
      res_piece_struct parts[2]{};
      res_liaison_struct links[1]{};
      for (auto& p : parts) p.rotation[0][0] = p.rotation[1][1] = p.rotation[2][2] = 1.0;
      const double a = turn * static_cast<double>(k);
      parts[1].rotation[0][0] = parts[1].rotation[1][1] = std::cos(a);
      parts[1].rotation[0][1] = std::sin(a);
      parts[1].rotation[1][0] = -std::sin(a);
      links[0].repere[0][0] = links[0].repere[1][1] = links[0].repere[2][2] = 1.0;
      links[0].centre[0] = links[0].point[0] = static_cast<double>(k);
      std::memcpy(store.GetPartBuffer(), parts, sizeof parts);
      std::memcpy(store.GetLinkBuffer(), links, sizeof links);
      ASSERT_TRUE(store.AppendRecord(times[k]));
    }
    ASSERT_TRUE(store.Close());
    mechanism->SetResultsValid(TRUE);
  }
  /// Whether a part's own placement is its initial one.
  bool AtRest(int part)
  {
    double v[12];
    static_cast<CPart*>(mechanism->GetParts().GetAt(part))->GetPlacement().GetValue(v);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
      if (std::fabs(v[i] - identity[i]) > 1e-12) return false;
    }
    return true;
  }
  /// The turn about z of a component's placement (its x axis' image is a0, a1).
  double Turn(const wchar_t* component)
  {
    const auto& p = assembly.components[component].placement;
    return std::atan2(p[1], p[0]);
  }

  std::shared_ptr<tvk::cad::Application> application;
  CLink* link = nullptr;
  int previousVsTime = 0;
};

}  // namespace tvk_model_test
