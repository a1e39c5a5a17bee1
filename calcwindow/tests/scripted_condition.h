// A condition whose run is scripted: the study's kind, positions and duration, the value each
// position returns, the position that fails, whether the run may begin; it records every call
// of the run and of the window's lifecycle.
#pragma once

#include "condition_stub.h"
#include "numeric_controls/number_format.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Tests fill the public fields, and the overrides answer from them. Setters write to the same
// fields, so a later getter shows the change. The logs are separate: `calls` holds text entries
// for the error search, begin, end, close, solver and law calls, `asked` holds the indices given
// to ComputePosition, and the study setters leave no trace except in the fields they change.
class CScriptedCondition : public CConditionStub {
 public:
  // The study.
  int kind = 0;
  int positions = 10;
  double duration = 1.0;
  std::vector<std::wstring> names{L"Scénario 1"};
  // Index into `names`. Renaming, duplicating and deleting use it unchecked, so a test that sets
  // it directly must keep it within the list.
  int current = 0;
  std::wstring comment;
  bool staticPossible = true;
  int saves = 0;
  // Driven motions and hyperstatic entries, with the names the grids show.
  std::vector<torvik_10102006::CMotionCondition> motions;
  std::vector<torvik_10102006::CHyperCondition> hypers;
  std::vector<std::wstring> links{L"Pivot A", L"Pivot B"};
  /// The links the grids offer and the solver numbers (the active ones); `links` when empty.
  std::vector<std::wstring> activeLinks;
  // The run's script.
  bool beginAccepted = true;
  // -1 lets every position succeed, as run indices start at 0.
  int failAt = -1;                    ///< index whose ComputePosition fails
  std::vector<double> values;         ///< value returned by index (default: the index, or its time)
  std::vector<std::wstring> problems; ///< texts FindErrors reports
  bool problemsWithoutTexts = false;  ///< FindErrors reports problems but lists none
  int positionMs = 0;                 ///< each position lasts at least this long
  // Runs on the thread that computes, after the delay and before the failure check, so it is also
  // called for the index that fails.
  std::function<void(int index)> onPosition;  ///< called as each position is computed
  // What happened.
  std::vector<std::string> calls;
  std::vector<int> asked;
  std::vector<unsigned int> endStatuses;
  int closes = 0;
  int begins = 0;

  // Each item is allocated here and no pointer to it is kept, so releasing it falls to the
  // receiver of the list. With problemsWithoutTexts the result is true even though nothing is
  // appended.
  bool FindErrors(std::vector<CErrorItem*>& errors) override
  {
    calls.push_back("FindErrors");
    for (const auto& text : problems) errors.push_back(new CErrorItem(text, 1, -1));
    return !problems.empty() || problemsWithoutTexts;
  }
  // The call is logged and counted before the answer, so `begins` includes refused attempts. Only
  // the count is recorded; the other arguments are ignored.
  bool BeginCalculation(int count, double, int, CalculationProgress, void*) override
  {
    calls.push_back("Begin " + std::to_string(count));
    ++begins;
    return beginAccepted;
  }
  // The index is recorded first, so a failing position still appears in `asked`. On failure 0 is
  // returned and `value` is left untouched.
  int ComputePosition(int index, double& value) override
  {
    asked.push_back(index);
    if (positionMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(positionMs));
    if (onPosition) onPosition(index);
    if (index == failAt) return 0;
    // A scripted list may be shorter than the run: indices past its end fall back to the default
    // value below.
    if (static_cast<std::size_t>(index) < values.size()) {
      value = values[static_cast<std::size_t>(index)];
    } else {
      // Timed kinds spread the duration evenly: with 10 positions over 1 s, index 3 gives 0.3 and
      // index 10 gives 1.0. The product is a double, so there is no integer division. The test on
      // `positions` avoids dividing by zero.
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
  // An index outside the list is refused and leaves the selection as it was.
  bool SelectStudy(int index) override
  {
    if (index < 0 || index >= static_cast<int>(names.size())) return false;
    current = index;
    return true;
  }
  bool RenameStudy(const std::wstring& name) override
  {
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The current study is skipped in the comparison, so giving it its own name again succeeds
      // while another study's name is refused.
      if (static_cast<int>(i) != current && names[i] == name) return false;
    }
    names[static_cast<std::size_t>(current)] = name;
    return true;
  }
  // The copy goes to the end of the list and becomes current: "Scénario 1" gives "Scénario 1_1".
  bool DuplicateStudy() override
  {
    names.push_back(names[static_cast<std::size_t>(current)] + L"_1");
    current = static_cast<int>(names.size()) - 1;
    return true;
  }
  // The last remaining study cannot be deleted, which keeps `current` meaningful. After the erase
  // the same index designates the following study; only when the final one was removed does it
  // step back, for example from 2 to 1 with three studies.
  bool DeleteStudy() override
  {
    if (names.size() < 2) return false;
    names.erase(names.begin() + current);
    if (current >= static_cast<int>(names.size())) --current;
    return true;
  }
  // True only when the kind really changes, unlike SetStudyKind, which assigns without reporting.
  bool ChangeStudyKind(int k) override
  {
    if (k == kind) return false;
    kind = k;
    return true;
  }
  bool IsStaticStudyPossible() override { return staticPossible; }
  // Points at the member itself, so text written through the pointer is what later calls see.
  std::wstring* GetStudyComment() override { return &comment; }
  void SetStudyComment(const std::wstring& text) override { comment = text; }
  bool SaveConditions() override
  {
    ++saves;
    return true;
  }
  std::wstring mobilityReport = L"\r\nLe mécanisme est hyperstatique de degré 3";
  void GetMobilityReport(std::wstring& text) override { text = mobilityReport; }
  void GetKinematicReport(std::wstring& text) override { text = L"cinématique"; }
  void SetStudyPath(const std::wstring& path) { m_strPath = path; }
  // The degree is the number of motions, so adding an entry to `motions` is enough to change it;
  // `hypers` plays the same part for the hyperstatism degree.
  int GetMobilityDegree() override { return static_cast<int>(motions.size()); }
  int GetHyperstatismDegree() override { return static_cast<int>(hypers.size()); }
  // The guard shared by the motion methods: an index outside `motions` gives an empty text, a null
  // pointer, false or a zero icon instead of an access out of bounds.
  bool Has(int index) const { return index >= 0 && index < static_cast<int>(motions.size()); }
  // "%lf" as the add-in writes it: with a point whatever the process locale.
  static std::wstring Number(double value) { return kinomat::numtext::Widen(kinomat::numtext::Fixed(value, 6)); }
  // Only the choices follow `activeLinks`; GetLinkNames returns the full list even when some links
  // are inactive.
  void GetLinkChoices(std::vector<std::wstring>& out) override { out = activeLinks.empty() ? links : activeLinks; }
  void GetLinkNames(std::vector<std::wstring>& out) override { out = links; }
  void GetHyperComponent(int index, torvik_10102006::CHyperCondition*& entry) override
  {
    // The pointer refers to an element of the vector, so adding or removing entries can invalidate
    // it. An index out of range gives null.
    entry = index >= 0 && index < static_cast<int>(hypers.size()) ? &hypers[static_cast<std::size_t>(index)] : nullptr;
  }
  void GetMotion(int index, torvik_10102006::CMotionCondition*& motion) override
  {
    // The caller edits the stored motion in place through this pointer, which is good only until
    // `motions` is resized.
    motion = Has(index) ? &motions[static_cast<std::size_t>(index)] : nullptr;
  }
  void GetMotionLinkName(int index, std::wstring& text) override
  {
    // `link` indexes `links`, not `activeLinks`; at() throws if a test sets a link beyond the
    // list.
    text = Has(index) ? links.at(motions[static_cast<std::size_t>(index)].link) : L"";
  }
  void GetMotionComponentName(int index, std::wstring& text) override { text = Has(index) ? componentName : L""; }
  void GetMotionKindName(int index, std::wstring& text) override
  {
    static const wchar_t* const kNames[] = {L"Uniforme", L"Pos. Variable", L"Vit. Variable", L"Libre"};
    // `kind` must be 0 to 3, since it indexes the table directly.
    text = Has(index) ? kNames[motions[static_cast<std::size_t>(index)].kind] : L"";
  }
  void GetMotionKindChoices(std::vector<std::wstring>& out) override { out = {L"Uniforme", L"Pos. Variable"}; }
  bool IsMotionVariable(int index) override
  {
    // Kinds 1 and 2 are variable and kind 0 is uniform; kind 3 is neither, so both queries answer
    // false for it.
    return Has(index) && (motions[static_cast<std::size_t>(index)].kind == 1 || motions[static_cast<std::size_t>(index)].kind == 2);
  }
  bool IsMotionUniform(int index) override { return Has(index) && motions[static_cast<std::size_t>(index)].kind == 0; }
  void FormatMotionInitialPosition(int index, std::wstring& text) override
  {
    text = Has(index) ? Number(motions[static_cast<std::size_t>(index)].initialPosition) : L"";
  }
  void FormatMotionFinalPosition(int index, std::wstring& text) override
  {
    text = Has(index) ? Number(motions[static_cast<std::size_t>(index)].finalPosition) : L"";
  }
  void FormatMotionInitialVelocity(int index, std::wstring& text) override
  {
    text = Has(index) ? Number(motions[static_cast<std::size_t>(index)].initialVelocity) : L"";
  }
  void GetMotionCurveFile(int index, std::wstring& file, std::wstring& warnings) override
  {
    file = Has(index) ? motions[static_cast<std::size_t>(index)].law : L"";
    // `file` is already set here, so an empty law or an index out of range gives no warning.
    warnings = file.empty() ? L"" : lawWarning;
  }
  bool SetMotionFinalPosition(int index, const std::wstring& text) override
  {
    // As the add-in reads a number, with a point whatever the locale: one a decimal comma
    // follows is refused ("2,75" is not 2).
    std::string narrow;
    // One character in gives one out, and anything beyond ASCII becomes '?', which cannot continue
    // a number.
    for (wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    // from_chars does not skip leading blanks, so they are passed over here; a text of blanks only
    // is refused.
    const std::size_t start = narrow.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    double value = 0;
    const auto [stop, error] = std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value);
    // Refuses a text that does not start with a number, and one too large for a double, such as
    // "1e999".
    if (error != std::errc()) return false;
    // Finds the first non-blank after the number. "2,75" parses as 2 and stops at the comma, so it
    // is refused, as is "2 ,75"; other trailing text is ignored, so "2.5 mm" stores 2.5.
    const std::size_t next = narrow.find_first_not_of(" \t", static_cast<std::size_t>(stop - narrow.data()));
    if (!Has(index) || (next != std::string::npos && narrow[next] == ',')) return false;
    motions[static_cast<std::size_t>(index)].finalPosition = value;
    return true;
  }
  // A label other than "Pos. Variable" selects kind 0, in line with the two choices
  // GetMotionKindChoices offers. Selecting the kind already set returns false.
  bool SetMotionKind(int index, const std::wstring& label) override
  {
    if (!Has(index)) return false;
    const int k = label == L"Pos. Variable" ? 1 : 0;
    if (motions[static_cast<std::size_t>(index)].kind == k) return false;
    motions[static_cast<std::size_t>(index)].kind = k;
    return true;
  }
  void GetHyperLinkName(int index, std::wstring& text) override
  {
    text = index >= 0 && index < static_cast<int>(hypers.size()) ? links.at(hypers[static_cast<std::size_t>(index)].link) : L"";
  }
  // The add-in's side: the tree's selected link, the solver functions called, the laws and
  // their warnings, the units and the icons.
  std::wstring selectedLink;
  std::wstring componentName = L"Rz";  ///< every motion's component text
  std::wstring lawWarning;  ///< the warning every law gives
  const void* images = nullptr;
  bool CallSolverFunction(const char* name) override
  {
    calls.push_back(std::string("Solver ") + name);
    return true;
  }
  bool GetSelectedLinkName(std::wstring& name) override
  {
    // The name is overwritten even when nothing is selected; the result tells the two cases apart.
    name = selectedLink;
    return !selectedLink.empty();
  }
  bool SetMotionLink(int index, const std::wstring& name) override
  {
    for (std::size_t l = 0; l < links.size(); ++l) {
      // An unknown name and the link already set both end in false, so true means that the motion
      // changed.
      if (Has(index) && links[l] == name && motions[static_cast<std::size_t>(index)].link != l) {
        motions[static_cast<std::size_t>(index)].link = static_cast<unsigned int>(l);
        return true;
      }
    }
    return false;
  }
  // Logged before any check, so refused calls are recorded too. The same text again counts as no
  // change and returns false.
  bool ChangeMotionLaw(int index, const std::wstring& text) override
  {
    calls.push_back("ChangeMotionLaw " + std::to_string(index));
    if (!Has(index) || motions[static_cast<std::size_t>(index)].law == text) return false;
    motions[static_cast<std::size_t>(index)].law = text;
    return true;
  }
  // Unlike ChangeMotionLaw, accepts an identical text and returns true for any valid index.
  bool SetMotionLaw(int index, const std::wstring& text) override
  {
    calls.push_back("SetMotionLaw " + std::to_string(index));
    if (!Has(index)) return false;
    motions[static_cast<std::size_t>(index)].law = text;
    return true;
  }
  void GetMotionCursorSettings(int index, std::wstring& text) override
  {
    text = Has(index) ? motions[static_cast<std::size_t>(index)].law : L"";
  }
  void GetMotionPositionUnit(int index, std::wstring& text) override { text = Has(index) ? L"degrés" : L""; }
  void GetMotionVelocityUnit(int index, std::wstring& text) override { text = Has(index) ? L"tr/min" : L""; }
  // One icon for each entry of `links`, with the same number GetMotionLinkIcon gives for a valid
  // motion.
  void GetLinkIcons(std::vector<unsigned int>& icons) override { icons.assign(links.size(), 3); }
  int GetMotionLinkIcon(int index) override { return Has(index) ? 3 : 0; }
  const void* GetImageList() override { return images; }
  /// The loads the parameter file offers, each with its icon.
  std::vector<std::pair<std::wstring, int>> parameterLoads;
  void GetParameterLoadNames(std::vector<std::wstring>& names) override
  {
    names.clear();
    for (const auto& load : parameterLoads) names.push_back(load.first);
  }
  // The first load with that name wins; an unknown name gives 0.
  int GetLoadIcon(const std::wstring& name) override
  {
    for (const auto& load : parameterLoads)
      if (load.first == name) return load.second;
    return 0;
  }
  int GetStudyKind() override { return kind; }
  void SetStudyKind(int k) override { kind = k; }
  int GetPositionCount() override { return positions; }
  // ComputePosition reads the count and the duration at each call, so changing either during a run
  // shifts the default times that follow.
  void SetPositionCount(int count) override { positions = count; }
  double GetDuration() override { return duration; }
  void SetDuration(double seconds) override { duration = seconds; }
};
