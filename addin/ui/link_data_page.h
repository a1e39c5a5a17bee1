// The link definition sheet's data page: how the link's ideal frame is found (by mates
// between the two parts or by CAD objects picked on them), the frame found shown read-only
// in the "Base Idéale" grid and drawn over the CAD view, and the link's friction. Every
// kind's page derives from it; the plain joints use it as it is.
#pragma once

#include "addin/services/commands.h"
#include "addin/linksloads/linkdata.h"
#include "addin/ui/data_grid_page.h"
#include "addin/ui/help_property_page.h"
#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QTableWidget;

class QTabWidget;

namespace torvik_10102006 {

class CDisplayList;
class CPart;
class CSymbolList;
struct ModelContext;

/// The data page of a link (template 18103): mode radios 1047 "Par contraintes" and 1048
/// "Par objets", label 1030, the mates list 1055 and the objects list 1054 in one place,
/// "Inverser les axes" 1587 and the tab control 1602 holding the grid "Base Idéale".
class CLinkDataPage : public CHelpPropertyPage {
 public:
  enum : int {
    kTemplate = 18103,
    kIdByMates = 1047,
    kIdByObjects = 1048,
    kIdListLabel = 1030,
    kIdObjects = 1054,
    kIdMates = 1055,
    kIdInvert = 1587,
    kIdTabs = 1602,
    kIdCover = 1327,
  };
  /// What the wide width adds to the width of a kind page's cover (1327).
  static constexpr int kCoverMargin = 20;
  /// The validation messages.
  static const wchar_t* const kNoMate;
  static const wchar_t* const kNoObject;

  explicit CLinkDataPage(int templateId = kTemplate, QWidget* parent = nullptr);
  ~CLinkDataPage() override;
  /// A kind page (a template of its own) widens its sheet to its cover's width + 20 while
  /// active, and gives the narrow width back when it lets go.
  bool SetsSheetWidth() const override { return GetTemplateId() != kTemplate; }
  bool OnKillActive() override;
  int GetNarrowWidth() const { return m_narrowWidth; }
  int GetWideWidth() const { return m_wideWidth; }
  /// The context the page was made in (its sheet's), in which every handler of the page runs.
  ModelContext& Context() const { return *m_context; }

  bool OnInitDialog() override;
  bool OnSetActive() override;
  /// Places the frame symbol on the frame found (scaled by the mechanism's symbol length)
  /// and redraws the view.
  void BuildOverlay() override;
  /// Draws the frame symbol in the options' temporary colour.
  void DrawOverlay() override;

  // ---- what kind pages refine ----
  virtual void UpdatePreview() {}
  virtual void OnPartsChanged(const std::wstring& part1, const std::wstring& part2);
  /// The Options button: not for "Linéaire rectiligne" (11) and "Encastrement" (40).
  virtual bool HasOptions() const;
  /// The page's check before Finish: a frame must come from chosen mates or objects.
  virtual bool Validate();
  /// The chosen mates (mode 0) or objects (mode 1) and the mode into the data.
  virtual void SaveToData(CLinkData& data);
  /// The kind and the stored names from the data (the mode is the sheet's to set).
  virtual void LoadFromData(CLinkData& data);
  virtual void OnDefinitionCancelled(CLinkData& data) { (void)data; }
  virtual void OnModeChanged();
  virtual void UpdateKindControls(int state) { (void)state; }
  /// Takes the point and orientation of an analysed record, and its part exchange.
  virtual void SetGeometry(const LinkRecord& record);
  virtual void OnSelectionChanged();
  virtual void OnMatesChanged();

  // ---- what the sheet uses ----
  void SetParts(CPart* part1, CPart* part2);
  void GetFrame(CTvkPoint3d& point, CTvkMatrix3x3& orientation) const;
  void SetFrame(const CTvkPoint3d& point, const CTvkMatrix3x3& orientation);
  void SetFriction(const CFrottement& friction) { m_friction.Copy(friction); }
  const CFrottement& GetFriction() const { return m_friction; }
  int GetSwapParts() const { return m_swap; }
  void SetSwapParts(int swap) { m_swap = swap; }
  void SetModifyMode(bool modify) { m_modify = modify; }
  bool GetModifyMode() const { return m_modify; }
  int GetDefinitionMode() const { return m_mode; }
  void SetDefinitionMode(int mode) { m_mode = mode; }
  int GetAxesInverted() const { return m_inverted; }
  void SetAxesInverted(int inverted);
  int GetKind() const { return m_kind; }
  /// The friction dialog on the page's friction, with the fields of the kind.
  virtual void OnOptions();
  /// The fields of the friction dialog this page's kind edits (dry 1, viscous 2, radius 4,
  /// length 8).
  int FrictionMask() const;

  const std::vector<std::wstring>& GetSelectedMates() const { return m_selectedMates; }
  const std::vector<std::wstring>& GetEntityNames() const { return m_selectedEntities; }
  /// The frame's 12 values as the grid shows them (origin in the document's unit, rows X
  /// and Z reversed when the axes are inverted).
  const std::array<double, 12>& GetFrameValues() const { return m_values; }
  const CDisplayList* GetFrameSymbol() const { return m_symbol.get(); }

 protected:
  /// Where a kind's own controls start: below the common controls (the tab control of the
  /// frame grid), with the page's margin between.
  int KindControlsTop() const;
  CSymbolList* MatesList() const { return m_matesList; }
  CSymbolList* ObjectsList() const { return m_objectsList; }
  /// Recomputes the 12 values and redisplays the grid.
  void RefreshFrameValues();
  /// Analyses the selected rows of the mates list (mode 0).
  void AnalyseSelectedMates();
  /// The frames the chosen mates between the page's two parts give; their number.
  int AnalyseMates(const std::vector<std::wstring>& chosen, std::vector<LinkRecord>& results) const;
  /// Of the names given, those the first result of the last analysis stands on, in its order.
  std::vector<std::wstring> KeptNamesAmong(const std::vector<std::wstring>& names) const;
  /// The frame from the objects held (mode 1); the names kept in the order of the analysis's results,
  /// or in their stored order for names read back.
  void AnalyseEntities(bool storedOrder = false);
  /// Selects the objects held in the model.
  void HighlightObjects();
  void HideFrame();

  int m_narrowWidth = 100;
  int m_wideWidth = 100;
  int m_mode = 0;
  int m_kind = 7;
  bool m_modify = false;
  int m_swap = 0;
  int m_inverted = 0;
  CTvkPoint3d m_point;
  CTvkMatrix3x3 m_orientation;
  CFrottement m_friction;
  std::wstring m_component1;
  std::wstring m_component2;
  bool m_partsChanged = true;
  std::vector<std::wstring> m_mates;             ///< mates found between the parts
  std::vector<std::wstring> m_entities;          ///< objects held (marker names)
  std::vector<std::wstring> m_selectedMates;     ///< the mates that define the frame
  std::vector<std::wstring> m_selectedEntities;  ///< the objects that define the frame
  std::array<double, 12> m_values{};

 private:
  QTabWidget* m_frameTabs = nullptr;  ///< the last of the common controls
  void BuildControls();
  void OnInvert();
  void OnModeClicked(int mode);
  void CheckRows(CSymbolList* list, const std::vector<std::wstring>& names);
  void CollectMates();
  void OnMateTicked(int row, bool checked);

  CSymbolList* m_matesList = nullptr;
  CSymbolList* m_objectsList = nullptr;
  CReferPage* m_grid = nullptr;
  std::unique_ptr<CDisplayList> m_symbol;
  bool m_filling = false;
  ModelContext* m_context;  ///< the context in force when the page was made (its sheet's)
};

/// Makes the link data pages by class name; installs itself as the kind data's factory.
CLinkDataPage* MakeLinkDataPage(const char* pageClass);

}  // namespace torvik_10102006
