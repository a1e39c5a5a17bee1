// The gravity dialog: the acceleration of gravity typed in m/s², expressed in a reference
// frame taken from CAD entities picked while the dialog is open (the assembly frame without
// them), the frame drawn over the CAD view; OK updates the gravity and the weight loads.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>
#include <vector>

class CDoubleEdit;

namespace torvik_10102006 {

class CColLoad;
class CDisplayList;
class CSymbolList;
struct ModelContext;

/// "Pesanteur" (template 17821), modeless; the add-in's open dialog while shown.
class CDlgGravity : public CHelpDialog {
 public:
  enum : int { kTemplate = 17821, kIdX = 1128, kIdY = 1129, kIdZ = 1130, kIdGroup = 1114, kIdFrame = 1110 };

  CDlgGravity(CColLoad& loads, QWidget* parent = nullptr);
  ~CDlgGravity() override;

  /// Shows the dialog modeless (it deletes itself when closed); false when it could not be.
  bool Create();
  /// The open gravity dialog, or null.
  static CDlgGravity* GetOpen();

  bool OnCommand(int id) override;
  /// 32791: the CAD selection makes the frame.
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  /// The frame symbol in the options' temporary colour, when entities define the frame.
  void DrawOverlay() override;

  const CTvkMatrix3x3& GetFrame() const { return m_axes; }
  const CTvkPoint3d& GetOrigin() const { return m_origin; }
  const std::vector<std::wstring>& GetEntityNames() const { return m_names; }
  const CDisplayList* GetFrameSymbol() const { return m_symbol.get(); }
  CTvkVector3d GetTypedVector() const;
  /// The name of a component's field in messages ("Accélération X", ...), axis 0 to 2.
  static std::wstring FieldName(int axis);

 protected:
  bool OnInitDialog() override;

 private:
  /// The frame from the entity names (identity at the origin without a result).
  void AnalyseFrame();
  void FillList();
  void PlaceSymbol();
  void OnOk();
  void OnRowsDeleted();
  /// Whether OK would give the gravity other values than it holds: a component typed, other
  /// entities, or another frame from them.
  bool ChangesGravity() const;

  CColLoad& m_loads;
  CDoubleEdit* m_edits[3];
  CSymbolList* m_list;
  CTvkPoint3d m_origin;
  CTvkMatrix3x3 m_axes;
  // The entities picked (the list's rows) and the name of the one the frame was found on
  // (the checked row, kept by the gravity).
  std::vector<std::wstring> m_entities;
  std::vector<std::wstring> m_names;
  /// The vector as its fields read when the dialog opened (their text may round it).
  CTvkVector3d m_shownVector;
  std::unique_ptr<CDisplayList> m_symbol;
  COpenDialogRegistration m_registration;
  ModelContext* m_context;
};

}  // namespace torvik_10102006
