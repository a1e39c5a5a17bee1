// "Isolement de pièces": the loads and links acting on one or more isolated parts, as in a
// free-body diagram: an arrow for each resultant and each moment, the lines of action, the
// projections of the selected action and the friction cone of a selected link, with the
// numbers of the selected action in the value grid.
#pragma once

#include "addin/results/consult_geometry.h"
#include "addin/services/vector_display.h"
#include "addin/ui/model_consultation.h"

#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace torvik_10102006 {

class CLoadOnPart;
class CPart;
class CSymbolList;
class CTvkObject;

class CConsultLoadsOnPartDlg : public CModelConsultation {
 public:
  enum : int {
    kTemplate = 18139,
    kIdParts = 1046,
    kIdEntries = 1031,
    kIdResultantColour = 1183,
    kIdResultantScale = 1186,
    kIdResultantSpin = 1187,
    kIdResultantProjections = 1433,
    kIdResultantProjectionColour = 1437,
    kIdLines = 1439,
    kIdLineColour = 1440,
    kIdCone = 1441,
    kIdConeColour = 1442,
    kIdMomentColour = 1184,
    kIdMomentScale = 1189,
    kIdMomentSpin = 1190,
    kIdMomentProjections = 1434,
    kIdMomentProjectionColour = 1438,
    kIdPartFrame = 1502,
    kIdGeneralFrame = 1503,
  };
  /// One action at the current position (ground frame).
  struct Action {
    bool present = false;
    vec3 force{0, 0, 0};
    vec3 moment{0, 0, 0};
    vec3 point{0, 0, 0};
  };

  explicit CConsultLoadsOnPartDlg(QWidget* parent = nullptr);
  ~CConsultLoadsOnPartDlg() override;

  static CConsultLoadsOnPartDlg* CreateModeless(QWidget* parent = nullptr);

  /// Isolates one more part (null rebuilds only) and lists what acts on the isolated parts.
  void AddPart(CPart* part);
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void DrawOverlay() override;

  /// Selects an entry of the list (-1 none).
  void SelectEntry(int entry);
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  const CLoadOnPart& GetEntry(int i) const { return *m_entries[static_cast<std::size_t>(i)]; }
  /// The action of entry i at the current position.
  Action GetAction(int i) const;
  /// The same as the value grid gives it: in the isolated part's own frame when "Pièce" is
  /// chosen (its point then measured from the frame's origin), else as `GetAction`.
  Action GetShownAction(int i) const;
  const std::vector<CPart*>& GetIsolatedParts() const { return m_parts; }
  double GetResultantScale() const { return m_resultantScale; }
  static float& StoredResultantMultiplier();
  static float& StoredMomentMultiplier();

 protected:
  void SaveSettings() override;
  void OnPositionChanged(int position) override;

 private:
  void LoadResults();
  void BuildArrows();
  void UpdateValues();
  void ComputePartFrame();
  double Multiplier(QLineEdit* edit) const;
  /// Both multipliers hold numbers 0 to 100000.
  bool MultipliersValid() const;
  void OnPartListChanged();

  std::vector<CPart*> m_parts;
  std::vector<std::unique_ptr<CLoadOnPart>> m_entries;
  CSymbolList* m_partList = nullptr;
  QListWidget* m_entryList = nullptr;
  QLineEdit* m_resultantMultiplier = nullptr;
  QLineEdit* m_momentMultiplier = nullptr;
  QRadioButton* m_partFrame = nullptr;
  QRadioButton* m_generalFrame = nullptr;
  std::unique_ptr<CTvkTable> m_actions;
  std::unique_ptr<CTvkTable> m_linkMotion;
  double m_largestResultant = 0;
  double m_largestMoment = 0;
  double m_resultantScale = 1;
  double m_momentScale = 1;
  int m_selected = -1;
  int m_partCount = 0;  ///< the mechanism's parts at opening: at most as many isolated
  bool m_inPartFrame = false;
  std::array<double, 9> m_frame{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< rows: the part's axes
  vec3 m_origin{0, 0, 0};
  box3 m_box;
  std::vector<CLaf2> m_lines;
  std::vector<bool> m_hasLine;
  std::vector<CDisplayList> m_resultants, m_moments;
  CDisplayList m_projections[6];
  CDisplayList m_cone;
};

}  // namespace torvik_10102006
