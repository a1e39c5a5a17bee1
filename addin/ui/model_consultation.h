// What the consultation windows over the model share: the open-dialog registration, the
// mechanism's display switches and the components' placements kept at opening and given
// back at closing, the other parts shown see-through, the position group, the value grid of
// the selected numbers behind the "+" button, and the placing of the components at a
// position of the part-motion table.
#pragma once

#include "addin/cad/geometry.h"
#include "addin/host/transparency.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "shared/controls/expand_dialog.h"
#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNumEdit;
class CTvkTable;
class CColourPickerXP;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace torvik_10102006 {

class CMechanism;
class CPart;
class CPositionGroup;
class CSymbolList;
class CTvkResult;
struct ModelContext;

/// A 12-value placement of the part-motion table: rotation rows (axes) then translation; a
/// point p of the assembly at rest goes to p0 R + t (rows combined by p's coordinates).
struct RigidPlacement {
  std::array<double, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
  vec3 t{0, 0, 0};
  vec3 Carry(const vec3& p) const;
  vec3 CarryDirection(const vec3& d) const;
  /// The inverse mappings.
  vec3 Uncarry(const vec3& p) const;
  vec3 UncarryDirection(const vec3& d) const;
  /// The placement of part j (index in the part collection) in a part-motion record.
  static RigidPlacement FromMotionRecord(const double* record, int part);
  /// Where part j's 12 placement values start in a part-motion record.
  static const double* InMotionRecord(const double* record, int part) { return record + 1 + 28 * part + 16; }
};

/// Base of the four consultation windows over the model.
class CModelConsultation : public CHelpDialog {
 public:
  /// The value grid's cells: number rows (with a bold label column) by three value columns.
  static constexpr int kIdValueGrid = 1435;
  static constexpr int kIdValueLabel = 1436;
  static constexpr int kIdExpand = 1317;
  static constexpr int kIdCollapsedMarker = 1298;
  static constexpr int kIdExpandedMarker = 1299;
  static constexpr int kIdReference = 1075;
  /// The value columns' least width when their texts need less, in pixels.
  static constexpr int kValueColumnWidth = 110;
  /// The upper bound of the scale and multiplier edits (their spins' range, from 0).
  static constexpr double kMaxScale = 100000;
  /// Value cells in blue on white (COLORREF 0xFF0000).
  static constexpr std::uint32_t kValueColour = 0xFF0000;

  /// No other add-in dialog open and a current mechanism.
  static bool CanOpen();

  CModelConsultation(int templateId, const std::wstring& caption, const std::wstring& helpTopic, QWidget* parent);
  ~CModelConsultation() override;
  const CTvkTable* GetMotionTable() const { return m_motion.get(); }

  CMechanism* GetMechanism() const { return m_mechanism; }
  /// The context of the tab that opened the window: its own handlers run in it.
  ModelContext& Context() const;
  CPositionGroup* GetPositionGroup() const { return m_group; }
  int GetPosition() const;
  int GetLastPosition() const;
  bool IsExpanded() const { return m_expander.IsExpanded(); }
  /// The text of a value cell (row, column 0 to 3).
  QString CellText(int row, int column) const;
  const std::vector<std::array<double, 16>>& GetOpeningPlacements() const { return m_opening; }
  /// The mechanism's three display switches as they were at opening.
  std::array<int, 3> GetSavedSwitches() const { return m_switches; }

  /// " %-12.3e" (four significant digits) with a decimal point whatever the process locale; a
  /// value that is not a number is written as 0.
  static QString FormatNumber(double value);
  /// A value of the kinematic torsor's and the equal projections' tables: below 1e-12 in
  /// magnitude, written as 0.
  static QString FormatValue(double value);
  /// A value of the part isolation's table (forces, moments, point): of magnitude 1e-6 or
  /// less, written as 0.
  static QString FormatLoadValue(double value);
  /// The number an edit holds when it lies in [low, high]; else the fallback.
  static double EditValue(const QLineEdit* edit, double low, double high, double fallback);
  /// Whether an edit holds a number in [low, high] (its data exchange succeeds).
  static bool EditHolds(const QLineEdit* edit, double low, double high);

  /// A new window of that kind over the tab's window, shown; null when another add-in
  /// dialog is open or there is no mechanism.
  template <class D>
  static D* CreateModelessOf(QWidget* parent)
  {
    if (!CanOpen()) return nullptr;
    auto* dialog = new D(parent != nullptr ? parent : COpenDialog::GetTabWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
  }

 protected:
  /// Three consecutive values of a result record; the model's point and vector of a triple.
  static vec3 Read3(const double* p) { return vec3(p[0], p[1], p[2]); }
  static CTvkPoint3d Point(const vec3& v) { return CTvkPoint3d(v[0], v[1], v[2]); }
  static CTvkVector3d Vector(const vec3& v) { return CTvkVector3d(v[0], v[1], v[2]); }

  /// Closing: the timer stops, the settings are written (`SaveSettings`), the window goes.
  void done(int result) override;
  virtual void SaveSettings() {}
  /// Called after each change of position (the components placed already).
  virtual void OnPositionChanged(int position) = 0;

  /// Lays out the dialog: the upper part given, the position group, then (with row labels)
  /// the expander and the grid below, and OK and Help.
  void BuildFrame(QWidget* upper, const QStringList& rowLabels, const QStringList& titles, int firstColumnWidth,
                  int valueColumnLess = 0);
  void AddCloseButtons();
  /// The grid's first column `firstColumnWidth` wide (or as its labels need), the three value
  /// columns each a third of the rest of the client width less `valueColumnLess`, the grid
  /// never too narrow for the longest value nor too short for all its rows.
  void FitGrid(int firstColumnWidth, int valueColumnLess);
  /// Puts the placeholders (rows from 1, columns 1 to 3) back into the grid.
  void SetPlaceholders(const std::vector<std::array<const wchar_t*, 3>>& rows);
  void SetCell(int row, int column, const QString& text);
  CColourPickerXP* MakePicker(int id, std::uint32_t colour, QWidget* parent);
  QCheckBox* MakeCheck(int id, const wchar_t* text, bool checked, QWidget* parent);
  /// What a vector's group shows of it: its colour and scale, whether its projections are
  /// drawn and their colour (kept under "Options" as `projectionColourValue`).
  struct VectorRowIds {
    int colour;
    std::uint32_t colourValue;
    int scale;
    int spin;
    double scaleValue;
    int projections;
    int projectionColour;
    const wchar_t* projectionColourValue;
  };
  /// Rows 0 and 1 of a vector's group: the colour and the scale edit (0 to 100000, steps of
  /// 0.5), then "Projections" over `checkColumns` columns and their colour. The scale edit.
  QLineEdit* AddVectorRows(QWidget* group, QGridLayout* grid, const VectorRowIds& ids, int checkColumns);

  /// Colours kept under "Options" (4-byte values); the default when absent.
  static std::uint32_t ReadColour(const wchar_t* value, std::uint32_t fallback, const wchar_t* subKey = L"Options");
  static void WriteColour(const wchar_t* value, std::uint32_t colour, const wchar_t* subKey = L"Options");

  /// The parts whose components follow the positions: every part, or with "pièce isolée
  /// seule" only those given (indices in the part collection).
  void SetMovedParts(const std::vector<int>& studied);
  /// The part-motion table relative to a part from the opening placements (none when the
  /// store gives none).
  std::unique_ptr<CTvkTable> ReadPartMotion(CTvkResult& store, const std::wstring& reference);
  /// Sets every moved component to the 16 values of its block in record `position`.
  void PlaceComponents(int position);
  /// Sets the parts other than those kept (part names) aside, after giving back what was set
  /// aside before: with "pièce isolée seule" every other visible top-level component is
  /// hidden, otherwise the other parts are drawn see-through.
  void SetOthersAside(const std::vector<std::wstring>& kept);
  /// Shows again exactly the components hidden and gives back the see-through parts' materials.
  void RestoreOthers();
  void Redraw();
  /// Takes a part into a window's list of parts (its rows and `parts`, in the same order): it
  /// replaces every selected row, going where the first of them was, or is appended when no
  /// row is selected and fewer than `most` are listed. A part listed already is not taken.
  /// Whether it was taken.
  static bool TakePart(CSymbolList& list, std::vector<CPart*>& parts, CPart* part, int most);
  /// The index of the named part in the collection; -1 when none.
  int PartIndex(const std::wstring& name) const;
  /// The results can be read: valid for the mechanism.
  bool HasResults() const;
  /// The model size: the mechanism's diagonal.
  double ModelSize() const;
  /// The assembly's box (min x, max x, min y, max y, min z, max z); false without one.
  bool AssemblyBox(std::array<double, 6>& box) const;
  /// Length unit of the document (factor in metres, label).
  double LengthFactor(std::wstring* label = nullptr) const;

  CMechanism* m_mechanism = nullptr;
  /// The part-motion table the components are placed from.
  std::unique_ptr<CTvkTable> m_motion;
  CPositionGroup* m_group = nullptr;
  QTableWidget* m_grid = nullptr;
  QLabel* m_valueLabel = nullptr;
  QWidget* m_lower = nullptr;
  CExpandDialog m_expander;
  COpenDialogRegistration m_registration;

 private:
  std::array<int, 3> m_switches{0, 0, 0};
  bool m_switchesSaved = false;
  std::vector<std::wstring> m_components;  ///< per part, empty without component
  std::vector<std::array<double, 16>> m_opening;
  std::vector<int> m_moved;  ///< parts whose components follow the table
  std::vector<CComponentTransparency> m_seeThrough;
  std::vector<std::wstring> m_hidden;  ///< components this window hid
  QVBoxLayout* m_layout = nullptr;
};

}  // namespace torvik_10102006
