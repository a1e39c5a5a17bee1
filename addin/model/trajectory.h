// A trajectory: one point of a part followed, over the positions of a computed study, as
// seen from a reference part; drawn as a polyline with one arrow of a vector field per
// position, exported as a ".trj" text, a workbook or a CAD curve through its points.
#pragma once

#include "addin/model/export_items.h"
#include "addin/model/result_trajectory.h"
#include "addin/model/tvkobject.h"
#include "addin/services/commands.h"
#include "addin/services/displaylist.h"
#include "addin/services/vector_display.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>
#include <vector>

class CTvkTable;

namespace torvik_10102006 {

class CPart;
class CTvkResult;

class CTrajectory : public CTvkObject, public IResultTrajectory, public IExportedTrajectory {
  DECLARE_SERIAL(CTrajectory)

 public:
  /// Error flags: an entity was not found; the point is being computed.
  static constexpr std::uint16_t kEntityMissing = 4;
  static constexpr std::uint16_t kPointFailed = 8;
  /// The arrow of the shown position.
  static constexpr std::uint32_t kShownArrowColour = 0x00FF00;
  /// Field types (sums of bits are not types; each value is one field).
  enum FieldType : std::int32_t {
    kFieldNone = 0,
    kVelocityX = 1,
    kVelocityY = 2,
    kVelocityZ = 4,
    kVelocity = 8,
    kAccelerationX = 16,
    kAccelerationY = 32,
    kAccelerationZ = 64,
    kTangentialAcceleration = 128,
    kNormalAcceleration = 256,
    kAcceleration = 512,
  };
  /// The eleven field types in the order the dialogs list them.
  static const std::int32_t kFieldTypes[11];
  /// The answers of the export's file dialog ("CTrajectoryExportFile"): the ".trj" filter,
  /// the workbook filter; anything else cancels.
  static constexpr int kExportTrajectoryFile = 1;
  static constexpr int kExportWorkbook = 3;
  /// Messages of the exports.
  static constexpr const wchar_t* kCannotOpenFile = L"Impossible d'ouvrir le fichier !!";
  /// The message of an export that could not be written: the file and the system's reason.
  static std::wstring CannotWriteText(const std::wstring& path, const std::wstring& reason);
  static constexpr const wchar_t* kSplineFailed = L"La création de la courbe a échoué !";

  /// "Trajectoire", the options' trajectory colour and vector colour, scale 1.
  CTrajectory();
  ~CTrajectory() override;

  void Serialize(CArchive& ar) override;
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  BOOL AfterCalculation() override;
  BOOL AffectsStructure() override { return FALSE; }
  std::uint32_t SetVisible(BOOL show) override;
  void Render(int position) override;
  void UpdateDisplay() override;
  void BuildSymbol(int) override {}
  void Register(BOOL enter) override;
  std::wstring& GetErrorText(std::wstring& text) override;
  /// The map of curves is emptied; the curves enter it again when they register.
  void ResetUsers() override { m_curves.clear(); }
  void CollectEntityNames(CNameMap& names) override;
  BOOL Verify() override;
  std::wstring GetTypeName() override { return L"Trajectoire"; }
  void CollectDependents(CMapPtrToWord& map) override;
  std::wstring& GetLabel(std::wstring& text) override;
  void Unhighlight() override;
  void Highlight() override;
  std::wstring& GetProperties(std::wstring& text) override;
  void ResolveReferences() override;
  BOOL Define() override;
  BOOL ShowResults() override;
  BOOL Edit() override;
  BOOL OnModified() override;
  void CreateDisplayList() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  virtual BOOL CopyFrom(const CTrajectory& other);
  using CTvkObject::CopyFrom;

  // ---- IResultTrajectory, IExportedTrajectory ----
  std::array<double, 3> GetResultPoint() const override { return {m_point.x, m_point.y, m_point.z}; }
  std::wstring GetResultPartName() const override;
  std::wstring GetResultReferenceName() const override;
  CTvkPoint3d GetExportPoint() const override { return m_point; }

  // ---- accessors ----
  CTvkPoint3d GetPoint() const { return m_point; }
  void SetPoint(const CTvkPoint3d& point) { m_point = point; }
  CPart* GetPart() const;
  CPart* GetReferencePart() const;
  void SetPart(CPart* part);
  void SetReferencePart(CPart* part);
  const std::wstring& GetPartName() const { return m_strPart; }
  const std::wstring& GetReferencePartName() const { return m_strReference; }
  const std::vector<std::wstring>& GetEntityNames() const { return m_entityNames; }
  const std::vector<std::uint16_t>& GetMissingFlags() const { return m_missing; }
  /// Copies the names, one missing flag of 0 each, and clears the error flags.
  void SetEntityNames(const std::vector<std::wstring>& names);
  std::int32_t GetFieldType() const { return m_nFieldType; }
  void SetFieldType(std::int32_t type) { m_nFieldType = type; }
  COLORREF GetVectorColour() const { return m_vectorColour; }
  void SetVectorColour(COLORREF colour) { m_vectorColour = colour; }
  double GetScale() const { return m_dScale; }
  void SetScale(double scale) { m_dScale = scale; }
  int GetShownPosition() const { return m_nShown; }
  const std::vector<std::wstring> GetCurveNames() const;

  /// The curves that use the trajectory.
  void AddCurve(CTvkObject* curve);
  void RemoveCurve(const std::wstring& name);

  /// The cached tables (owned by the trajectory); null without valid results.
  CTvkTable* GetPositionTable();
  CTvkTable* GetVectorTable();
  /// Both caches deleted.
  void DeleteCaches();
  /// A new table of the points for export (the caller owns it), or null.
  CTvkTable* BuildCurveTable();
  /// Marks a position (-1 none) and asks for a redraw.
  void ShowPosition(int index);
  /// The reference part's placement at the shown position: 9 rotation values (rows), then
  /// 3 translation values; set on the polyline and every arrow.
  void SetPlacement(const double* values);
  const Matrix16& GetPlacementMatrix() const { return m_placementMatrix; }

  // ---- what is drawn ----
  const CLaf2& GetPolyline() const { return m_polyline; }
  const CDisplayListArray& GetArrows() const { return m_arrows; }

  // ---- exports ----
  /// The ".trj" text: path completed with ".trj" unless it holds ".trj" or ".TRJ". Nothing
  /// is written without a table. False (with the message) when the file cannot be written.
  BOOL WriteTrajectoryFile(std::wstring path);
  /// The workbook (".xlsx" added unless present): a header row "X", "Y", "Z", then a row per
  /// point. False when there is no table or the file cannot be written.
  BOOL WriteWorkbook(std::wstring path);
  /// A CAD curve through the points (at least two); false, with the message, when refused.
  BOOL CreateSpline();
  /// The export command: a save-file dialog, then the ".trj" or the workbook.
  BOOL Export();

  // ---- shared builders ----
  /// The table of a field type for any point, from an open result store; null when the
  /// type gives none or the store gives nothing. The caller owns it.
  static CTvkTable* BuildFieldTable(CTvkResult& result, const CTvkPoint3d& point, const std::wstring& part,
                                    const std::wstring& reference, std::int32_t fieldType);
  /// The polyline from the position table and one arrow slot per record from the vector
  /// table (none below a scale of 1e-10; the application's common scale when uniformised).
  static void BuildDisplay(CTvkTable* positions, CTvkTable* vectors, double scale, CLaf2& polyline,
                           CDisplayListArray& arrows);
  /// The text of a field type; empty for any other value.
  static std::wstring GetFieldName(std::int32_t fieldType);
  /// The 4x4 placement of 12 values (rotation rows, translation).
  static Matrix16 PlacementMatrix(const double* values);

 private:
  /// The table of a field type, the current mechanism's result store opened for it.
  CTvkTable* BuildTable(std::int32_t fieldType);
  bool ResultsValid() const;

  CTvkMatrix4x4 m_placement;
  Matrix16 m_placementMatrix;
  int m_nShown = -1;
  CTvkPoint3d m_point;
  std::vector<std::wstring> m_entityNames;
  std::vector<std::uint16_t> m_missing;
  std::wstring m_strPart;
  std::wstring m_strReference;
  CTvkRef m_part;
  CTvkRef m_reference;
  std::int32_t m_nFieldType = 0;
  COLORREF m_vectorColour = 0;
  double m_dScale = 1.0;
  std::unique_ptr<CTvkTable> m_positions;
  std::unique_ptr<CTvkTable> m_vectors;
  CNameMap m_curves;
  CDisplayListArray m_arrows;
  CLaf2 m_polyline;
};

}  // namespace torvik_10102006
