// A condition whose run is scripted: the study's kind, positions and duration, the value each
// position returns, the position that fails, whether the run may begin; it records every call
// of the run and of the window's lifecycle.
#pragma once

#include "condition_stub.h"

#include <cmath>
#include <string>
#include <vector>

class CScriptedCondition : public CConditionStub {
 public:
  // The study.
  int kind = 0;
  int positions = 10;
  double duration = 1.0;
  std::vector<std::wstring> names{L"Scénario 1"};
  int current = 0;
  std::wstring comment;
  bool staticPossible = true;
  int saves = 0;
  // The run's script.
  bool beginAccepted = true;
  int failAt = -1;                    ///< index whose ComputePosition fails
  std::vector<double> values;         ///< value returned by index (default: the index, or its time)
  std::vector<std::wstring> problems; ///< texts FindErrors reports
  // What happened.
  std::vector<std::string> calls;
  std::vector<int> asked;
  std::vector<unsigned int> endStatuses;
  int closes = 0;
  int begins = 0;

  bool FindErrors(std::vector<CErrorItem*>& errors) override
  {
    calls.push_back("FindErrors");
    for (const auto& text : problems) errors.push_back(new CErrorItem(text, 1, -1));
    return !problems.empty();
  }
  bool BeginCalculation(int count, double, int, CalculationProgress, void*) override
  {
    calls.push_back("Begin " + std::to_string(count));
    ++begins;
    return beginAccepted;
  }
  int ComputePosition(int index, double& value) override
  {
    asked.push_back(index);
    if (index == failAt) return 0;
    if (static_cast<std::size_t>(index) < values.size()) {
      value = values[static_cast<std::size_t>(index)];
    } else {
      const bool timed = kind == 1 || kind == 3 || kind == 4;
      value = timed && positions > 0 ? index * duration / positions : index;
    }
    return 1;
  }
  int EndCalculation(unsigned int status) override
  {
    calls.push_back("End " + std::to_string(status));
    endStatuses.push_back(status);
    return 0;
  }
  void CloseCalculation() override
  {
    calls.push_back("Close");
    ++closes;
  }
  void GetStudyNames(std::vector<std::wstring>& out) override { out = names; }
  int GetCurrentStudyIndex() override { return current; }
  bool SelectStudy(int index) override
  {
    if (index < 0 || index >= static_cast<int>(names.size())) return false;
    current = index;
    return true;
  }
  bool RenameStudy(const std::wstring& name) override
  {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (static_cast<int>(i) != current && names[i] == name) return false;
    }
    names[static_cast<std::size_t>(current)] = name;
    return true;
  }
  bool ChangeStudyKind(int k) override
  {
    if (k == kind) return false;
    kind = k;
    return true;
  }
  bool IsStaticStudyPossible() override { return staticPossible; }
  std::wstring* GetStudyComment() override { return &comment; }
  void SetStudyComment(const std::wstring& text) override { comment = text; }
  bool SaveConditions() override
  {
    ++saves;
    return true;
  }
  int GetStudyKind() override { return kind; }
  void SetStudyKind(int k) override { kind = k; }
  int GetPositionCount() override { return positions; }
  void SetPositionCount(int count) override { positions = count; }
  double GetDuration() override { return duration; }
  void SetDuration(double seconds) override { duration = seconds; }
};
