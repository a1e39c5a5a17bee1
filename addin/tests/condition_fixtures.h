// A mechanism of parts and links with the study conditions built over it, in a temporary
// study folder.
#pragma once

#include "addin/bridge/analyze_condition.h"
#include "addin/model/link.h"
#include "addin/model/part.h"
#include "four_bar_builder.h"
#include "model_fixtures.h"
#include "vorta64.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvk_model_test {

class ConditionTest : public ModelTest {
 protected:
  ConditionTest()
  {
    folder = std::filesystem::temp_directory_path() /
             ("tvk-conditions-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  ~ConditionTest() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  CPart* AddPart(const std::wstring& name) { return tvk_four_bar::AddPart(*mechanism, name); }
  /// A link whose frame's axes are X = (0, 0, 1), Y = (1, 0, 0), Z = (0, 1, 0).
  CLink* AddLink(const std::wstring& name, int kind = 14, bool active = true)
  {
    return tvk_four_bar::AddLink(*mechanism, name, kind, active);
  }
  /// A frame, a crank and the links "A" and "B"; `id` receives B's identifier.
  void LinksAAndB(std::int32_t id[2])
  {
    AddPart(L"Bâti");
    AddPart(L"Manivelle");
    AddLink(L"A");
    AddLink(L"B")->GetIdentifier(id);
  }
  /// Conditions over the mechanism's links with the given degrees.
  std::unique_ptr<CTvkAnalyzeCondition> MakeCondition(int mobility, int hyperstatism = 0)
  {
    analysis.degre_mobilite = mobility;
    analysis.degre_hyperstaticite = hyperstatism;
    auto condition = std::make_unique<CTvkAnalyzeCondition>((folder / "study").wstring());
    auto info = std::make_unique<CStructureInfo>();
    info->analysis = &analysis;
    info->partCount = mechanism->GetParts().GetCount();
    condition->SetStructureInfo(std::move(info));
    condition->SetLinks(&mechanism->GetLinks());
    condition->SetLoads(&mechanism->GetLoads());
    return condition;
  }
  std::string ReadText(const char* extension) const
  {
    std::ifstream file(folder / (std::string("study") + extension), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void WriteText(const char* extension, const std::string& text) const
  {
    std::ofstream(folder / (std::string("study") + extension), std::ios::binary | std::ios::trunc) << text;
  }

  std::filesystem::path folder;
  analyse_struct analysis{};
};

}  // namespace tvk_model_test
